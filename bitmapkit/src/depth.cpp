/*
 * Raises the colour depth of a DIB and builds 8-bit DIBs from raw index rows. The single-step
 * converters share one course: Source checks the input and its depth, NewDib allocates the zeroed
 * result, the rows are expanded in stored order, and Release gives the handle to the caller.
 * Larger jumps are made by Chain, which runs two converters in turn. Sources are only read, so the
 * caller keeps them.
 */
#include <cstring>

#include "dib.h"
#include "orv/endian.h"

using namespace bitmapkit;

namespace bitmapkit {
HGLOBAL Chain(HGLOBAL dib, const char* noDib, HGLOBAL (*first)(HGLOBAL), HGLOBAL (*second)(HGLOBAL)) {
  if (!dib) {
    Fail(noDib);
    return nullptr;
  }
  // second only borrows the handle; middle frees it after second has returned, whether that worked
  // or not.
  OwnedDib middle(first(dib));
  return middle ? second(middle.Get()) : nullptr;
}
}  // namespace bitmapkit

namespace {

// The header of a wider copy: same size and resolution, new depth.
Header Widened(const Source& src, uint16_t bitCount, uint32_t clrUsed, uint32_t clrImportant) {
  Header h;
  h.width = src.H().width;
  h.height = src.H().height;
  h.bitCount = bitCount;
  h.xPelsPerMeter = src.H().xPelsPerMeter;
  h.yPelsPerMeter = src.H().yPelsPerMeter;
  h.clrUsed = clrUsed;
  h.clrImportant = clrImportant;
  // The cast may cut a huge size, but NewDib recomputes it in 64 bits and refuses anything above
  // kMaxDibBytes, so a cut value never reaches a finished DIB.
  h.sizeImage = static_cast<uint32_t>(Stride(h.width, bitCount) * static_cast<uint64_t>(h.height));
  return h;
}

}  // namespace

extern "C" {

HGLOBAL DIB1To4(HGLOBAL dib) {
  // With no text for compressed input, a run-length DIB goes on to the depth check and is refused
  // there, as its depth is 4 or 8.
  Source src(dib, {"DIB1To4: Keine DIB vorhanden!", "DIB1To4: Keine Unterstützung für OS/2-Bitmaps!", nullptr, 1,
                   "DIB1To4: Es liegt keine 1-Bit-DIB vor!"});
  if (!src.Ok()) return nullptr;
  // The table always has 16 entries; those the source does not fill stay zero, which is black, and
  // clrImportant records how many were copied.
  NewDib out(Widened(src, 4, 16, src.Colours()), 16);
  if (!out.Ok()) {
    Fail("DIB1To4: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  winsys::BusyCursor busy;
  CopyTable(out.Table(), src.Table(), src.Colours());
  const uint64_t bytes = (static_cast<uint64_t>(src.H().width) + 7) / 8;
  for (int32_t j = 0; j < src.H().height; ++j) {
    const uint8_t* s = src.Row(j);
    uint8_t* d = out.Row(j);
    // Each source byte yields four output bytes, two pixels apiece: 0xB4 becomes 0x10 0x11 0x01
    // 0x00. Whole bytes are expanded even when the width ends inside one. This stays in the row,
    // because the 4-bit stride is exactly 4 * bytes: width 9 reads 2 bytes and fills 8.
    for (uint64_t k = 0; k < bytes; ++k) {
      const unsigned b = s[k];
      for (int pair = 0; pair < 4; ++pair) {
        const int high = 7 - 2 * pair;
        d[4 * k + pair] = static_cast<uint8_t>(((b >> high) & 1) << 4 | ((b >> (high - 1)) & 1));
      }
    }
  }
  return out.Release();
}

HGLOBAL DIB4To8(HGLOBAL dib) {
  Source src(dib, {"DIB4To8: Keine DIB vorhanden!", "DIB4To8: Keine Unterstützung für OS/2-Bitmaps!",
                   "DIB4to8: Es liegt eine RLE-DIB vor!", 4, "DIB4To8: Es liegt keine 4-Bit-DIB vor!"});
  if (!src.Ok()) return nullptr;
  NewDib out(Widened(src, 8, 256, src.Colours()), 256);
  if (!out.Ok()) {
    Fail("DIB4To8: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  winsys::BusyCursor busy;
  CopyTable(out.Table(), src.Table(), src.Colours());
  // An odd width still expands the last byte fully. Width 5 reads 3 bytes and writes 6, within the
  // 8-byte stride; the extra index lands in the padding.
  const uint64_t bytes = (static_cast<uint64_t>(src.H().width) + 1) / 2;
  for (int32_t j = 0; j < src.H().height; ++j) {
    const uint8_t* s = src.Row(j);
    uint8_t* d = out.Row(j);
    for (uint64_t k = 0; k < bytes; ++k) {
      // The high nibble is the left pixel: 0xA3 becomes 0x0A, 0x03.
      d[2 * k] = s[k] >> 4;
      d[2 * k + 1] = s[k] & 15;
    }
  }
  return out.Release();
}

HGLOBAL DIB8To24(HGLOBAL dib) {
  Source src(dib, {"DIB8To24: Keine DIB vorhanden!", "DIB8To24: Keine Unterstützung für OS/2-Bitmaps!",
                   "DIB8To24: Es liegt eine RLE-DIB vor!", 8, "DIB8To24: Es liegt keine 8-Bit-DIB vor!"});
  if (!src.Ok()) return nullptr;
  NewDib out(Widened(src, 24, 0, 0), 0);
  if (!out.Ok()) {
    Fail("DIB8To24: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  winsys::BusyCursor busy;
  // Blue, green, red of each index as one word; one beyond the table reads as
  // black. Each pixel stores four bytes, the fourth overwritten by the next.
  uint32_t lookup[256] = {};
  // Inspect limits an 8-bit table to 256 entries, so i stays inside lookup. The mask clears the
  // fourth table byte, which is not part of the colour.
  for (uint32_t i = 0; i < src.Colours(); ++i) lookup[i] = orv::ReadLE32(src.Table() + 4 * i) & 0xFFFFFF;
  const int32_t width = src.H().width;
  for (int32_t j = 0; j < src.H().height; ++j) {
    const uint8_t* s = src.Row(j);
    uint8_t* d = out.Row(j);
    for (int32_t i = 0; i + 1 < width; ++i, d += 3) {
      uint8_t word[4];
      orv::WriteLE32(word, lookup[s[i]]);
      std::memcpy(d, word, 4);
    }
    if (width > 0) {
      uint8_t word[4];
      orv::WriteLE32(word, lookup[s[width - 1]]);
      // At width 4 the row is 12 bytes with no padding and the last pixel starts at 9, so a
      // four-byte store would reach into the next row, or past the block on the last one.
      std::memcpy(d, word, 3);  // the last pixel stays inside its row
    }
  }
  return out.Release();
}

HGLOBAL DIB16to24(HGLOBAL dib) {
  Source src(dib, {"DIB16To24: Keine DIB vorhanden!", "DIB16To24: OS/2 Bitmap wird nicht unterstützt!", nullptr, 16,
                   "DIB16To24: Es liegt keine 16-Bit-DIB vor!"});
  if (!src.Ok()) return nullptr;
  Header h = src.H();
  h.bitCount = 24;
  // A 16-bit source may carry a colour table. The result has none, and src.Row already skips it
  // when locating the pixels.
  h.clrUsed = 0;
  h.compression = BI_RGB;
  h.sizeImage = static_cast<uint32_t>(Stride(h.width, 24) * static_cast<uint64_t>(h.height));
  NewDib out(h, 0);
  if (!out.Ok()) {
    Fail("DIB16To24: Zu wenig Speicher für DIB vorhanden!");
    return nullptr;
  }
  winsys::BusyCursor busy;
  for (int32_t j = 0; j < h.height; ++j) {
    const uint8_t* s = src.Row(j);
    uint8_t* d = out.Row(j);
    for (int32_t i = 0; i < h.width; ++i, d += 3) {
      // Five bits per channel, blue lowest and the top bit ignored: 0x7C1F gives blue 248, green
      // 0, red 248. The shift leaves the low three bits zero, so 248 is the highest value.
      const uint16_t v = orv::ReadLE16(s + 2 * i);
      d[0] = static_cast<uint8_t>((v & 31) << 3);
      d[1] = static_cast<uint8_t>(((v >> 5) & 31) << 3);
      d[2] = static_cast<uint8_t>(((v >> 10) & 31) << 3);
    }
  }
  return out.Release();
}

// The wider jumps nest: DIB1To24 goes through DIB1To8 and so from 1 to 4, 8 and 24 bits. A source
// of the wrong depth is therefore reported with the text of the first single step.
HGLOBAL DIB1To8(HGLOBAL dib) { return Chain(dib, "DIB1To8: Keine DIB vorhanden!", DIB1To4, DIB4To8); }

HGLOBAL DIB4To24(HGLOBAL dib) { return Chain(dib, "DIB4To24: Keine DIB vorhanden!", DIB4To8, DIB8To24); }

HGLOBAL DIB1To24(HGLOBAL dib) { return Chain(dib, "DIB1To24: Keine DIB vorhanden!", DIB1To8, DIB8To24); }

// rows holds width * height index bytes with no padding between rows. The padding of the output
// rows stays zero.
HGLOBAL Create256ColDIB(const BYTE* rows, int width, int height, HPALETTE palette) {
  if (!rows || width <= 0 || height <= 0) {
    Fail("Create256ColDIB: Größe 0!");
    return nullptr;
  }
  Header h;
  h.width = width;
  h.height = height;
  h.bitCount = 8;
  // clrUsed stays 0, which at 8 bits stands for the full 256 entries reserved here.
  NewDib out(h, 256);
  if (!out.Ok()) {
    Fail("Create256ColDIB: DIB Memory = NULL!");
    return nullptr;
  }
  uint8_t* table = out.Table();
  PALETTEENTRY entries[256] = {};
  const UINT n = palette ? winsys::GetPaletteEntries(palette, 0, 256, entries) : 0;
  for (int i = 0; i < 256; ++i) {
    if (palette) {
      // A palette with fewer than 256 entries leaves the rest of the table black; without a
      // palette the table is a grey ramp.
      if (static_cast<UINT>(i) >= n) continue;
      table[4 * i] = entries[i].peBlue;
      table[4 * i + 1] = entries[i].peGreen;
      table[4 * i + 2] = entries[i].peRed;
    } else {
      table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(i);
    }
  }
  // Top-down input, bottom-up storage: the image keeps its orientation.
  for (int j = 0; j < height; ++j)
    std::memcpy(out.Row(j), rows + static_cast<size_t>(height - 1 - j) * width, static_cast<size_t>(width));
  return out.Release();
}

}  // extern "C"
