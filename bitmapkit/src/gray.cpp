/*
 * Turns a DIB grey in one of two ways. A 24-bit image becomes a new 8-bit one whose pixels are
 * grey levels, while other depths are copied and have their colour table rewritten.
 */
#include "dib.h"

using namespace bitmapkit;

extern "C" HGLOBAL GrayDIB(HGLOBAL dib) {
  Source src(dib, {"GrayDIB: Keine DIB vorhanden!", "GrayDIB: Keine Unterstützung für OS/2-Bitmaps!",
                   "GrayDIB: Keine Unterstützung für RLE-Bitmaps!"});
  if (!src.Ok()) return nullptr;
  if (src.H().bitCount != 24) {
    // Palette images keep their pixels; only the colour table turns grey.
    HGLOBAL copy = CopyDIB(dib);
    if (!copy) return nullptr;
    Locked out(copy);
    for (uint32_t i = 0; i < src.Colours(); ++i) {
      uint8_t* q = out.Data() + 40 + 4 * i;
      // The weights sum to 256, so the shift divides by their total and the result stays within
      // 255. Blue 10, green 200 and red 30 give 32790 >> 8 = 128.
      const auto grey = static_cast<uint8_t>((77 * q[2] + 151 * q[1] + 28 * q[0]) >> 8);
      q[0] = q[1] = q[2] = grey;
    }
    return copy;
  }
  // Starting from a fresh header means the source's resolution is not carried over.
  Header h;
  h.width = src.H().width;
  h.height = src.H().height;
  h.bitCount = 8;
  h.clrUsed = 256;
  h.sizeImage = static_cast<uint32_t>(Stride(h.width, 8) * static_cast<uint64_t>(h.height));
  NewDib out(h, 256);
  if (!out.Ok()) {
    Fail("DIB24to8: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  // Entry i is grey level i, so a computed grey can be stored directly as the pixel's index.
  for (int i = 0; i < 256; ++i) out.Table()[4 * i] = out.Table()[4 * i + 1] = out.Table()[4 * i + 2] = static_cast<uint8_t>(i);
  for (int32_t j = 0; j < h.height; ++j) {
    const uint8_t* s = src.Row(j);
    uint8_t* d = out.Row(j);
    for (int32_t i = 0; i < h.width; ++i, s += 3)
      d[i] = static_cast<uint8_t>((151 * s[1] + 77 * s[2] + 28 * s[0]) >> 8);
  }
  return out.Release();
}
