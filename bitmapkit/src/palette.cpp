/*
 * Builds a logical palette for a DIB: from its colour table if it has one, else from a fixed
 * colour cube for 24 bits. Other depths without a table give null and no message. The caller
 * deletes the palette.
 */
#include <vector>

#include "dib.h"

using namespace bitmapkit;

extern "C" HPALETTE CreateDIBPalette(HGLOBAL dib) {
  Source src(dib, {"CreateDIBPalette: Keine DIB vorhanden!", "CreateDIBPalette: Keine Unterstützung von OS/2 DIBs!"});
  if (!src.Ok()) return nullptr;
  std::vector<PALETTEENTRY> entries;
  if (src.Colours() > 0) {
    entries.resize(src.Colours());
    for (uint32_t i = 0; i < src.Colours(); ++i) {
      const uint8_t* q = src.Table() + 4 * i;
      // The table stores blue first, a PALETTEENTRY red first.
      entries[i] = {q[2], q[1], q[0], 0};
    }
  } else if (src.H().bitCount == 24) {
    // 8 x 8 x 4 levels of red, green and blue.
    entries.resize(256);
    // Red changes fastest: entry 9 is (32, 32, 0) and entry 255 is (224, 224, 192).
    for (int i = 0; i < 256; ++i)
      entries[i] = {static_cast<BYTE>(32 * (i % 8)), static_cast<BYTE>(32 * ((i / 8) % 8)),
                    static_cast<BYTE>(64 * (i / 64)), 0};
  } else {
    return nullptr;
  }
  HPALETTE palette = winsys::CreatePalette(0x300, entries.data(), static_cast<UINT>(entries.size()));
  if (!palette) Fail("CreateDIBPalette: Zu wenig Speicher vorhanden!");
  return palette;
}
