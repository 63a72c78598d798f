// A .BMP file of any bytes, as the bitmap library reads it: read, expanded
// when run-length coded, then through every operation. Traps when an
// operation changes its input, when a written file does not read back as it
// was, or when a handle is left behind.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bitmapkit/bitmapkit.h"
#include "fuzz_home.h"
#include "winsys/gdi.h"

namespace {

std::vector<uint8_t> Content(HGLOBAL dib) {
  const auto* p = static_cast<const uint8_t*>(winsys::GlobalLock(dib));
  std::vector<uint8_t> out(p, p + winsys::GlobalSize(dib));
  winsys::GlobalUnlock(dib);
  return out;
}

void Free(HGLOBAL dib) {
  if (dib) winsys::GlobalFree(dib);
}

// Runs one operation and frees what it made; the input must stay as it was.
template <typename Operation>
void Check(HGLOBAL dib, const std::vector<uint8_t>& before, Operation operation) {
  Free(operation(dib));
  if (Content(dib) != before) __builtin_trap();
}

// Keeps the expanded image small: a few bytes of runs may stand for a huge one.
bool SmallEnough(HGLOBAL dib) {
  const int64_t pixels = int64_t{GetDIBWidth(dib)} * GetDIBHeight(dib);
  return pixels <= (1 << 20);
}

void EveryOperation(HGLOBAL dib, const uint8_t* data, size_t size) {
  const std::vector<uint8_t> before = Content(dib);
  const uint8_t a = size > 0 ? data[size - 1] : 0, b = size > 1 ? data[size - 2] : 0;
  GetDIBBitPerPixel(dib);
  Check(dib, before, CopyDIB);
  Check(dib, before, [&](HGLOBAL d) { return CropDIB(d, a & 15, b & 15, (a >> 4) + 1, (b >> 4) + 1); });
  Check(dib, before, [&](HGLOBAL d) { return CropDIB(d, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF); });
  Check(dib, before, SmallSizeDIB);
  Check(dib, before, GrayDIB);
  for (auto convert : {DIB1To4, DIB4To8, DIB8To24, DIB16to24, DIB1To8, DIB1To24, DIB4To24, DIB24To1, DIB8To1,
                       DIB4To1, DIB24To4, DIB8To4})
    Check(dib, before, convert);
  Check(dib, before, [](HGLOBAL d) { return DIB24To8(d, TRUE); });
  Check(dib, before, [&](HGLOBAL d) { return ReduceColors(d, a % 10, b & 3); });

  HPALETTE palette = CreateDIBPalette(dib);
  HBITMAP bitmap = DIBtoDDB(dib, palette);
  if (bitmap) {
    Free(DDBtoDIB(bitmap, palette, static_cast<WORD>(a % 33), a & 0x10 ? BI_RLE8 : BI_RGB));
    HDC dc = winsys::CreateCompatibleDC(nullptr);
    HBITMAP canvas = winsys::CreateCompatibleBitmap(dc, 32, 32);
    HGDIOBJ stock = winsys::SelectObject(dc, canvas);
    DrawDIB(dc, dib, palette, a % 7 - 3, b % 7 - 3);
    StretchDIB(dc, dib, nullptr, 1, 1, a % 40, b % 40);
    StretchDDB(dc, bitmap, palette, -2, -2, 40, b % 40);
    winsys::SelectObject(dc, stock);
    winsys::DeleteObject(canvas);
    winsys::DeleteDC(dc);
    winsys::DeleteObject(bitmap);
  }
  if (palette) winsys::DeleteObject(palette);
  if (Content(dib) != before) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const winsys::ObjectCounts start = winsys::LiveObjects();
  const std::string path = orvfuzz::WriteInput("input.bmp", data, size);
  IsBMPFile(path.c_str());
  HGLOBAL dib = ReadDIB(path.c_str());
  if (dib) {
    // What is written reads back as the same DIB.
    const std::string copy = orvfuzz::Home() + "/copy.bmp";
    if (WriteDIB(copy.c_str(), dib)) {
      HGLOBAL again = ReadDIB(copy.c_str());
      if (!again || Content(again) != Content(dib)) __builtin_trap();
      Free(again);
    }
    HGLOBAL flat = SmallEnough(dib) ? RLEtoDIB(dib) : nullptr;
    EveryOperation(flat ? flat : dib, data, size);
    Free(flat);
    Free(dib);
  }
  const winsys::ObjectCounts end = winsys::LiveObjects();
  if (end.blocks != start.blocks || end.palettes != start.palettes || end.bitmaps != start.bitmaps ||
      end.contexts != start.contexts)
    __builtin_trap();
  orvfuzz::TrimLog();
  return 0;
}
