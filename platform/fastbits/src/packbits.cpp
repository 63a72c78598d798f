#include <cstring>

#include "bits_internal.h"

namespace fastbits {

int PackBitsDecodedLength(const BYTE* src, DWORD srcLen, uint64_t* length) {
  uint64_t total = 0;
  const int result = WalkPackBits(
      src, srcLen,
      [&](const BYTE*, DWORD n) {
        total += n;
        return true;
      },
      [&](BYTE, DWORD n) {
        total += n;
        return true;
      });
  *length = total;
  return result;
}

namespace {

// Length of the run of equal bytes at src[i], at most 128.
DWORD RunAt(const BYTE* src, DWORD srcLen, DWORD i) {
  const DWORD limit = (srcLen - i < 128) ? srcLen - i : 128;
  DWORD n = 1;
  while (n < limit && src[i + n] == src[i]) ++n;
  return n;
}

// Encodes into out, or only counts when out is null; the caller has checked
// that out is large enough.
uint64_t Encode(const BYTE* src, DWORD srcLen, BYTE* out) {
  uint64_t o = 0;
  DWORD i = 0;
  while (i < srcLen) {
    const DWORD run = RunAt(src, srcLen, i);
    if (run >= 2) {
      if (out) {
        out[o] = static_cast<BYTE>(257 - run);  // -(run - 1) as a byte
        out[o + 1] = src[i];
      }
      o += 2;
      i += run;
      continue;
    }
    // A literal absorbs runs of 2: breaking for them would cost a header.
    const DWORD start = i;
    while (i < srcLen && i - start < 128) {
      if (i + 2 < srcLen && src[i] == src[i + 1] && src[i] == src[i + 2]) break;
      ++i;
    }
    const DWORD n = i - start;
    if (out) {
      out[o] = static_cast<BYTE>(n - 1);
      std::memcpy(out + o + 1, src + start, n);
    }
    o += 1 + n;
  }
  return o;
}

}  // namespace
}  // namespace fastbits

using namespace fastbits;

namespace {
uint64_t MaxEncoded(DWORD srcLen) {
  return static_cast<uint64_t>(srcLen) + (static_cast<uint64_t>(srcLen) + 127) / 128;
}

// Runs are at most 128 bytes: copies of fixed sizes (the last one overlapping)
// cost far less than a library call per run.
inline void CopyRun(BYTE* d, const BYTE* s, DWORD n) {
  if (n >= 16) {
    DWORD k = 0;
    for (; k + 16 <= n; k += 16) std::memcpy(d + k, s + k, 16);
    if (k < n) std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else {
    for (DWORD k = 0; k < n; ++k) d[k] = s[k];
  }
}

inline void FillRun(BYTE* d, BYTE b, DWORD n) {
  BYTE pattern[16];
  std::memset(pattern, b, sizeof pattern);
  CopyRun(d, pattern, n < 16 ? n : 16);
  for (DWORD k = 16; k < n; k += 16) std::memcpy(d + (n - k < 16 ? n - 16 : k), pattern, 16);
}
}  // namespace

DWORD ASM_PackBitsMaxEncodedSize(DWORD srcLen) {
  const uint64_t bound = MaxEncoded(srcLen);
  return bound > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bound);
}

int ASM_PackBitsEncode(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize, DWORD* written) {
  if (!Usable(src, srcLen) || !Usable(dst, dstSize) || written == nullptr)
    return ASM_PACKBITS_BAD_ARGUMENT;
  if (Overlaps(src, srcLen, dst, dstSize)) return ASM_PACKBITS_BAD_ARGUMENT;
  // A tight destination is measured first, so that a refusal leaves it as it was.
  if (dstSize < MaxEncoded(srcLen) && Encode(src, srcLen, nullptr) > dstSize)
    return ASM_PACKBITS_NO_ROOM;
  *written = static_cast<DWORD>(Encode(src, srcLen, dst));
  return ASM_PACKBITS_OK;
}

int ASM_PackBitsDecode(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize, DWORD* written) {
  if (!Usable(src, srcLen) || !Usable(dst, dstSize) || written == nullptr)
    return ASM_PACKBITS_BAD_ARGUMENT;
  if (Overlaps(src, srcLen, dst, dstSize)) return ASM_PACKBITS_BAD_ARGUMENT;
  // One pass: each run is checked against both ends before it is written.
  DWORD i = 0, o = 0;
  while (i < srcLen) {
    const auto header = static_cast<int8_t>(src[i++]);
    if (header >= 0) {
      const DWORD n = static_cast<DWORD>(header) + 1;
      if (srcLen - i < n) return ASM_PACKBITS_TRUNCATED;
      if (dstSize - o < n) return ASM_PACKBITS_NO_ROOM;
      CopyRun(dst + o, src + i, n);
      i += n;
      o += n;
    } else if (header != -128) {
      if (i >= srcLen) return ASM_PACKBITS_TRUNCATED;
      const DWORD n = static_cast<DWORD>(1 - header);
      if (dstSize - o < n) return ASM_PACKBITS_NO_ROOM;
      FillRun(dst + o, src[i], n);
      ++i;
      o += n;
    }
  }
  *written = o;
  return ASM_PACKBITS_OK;
}

int ASM_PackBitsCheckRow(const BYTE* src, DWORD srcLen, DWORD rowBytes) {
  if (!Usable(src, srcLen)) return ASM_PACKBITS_BAD_ARGUMENT;
  uint64_t length = 0;
  const int check = PackBitsDecodedLength(src, srcLen, &length);
  if (check != ASM_PACKBITS_OK) return check;
  if (length < rowBytes) return ASM_PACKBITS_TRUNCATED;
  if (length > rowBytes) return ASM_PACKBITS_MALFORMED;
  return ASM_PACKBITS_OK;
}
