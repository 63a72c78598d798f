#include <cstring>

#include "bits_internal.h"

using namespace fastbits;

BOOL ASM_ByteVerdrehen(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize, DWORD shift) {
  if (!Usable(src, srcLen) || !Usable(dst, dstSize) || dstSize < srcLen) return FALSE;
  if (Overlaps(src, srcLen, dst, srcLen)) return FALSE;
  if (srcLen == 0) return TRUE;
  const DWORD s = shift % srcLen;
  // src[0 .. len - s) lands at dst[s ..), the tail src[len - s ..) wraps to dst[0 ..).
  std::memcpy(dst + s, src, srcLen - s);
  if (s != 0) std::memcpy(dst, src + (srcLen - s), s);
  return TRUE;
}

BOOL ASM_ByteAufrapportieren(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize,
                             DWORD repeats) {
  if (!Usable(src, srcLen) || !Usable(dst, dstSize)) return FALSE;
  const uint64_t total = static_cast<uint64_t>(srcLen) * repeats;
  if (dstSize < total) return FALSE;
  if (Overlaps(src, srcLen, dst, total)) return FALSE;
  if (total == 0) return TRUE;
  std::memcpy(dst, src, srcLen);
  // Double the copied part each step: few large copies instead of many small ones.
  uint64_t done = srcLen;
  while (done < total) {
    const uint64_t n = (total - done < done) ? total - done : done;
    std::memcpy(dst + done, dst, static_cast<size_t>(n));
    done += n;
  }
  return TRUE;
}

BOOL ASM_InvertGRTBuffer(BYTE* row, DWORD len) {
  if (!Usable(row, len)) return FALSE;
  DWORD i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t x;
    std::memcpy(&x, row + i, 8);
    x = ~x;
    std::memcpy(row + i, &x, 8);
  }
  for (; i < len; ++i) row[i] = static_cast<BYTE>(~row[i]);
  return TRUE;
}

BOOL ASM_GrtReiheTransformieren(BYTE* row, DWORD len, const BYTE* table, DWORD tableLen) {
  if (!Usable(row, len) || table == nullptr || tableLen < 256) return FALSE;
  // A private copy lets the compiler see that writing the row never changes the table.
  BYTE map[256];
  std::memcpy(map, table, sizeof map);
  DWORD i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t x;
    std::memcpy(&x, row + i, 8);
    uint64_t y = 0;
    for (unsigned k = 0; k < 8; ++k)
      y |= static_cast<uint64_t>(map[(x >> (8 * k)) & 0xFF]) << (8 * k);
    std::memcpy(row + i, &y, 8);
  }
  for (; i < len; ++i) row[i] = map[row[i]];
  return TRUE;
}
