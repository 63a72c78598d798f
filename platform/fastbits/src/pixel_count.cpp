/*
 * Counts set pixels in packed, PackBits-coded and byte-per-pixel rows, and tests whether a byte
 * row is all zero. Both packed forms go through PopCount64, while the byte-per-pixel count uses
 * NonzeroLanes, so a byte counts once whatever its value. The routines that return BOOL write
 * their result only when they return TRUE.
 */
#include <cstring>

#include "bits_internal.h"

using namespace fastbits;

namespace {

// Bit count without relying on a popcount instruction the baseline target lacks.
inline unsigned PopCount64(uint64_t x) {
  // Counts build up in 2-bit, then 4-bit, then 8-bit fields: 0xA5 becomes 0x55, 0x22 and finally
  // 4.
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  // The multiplication adds all byte lanes into the top one; the sum is at most 64, so it fits.
  return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
}

uint64_t PopCount(const BYTE* p, size_t n) {
  uint64_t total = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    total += PopCount64(x);
  }
  for (; i < n; ++i) total += PopCount64(p[i]);
  return total;
}

// Sum of the eight byte lanes (each at most 255).
inline DWORD SumLanes(uint64_t acc) {
  // Widening to 16-bit lanes first makes room for the total, which can reach 8 * 255 = 2040.
  const uint64_t pairs = (acc & 0x00FF00FF00FF00FFull) + ((acc >> 8) & 0x00FF00FF00FF00FFull);
  return static_cast<DWORD>((pairs * 0x0001000100010001ull) >> 48);
}

}  // namespace

BOOL ASM_GetSettedPixelPX(const BYTE* src, DWORD srcLen, DWORD pixels, DWORD* set) {
  if (!Usable(src, srcLen) || set == nullptr) return FALSE;
  const uint64_t rowBytes = (static_cast<uint64_t>(pixels) + 7) / 8;
  if (srcLen < rowBytes) return FALSE;
  const DWORD full = pixels / 8;
  uint64_t total = PopCount(src, full);
  if (const DWORD rest = pixels % 8) {
    // For rest = 2, 0xFF00 >> 2 is 0x3FC0, and its low byte 0xC0 keeps the first two pixels.
    // Padding bits are thus never counted.
    const unsigned mask = (0xFF00u >> rest) & 0xFFu;  // the first `rest` pixels, MSB first
    total += PopCount64(src[full] & mask);
  }
  *set = static_cast<DWORD>(total);  // at most pixels
  return TRUE;
}

BOOL ASM_GetSettedPixelLL(const BYTE* src, DWORD srcLen, DWORD* set) {
  if (!Usable(src, srcLen) || set == nullptr) return FALSE;
  uint64_t total = 0;
  const int result = WalkPackBits(
      src, srcLen,
      [&](const BYTE* p, DWORD n) {
        total += PopCount(p, n);
        return true;
      },
      [&](BYTE b, DWORD n) {
        // A repeated byte is counted once and multiplied by the run length.
        total += static_cast<uint64_t>(PopCount64(b)) * n;
        return true;
      });
  // A stream cut off inside a run is refused, even though its earlier runs have already been added
  // up.
  if (result != ASM_PACKBITS_OK || total > 0xFFFFFFFFull) return FALSE;
  *set = static_cast<DWORD>(total);
  return TRUE;
}

DWORD ASM_GetSettedPixelGRT(const BYTE* row, DWORD len) {
  // The count is the return value, so a null row gives 0 whatever len says.
  if (row == nullptr) return 0;
  DWORD n = 0;
  DWORD i = 0;
  while (len - i >= 8) {
    // Up to 255 words add their 0/1 lanes without a lane overflowing.
    const DWORD words = (len - i) / 8 < 255 ? (len - i) / 8 : 255;
    uint64_t acc = 0;
    for (DWORD w = 0; w < words; ++w, i += 8) {
      uint64_t x;
      std::memcpy(&x, row + i, 8);
      acc += NonzeroLanes(x) >> 7;
    }
    n += SumLanes(acc);
  }
  for (; i < len; ++i) n += row[i] != 0;
  return n;
}

// The scan stops at the first nonzero word or byte. A row of length 0 counts as empty.
BOOL ASM_SearchEmptyGRT(const BYTE* row, DWORD len, BOOL* empty) {
  if (!Usable(row, len) || empty == nullptr) return FALSE;
  DWORD i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t x;
    std::memcpy(&x, row + i, 8);
    if (x != 0) {
      *empty = FALSE;
      return TRUE;
    }
  }
  for (; i < len; ++i) {
    if (row[i] != 0) {
      *empty = FALSE;
      return TRUE;
    }
  }
  *empty = TRUE;
  return TRUE;
}
