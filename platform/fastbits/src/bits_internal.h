#pragma once

// Shared by the routine families; not exported.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "fastbits/fastbits.h"

namespace fastbits {

// Byte k of entry b (in memory order) is 0xFF when bit 7 - k of b is set, so one
// 8-byte store expands a packed byte MSB first.
struct ExpandTable {
  std::array<uint64_t, 256> lanes{};
  constexpr ExpandTable() {
    for (unsigned b = 0; b < 256; ++b) {
      uint8_t bytes[8] = {};
      for (unsigned k = 0; k < 8; ++k) bytes[k] = (b & (0x80u >> k)) ? 0xFF : 0x00;
      uint64_t v = 0;
      for (unsigned k = 0; k < 8; ++k) v |= static_cast<uint64_t>(bytes[k]) << (8 * k);
      lanes[b] = v;
    }
  }
};
inline constexpr ExpandTable kExpand{};

// The lanes are laid out for a little-endian store.
static_assert(std::endian::native == std::endian::little, "expand table assumes little-endian");

inline void ExpandByte(BYTE packed, uint64_t valueLanes, BYTE* out8) {
  const uint64_t v = kExpand.lanes[packed] & valueLanes;
  std::memcpy(out8, &v, 8);
}

// The high bit of each byte lane is set exactly when the lane is not 0; the
// other bits are 0. No carry crosses a lane.
inline uint64_t NonzeroLanes(uint64_t x) {
  return (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
}

inline uint64_t ValueLanes(BYTE value) { return 0x0101010101010101ull * value; }

// A null pointer is fine only for an empty range.
inline bool Usable(const void* p, uint64_t len) { return p != nullptr || len == 0; }

// True when [a, a + aLen) and [b, b + bLen) share a byte.
inline bool Overlaps(const void* a, uint64_t aLen, const void* b, uint64_t bLen) {
  if (aLen == 0 || bLen == 0) return false;
  const auto pa = reinterpret_cast<uintptr_t>(a);
  const auto pb = reinterpret_cast<uintptr_t>(b);
  return pa < pb + bLen && pb < pa + aLen;
}

// Walks the runs of a PackBits stream. onLiteral(const BYTE*, n) and
// onRepeat(BYTE, n) get each run; either may return false to stop the walk
// (the result is then OK). A run cut off by the end of src gives TRUNCATED.
template <typename Literal, typename Repeat>
int WalkPackBits(const BYTE* src, DWORD srcLen, Literal&& onLiteral, Repeat&& onRepeat) {
  DWORD i = 0;
  while (i < srcLen) {
    const auto header = static_cast<int8_t>(src[i++]);
    if (header >= 0) {
      const DWORD n = static_cast<DWORD>(header) + 1;
      if (srcLen - i < n) return ASM_PACKBITS_TRUNCATED;
      if (!onLiteral(src + i, n)) return ASM_PACKBITS_OK;
      i += n;
    } else if (header != -128) {
      if (i >= srcLen) return ASM_PACKBITS_TRUNCATED;
      const DWORD n = static_cast<DWORD>(1 - header);
      if (!onRepeat(src[i], n)) return ASM_PACKBITS_OK;
      ++i;
    }
  }
  return ASM_PACKBITS_OK;
}

// Decoded length of the whole stream, or TRUNCATED.
int PackBitsDecodedLength(const BYTE* src, DWORD srcLen, uint64_t* length);

}  // namespace fastbits
