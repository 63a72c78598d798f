/*
 * Draws DIBs and device-dependent bitmaps on a DC, at their own size or stretched. The four
 * exported functions only choose the mode and texts; DrawWhole sends a DIB straight to the DC,
 * while DrawBitmap blits through a memory DC. Both return 1 on success and 0 otherwise.
 */
#include "dib.h"
#include "palette_selection.h"

using namespace bitmapkit;

namespace {

constexpr const char* kNoDib = "DrawDIB: Keine DIB vorhanden!";

int DrawWhole(HDC dc, HGLOBAL dib, HPALETTE palette, int x, int y, int width, int height, bool stretch) {
  Source src(dib, {kNoDib, kNoDib});
  if (!src.Ok()) return 0;
  if (src.H().compression != BI_RGB) {
    // The display takes plain rows: the runs are expanded first.
    const OwnedDib plain(RLEtoDIB(dib));
    // Drawing restarts with the expanded copy, which plain frees afterwards.
    return plain ? DrawWhole(dc, plain.Get(), palette, x, y, width, height, stretch) : 0;
  }
  PaletteSelection selection(dc, palette);
  if (stretch) {
    winsys::SetStretchBltMode(dc, COLORONCOLOR);
  } else {
    // Without stretching, the passed size is ignored and the image's own is used.
    width = src.H().width;
    height = src.H().height;
  }
  // A blit that fails returns 0 without a message.
  return winsys::StretchDIBits(dc, x, y, width, height, src.Data(), src.Size(), DIB_RGB_COLORS, SRCCOPY) ? 1 : 0;
}

// Lets DrawBitmap show messages that name the exported function that was called.
struct DdbTexts {
  const char* noDdb;
  const char* noMemoryDc;
};

int DrawBitmap(HDC dc, HBITMAP bitmap, HPALETTE palette, int x, int y, int width, int height, bool stretch,
               const DdbTexts& texts) {
  BITMAP info{};
  if (!bitmap || !winsys::GetObject(bitmap, sizeof info, &info)) {
    Fail(texts.noDdb);
    return 0;
  }
  HDC memory = winsys::CreateCompatibleDC(dc);
  if (!memory) {
    Fail(texts.noMemoryDc);
    return 0;
  }
  BOOL drawn = FALSE;
  {
    PaletteSelection onTarget(dc, palette);
    PaletteSelection inMemory(memory, palette);
    HGDIOBJ previous = winsys::SelectObject(memory, bitmap);
    // Selecting fails, for instance, when the bitmap is already selected into another DC; drawn
    // then stays FALSE.
    if (previous) {
      if (stretch) {
        winsys::SetStretchBltMode(dc, COLORONCOLOR);
        drawn = winsys::StretchBlt(dc, x, y, width, height, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
      } else {
        drawn = winsys::BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
      }
      // The bitmap belongs to the caller, so it is taken out of the memory DC before that is
      // deleted.
      winsys::SelectObject(memory, previous);
    }
  }
  winsys::DeleteDC(memory);
  return drawn ? 1 : 0;
}

}  // namespace

extern "C" {

int DrawDIB(HDC dc, HGLOBAL dib, HPALETTE palette, int x, int y) {
  // The zero sizes are placeholders that DrawWhole replaces.
  return DrawWhole(dc, dib, palette, x, y, 0, 0, false);
}

int StretchDIB(HDC dc, HGLOBAL dib, HPALETTE palette, int x, int y, int width, int height) {
  return DrawWhole(dc, dib, palette, x, y, width, height, true);
}

int DrawDDB(HDC dc, HBITMAP bitmap, HPALETTE palette, int x, int y) {
  return DrawBitmap(dc, bitmap, palette, x, y, 0, 0, false,
                    {"DrawDDB: Keine DDB vorhanden!", "DrawDDB: Kein Speicherausgabekontext verfügbar!"});
}

int StretchDDB(HDC dc, HBITMAP bitmap, HPALETTE palette, int x, int y, int width, int height) {
  return DrawBitmap(dc, bitmap, palette, x, y, width, height, true,
                    {"StretchDDB: Keine DDB vorhanden!", "StretchDDB: Kein Speicherausgabekontext verfügbar!"});
}

}  // extern "C"
