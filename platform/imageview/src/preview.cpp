#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "bitmapkit/bitmapkit.h"
#include "imageview/imageview.h"
#include "patternio/patternio.h"

namespace {

constexpr int kSide = 150;
constexpr size_t kPixels = static_cast<size_t>(kSide) * kSide;
// The overview's own grey scale ends here (its background); above it nothing is drawn.
constexpr int kOverviewWhite = 239;

// Colour overviews hold R, G, B, 0 per pixel; the rest one index per pixel.
bool HoldsColour(FILETYPE type) { return type == FT_C08 || type == FT_C24 || type == FT_X24; }

// 3 bits red, 3 green, 2 blue: enough for a preview of a colour overview.
BYTE ToRgb332(const BYTE* rgb) { return static_cast<BYTE>((rgb[0] & 0xE0) | ((rgb[1] & 0xE0) >> 3) | (rgb[2] >> 6)); }

std::array<PALETTEENTRY, 256> Rgb332Palette() {
  std::array<PALETTEENTRY, 256> p{};
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<BYTE>((i >> 5) * 255 / 7), static_cast<BYTE>(((i >> 2) & 7) * 255 / 7),
            static_cast<BYTE>((i & 3) * 255 / 3), 0};
  return p;
}

// The file's own palette; a file without one (every entry black) shows the
// overview's grey scale, 0 black to its background white.
std::array<PALETTEENTRY, 256> IndexPalette(HORV h) {
  std::array<PALETTEENTRY, 256> p{};
  bool any = false;
  for (int i = 0; i < 256; ++i) {
    const Srgb c = ORVFILE_GetPalettenEintrag(h, static_cast<WORD>(i));
    p[i] = {c.red, c.green, c.blue, 0};
    any = any || c.red || c.green || c.blue;
  }
  if (!any)
    for (int i = 0; i < 256; ++i) {
      const BYTE v = static_cast<BYTE>(i >= kOverviewWhite ? 255 : i * 255 / kOverviewWhite);
      p[i] = {v, v, v, 0};
    }
  return p;
}

HGLOBAL PreviewOf(HORV h, int generate) {
  // Known by the name alone: the system's own formats that keep an overview.
  // Foreign images and layer files have none, and are not loaded for nothing.
  if (ORVFILE_GetFiletype(h) == FT_UNKNOWN) return nullptr;
  // Opened here (read-only, the header into the engraver's parameters) so that
  // a file that cannot be read gives no picture and drawing knows its sizes.
  if (!ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER)) return nullptr;
  DWORD width = 0, height = 0;
  CBuffer* overview = ORVFILE_GetOverviewBufferEx(h, &width, &height);
  if (!overview) return nullptr;
  if (generate) {
    if (!ORVFILE_GenerateOverview(h)) return nullptr;
    overview = ORVFILE_GetOverviewBuffer(h);  // a colour class may give a new view of the pixels
    if (!overview) return nullptr;
  }
  const FILETYPE type = ORVFILE_GetFiletype(h);
  const size_t bytesPerPixel = HoldsColour(type) ? 4 : 1;
  if (!overview->IsValid() || overview->GetSize() < kPixels * bytesPerPixel) return nullptr;
  const BYTE* source = overview->GetData();
  std::vector<BYTE> rows(kPixels);
  std::array<PALETTEENTRY, 256> palette;
  if (bytesPerPixel == 4) {
    for (size_t i = 0; i < kPixels; ++i) rows[i] = ToRgb332(source + 4 * i);
    palette = Rgb332Palette();
  } else {
    std::memcpy(rows.data(), source, kPixels);
    palette = IndexPalette(h);
  }
  HPALETTE handle = winsys::CreatePalette(0x300, palette.data(), 256);
  if (!handle) return nullptr;
  HGLOBAL dib = Create256ColDIB(rows.data(), kSide, kSide, handle);
  winsys::DeleteObject(handle);
  return dib;
}

}  // namespace

HGLOBAL ORVBMP_PrevToDIBEx2(const char* path, int generate, int /*reserved*/) {
  if (!path || !*path) return nullptr;
  const HORV h = ORVFILE_GetHandle(path);
  if (!h) return nullptr;
  HGLOBAL dib = PreviewOf(h, generate);
  ORVFILE_DeleteHandle(h);
  return dib;
}

BOOL ORVBMP_DrawDDB(HDC dc, int x, int y, int width, int height, HGLOBAL dib, int stretch) {
  if (!dc || !dib || width <= 0 || height <= 0) return FALSE;
  const int w = GetDIBWidth(dib), h = GetDIBHeight(dib);
  if (w <= 0 || h <= 0) return FALSE;
  if (stretch) return StretchDIB(dc, dib, nullptr, x, y, width, height) ? TRUE : FALSE;
  int dw = w, dh = h;
  if (dw > width || dh > height) {
    // The smaller of the two scales, in integers so that nothing rounds past the rectangle.
    if (static_cast<long long>(w) * height > static_cast<long long>(h) * width) {
      dw = width;
      dh = static_cast<int>(std::max<long long>(1, static_cast<long long>(h) * width / w));
    } else {
      dh = height;
      dw = static_cast<int>(std::max<long long>(1, static_cast<long long>(w) * height / h));
    }
  }
  return StretchDIB(dc, dib, nullptr, x + (width - dw) / 2, y + (height - dh) / 2, dw, dh) ? TRUE : FALSE;
}
