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
  // Checking the whole stream first keeps dst untouched on every failure.
  uint64_t length = 0;
  const int check = PackBitsDecodedLength(src, srcLen, &length);
  if (check != ASM_PACKBITS_OK) return check;
  if (length > dstSize) return ASM_PACKBITS_NO_ROOM;
  DWORD o = 0;
  WalkPackBits(
      src, srcLen,
      [&](const BYTE* p, DWORD n) {
        std::memcpy(dst + o, p, n);
        o += n;
        return true;
      },
      [&](BYTE b, DWORD n) {
        std::memset(dst + o, b, n);
        o += n;
        return true;
      });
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
