#pragma once

// The 100-byte header of a raw pattern (".PUB") and what its pixel format
// (PUBTYPE) decides: the row length, the palette, the file type it reports.

#include <cstdint>

#include "orv/export.h"
#include "orv/wintypes.h"
#include "patternio/patternio.h"

struct ORV_EXPORT SPubHeader {
  static constexpr DWORD kSize = 100;

  DWORD dwPubRows = 0;
  DWORD dwPubPixels = 0;
  DWORD dwPubDrop = 0;
  DWORD dwPubResX = 0;  // pixels per mm x 1000
  DWORD dwPubResY = 0;
  DWORD dwParamPos = 0;  // 0: no parameter block
  DWORD dwPubType = 0;   // the low 16 bits are the PUBTYPE

  // The header as read: its reserved bytes are written back as they came
  // (0 for a header never read).
  BYTE abKept[kSize] = {};

  void Decode(const BYTE* bytes);
  void Encode(BYTE* bytes) const;
  WORD Type() const { return static_cast<WORD>(dwPubType & 0xFFFF); }
};

// The pixel formats 0 .. 4; anything above has no row length.
inline constexpr WORD kPubTypeCount = 5;
inline bool IsPubType(uint64_t type) { return type < kPubTypeCount; }

// Bytes per row of pixels pixels in the format, in 64 bits.
ORV_EXPORT uint64_t PubRowLength(WORD type, DWORD pixels);
ORV_EXPORT FILETYPE PubFileType(WORD type);
ORV_EXPORT WORD PubBitsPerPixel(WORD type);
inline bool PubHasPalette(WORD type) { return type == PUB_PAL8; }

// Where the palette and the parameter block go: right behind the rows, the
// block behind the palette when there is one; and where the file ends with
// the block. All in 64 bits, for the 4 GiB test.
struct SPubLayout {
  uint64_t palettePos = 0;
  uint64_t paramPos = 0;
  uint64_t end = 0;
};
ORV_EXPORT SPubLayout PubLayoutFor(WORD type, DWORD rows, DWORD pixels);
