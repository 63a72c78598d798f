/*
 * Translates the fixed header of a colour file between bytes and fields and works out where the
 * parts of the file lie. Decode() keeps the whole image beside the fields, and Encode() lays the
 * fields over that image, so uninterpreted bytes survive a round trip. The layout bit in wColFlags
 * decides in both directions which fields exist.
 */
#include "colour/col_header.h"

#include <algorithm>
#include <cstring>

#include "orv/endian.h"

using orv::ReadLE16;
using orv::ReadLE16s;
using orv::ReadLE32;
using orv::WriteLE16;
using orv::WriteLE32;

void SColHeader::Decode(const BYTE* b) {
  std::memcpy(abImage, b, kSize);
  dwDataBase = ReadLE32(b + 0);
  dwRows = ReadLE32(b + 4);
  dwPixels = ReadLE32(b + 8);
  dwDropPx = ReadLE32(b + 12);
  dwResX = ReadLE32(b + 16);
  dwResY = ReadLE32(b + 20);
  wColours = ReadLE16(b + 28);
  // Has to be read before IsFullLayout(), which tests this word.
  wColFlags = ReadLE16(b + 30);
  wColFlags2 = ReadLE16(b + 34);
  if (IsFullLayout()) {
    w0 = ReadLE16s(b + 100);
    w1 = ReadLE16s(b + 102);
    w2 = ReadLE16s(b + 104);
    dwRasterPos = ReadLE32(b + 108);
    dwSepPos = ReadLE32(b + 112);
  } else {
    // Behind 100 bytes lies the overview, not header: no words, no blocks.
    w0 = w1 = w2 = 0;
    dwRasterPos = dwSepPos = 0;
    wColFlags = static_cast<WORD>(wColFlags & ~kFlagSepBlock);
    wColFlags2 = static_cast<WORD>(wColFlags2 & ~kFlag2Raster);
    std::memset(abImage + kLegacySize, 0, kSize - kLegacySize);
  }
}

// b must hold 256 bytes in either layout, since the short one zeroes the tail.
void SColHeader::Encode(BYTE* b) const {
  std::memcpy(b, abImage, kSize);
  WriteLE32(b + 0, dwDataBase);
  WriteLE32(b + 4, dwRows);
  WriteLE32(b + 8, dwPixels);
  WriteLE32(b + 12, dwDropPx);
  WriteLE32(b + 16, dwResX);
  WriteLE32(b + 20, dwResY);
  WriteLE16(b + 28, wColours);
  WriteLE16(b + 30, wColFlags);
  WriteLE16(b + 34, wColFlags2);
  if (IsFullLayout()) {
    WriteLE16(b + 100, static_cast<uint16_t>(w0));
    WriteLE16(b + 102, static_cast<uint16_t>(w1));
    WriteLE16(b + 104, static_cast<uint16_t>(w2));
    WriteLE32(b + 108, dwRasterPos);
    WriteLE32(b + 112, dwSepPos);
  } else {
    std::memset(b + kLegacySize, 0, kSize - kLegacySize);
  }
}

DWORD SColHeader::DataStart() const {
  if (!IsFullLayout()) return dwDataBase;
  // The words are sign-extended: base 100000 with words 300, -100 and 0 gives 100200.
  return dwDataBase + static_cast<DWORD>(static_cast<int32_t>(w0)) + static_cast<DWORD>(static_cast<int32_t>(w1)) +
         static_cast<DWORD>(static_cast<int32_t>(w2));
}

void SColHeader::SetDataStart(DWORD start) {
  if (!IsFullLayout()) {
    dwDataBase = start;
    return;
  }
  // May wrap: start 2100 with words summing to 60000 stores 4294909396, and DataStart() wraps back
  // to 2100.
  dwDataBase = start - static_cast<DWORD>(static_cast<int32_t>(w0)) - static_cast<DWORD>(static_cast<int32_t>(w1)) -
               static_cast<DWORD>(static_cast<int32_t>(w2));
}

SColLayout SColLayout::For(bool fullLayout, DWORD overviewBytes) {
  SColLayout layout;
  if (fullLayout) {
    layout.overviewPos = SColHeader::kSize;
    layout.overviewBytes = overviewBytes;
    layout.palettePos = overviewBytes + 256;
    layout.infoPos = overviewBytes + 1024;
    layout.infoEnd = overviewBytes + 2048;
  } else {
    // The old layout has room for 22500 overview bytes, whatever the type.
    layout.overviewPos = SColHeader::kLegacySize;
    layout.overviewBytes = std::min<DWORD>(overviewBytes, 22500);
    // 100 + 22500 = 22600 for the palette, and 768 bytes later, at 23368, the text.
    layout.palettePos = 22600;
    layout.infoPos = 23368;
    layout.infoEnd = 23368 + kInfoBytes;
  }
  return layout;
}
