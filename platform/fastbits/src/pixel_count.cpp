#include <bit>
#include <cstring>

#include "bits_internal.h"

using namespace fastbits;

namespace {

uint64_t PopCount(const BYTE* p, size_t n) {
  uint64_t total = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    total += static_cast<uint64_t>(std::popcount(x));
  }
  for (; i < n; ++i) total += static_cast<uint64_t>(std::popcount(static_cast<unsigned>(p[i])));
  return total;
}

}  // namespace

BOOL ASM_GetSettedPixelPX(const BYTE* src, DWORD srcLen, DWORD pixels, DWORD* set) {
  if (!Usable(src, srcLen) || set == nullptr) return FALSE;
  const uint64_t rowBytes = (static_cast<uint64_t>(pixels) + 7) / 8;
  if (srcLen < rowBytes) return FALSE;
  const DWORD full = pixels / 8;
  uint64_t total = PopCount(src, full);
  if (const DWORD rest = pixels % 8) {
    const unsigned mask = (0xFF00u >> rest) & 0xFFu;  // the first `rest` pixels, MSB first
    total += static_cast<uint64_t>(std::popcount(static_cast<unsigned>(src[full] & mask)));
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
        total += static_cast<uint64_t>(std::popcount(static_cast<unsigned>(b))) * n;
        return true;
      });
  if (result != ASM_PACKBITS_OK || total > 0xFFFFFFFFull) return FALSE;
  *set = static_cast<DWORD>(total);
  return TRUE;
}

DWORD ASM_GetSettedPixelGRT(const BYTE* row, DWORD len) {
  if (row == nullptr) return 0;
  DWORD n = 0;
  for (DWORD i = 0; i < len; ++i) n += row[i] != 0;
  return n;
}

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
