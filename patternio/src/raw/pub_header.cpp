/*
 * Translates the header between its little-endian bytes and its fields, and derives from the pixel
 * format how long a row is and where the data behind the rows lies. Decode keeps the raw bytes and
 * Encode lays them down first, so bytes without a field survive a read and write. An unknown
 * format has row length 0, which puts the parameter block directly behind the header.
 */
#include "raw/pub_header.h"

#include <cstring>

#include "orv/endian.h"
#include "raw/pub_params.h"

void SPubHeader::Decode(const BYTE* b) {
  std::memcpy(abKept, b, kSize);
  dwPubRows = orv::ReadLE32(b + 4);
  dwPubPixels = orv::ReadLE32(b + 8);
  dwPubDrop = orv::ReadLE32(b + 12);
  dwPubResX = orv::ReadLE32(b + 16);
  dwPubResY = orv::ReadLE32(b + 20);
  dwParamPos = orv::ReadLE32(b + 28);
  dwPubType = orv::ReadLE32(b + 32);
}

void SPubHeader::Encode(BYTE* b) const {
  std::memcpy(b, abKept, kSize);
  orv::WriteLE32(b + 4, dwPubRows);
  orv::WriteLE32(b + 8, dwPubPixels);
  orv::WriteLE32(b + 12, dwPubDrop);
  orv::WriteLE32(b + 16, dwPubResX);
  orv::WriteLE32(b + 20, dwPubResY);
  orv::WriteLE32(b + 28, dwParamPos);
  orv::WriteLE32(b + 32, dwPubType);
}

uint64_t PubRowLength(WORD type, DWORD pixels) {
  switch (type) {
    case PUB_16BIT: return 2ull * pixels;
    case PUB_GREY8:
    case PUB_PAL8: return pixels;
    // Rounds up to whole bytes: 9 pixels take (9 + 7) / 8 = 2.
    case PUB_1BIT: return (uint64_t{pixels} + 7) / 8;
    case PUB_32BIT: return 4ull * pixels;
    default: return 0;
  }
}

FILETYPE PubFileType(WORD type) {
  switch (type) {
    case PUB_16BIT: return FT_C15;
    case PUB_GREY8: return FT_GRT;
    case PUB_PAL8: return FT_C08;
    case PUB_1BIT: return FT_SEP;
    case PUB_32BIT: return FT_C24;
    default: return FT_UNKNOWN;
  }
}

WORD PubBitsPerPixel(WORD type) {
  switch (type) {
    case PUB_16BIT: return 16;
    case PUB_GREY8:
    case PUB_PAL8: return 8;
    case PUB_1BIT: return 1;
    case PUB_32BIT: return 32;
    default: return 0;
  }
}

SPubLayout PubLayoutFor(WORD type, DWORD rows, DWORD pixels) {
  // Far beyond every 32-bit position, and still room to add to.
  constexpr uint64_t kBeyond = uint64_t{1} << 62;
  const uint64_t rowLength = PubRowLength(type, pixels);
  SPubLayout layout;
  // Dividing first finds a product that would leave 64 bits without computing it. Ten palette rows
  // of 50 pixels put the palette at 600, the block at 1368 and the end at 2072.
  layout.palettePos = rowLength != 0 && rows > kBeyond / rowLength ? kBeyond : SPubHeader::kSize + rows * rowLength;
  layout.paramPos = layout.palettePos + (PubHasPalette(type) ? 768 : 0);
  layout.end = layout.paramPos + SPubParams::kSize;
  return layout;
}
