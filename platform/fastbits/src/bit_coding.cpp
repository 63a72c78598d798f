/*
 * Expands rows of packed bits to one byte per pixel and packs bytes back into bits, eight pixels
 * at a time. The plain and the PackBits expanders share ExpandByte for whole bytes and
 * ExpandPartial for a tail of fewer than eight pixels. Each row routine finishes its pointer, size
 * and overlap checks before the first write, so a refusal leaves dst as it was.
 */
#include <cstring>

#include "bits_internal.h"

using namespace fastbits;

namespace {

// Widened to 64 bits first, so that adding 7 cannot wrap for counts near the top of DWORD.
uint64_t RowBytes(DWORD pixels) { return (static_cast<uint64_t>(pixels) + 7) / 8; }

// Writes the first `pixels` of one expanded byte (pixels < 8 for the last byte).
void ExpandPartial(BYTE packed, uint64_t lanes, BYTE* out, DWORD pixels) {
  // ExpandByte stores 8 bytes each time; going through tmp keeps it from writing past the last
  // pixel.
  BYTE tmp[8];
  ExpandByte(packed, lanes, tmp);
  std::memcpy(out, tmp, pixels);
}

// Bit 7 - k of the result = (byte k of the 8 bytes at p != 0).
BYTE PackEight(const BYTE* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  const uint64_t bits = NonzeroLanes(x) >> 7;
  // Moves lane k's bit to bit 63 - k without carries, so the top byte holds them MSB first.
  return static_cast<BYTE>((bits * 0x8040201008040201ull) >> 56);
}

}  // namespace

BOOL ASM_BitByteCodierungPX(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize, DWORD pixels,
                            BYTE value) {
  if (!Usable(src, srcLen) || !Usable(dst, dstSize)) return FALSE;
  if (srcLen < RowBytes(pixels) || dstSize < pixels) return FALSE;
  if (Overlaps(src, RowBytes(pixels), dst, pixels)) return FALSE;
  const uint64_t lanes = ValueLanes(value);
  const DWORD full = pixels / 8;
  for (DWORD k = 0; k < full; ++k) ExpandByte(src[k], lanes, dst + 8 * static_cast<size_t>(k));
  if (pixels % 8) ExpandPartial(src[full], lanes, dst + 8 * static_cast<size_t>(full), pixels % 8);
  return TRUE;
}

BOOL ASM_BitByteCodierungLL(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize, DWORD pixels,
                            BYTE value) {
  if (!Usable(src, srcLen) || !Usable(dst, dstSize) || dstSize < pixels) return FALSE;
  if (Overlaps(src, srcLen, dst, pixels)) return FALSE;
  // The stream must decode to exactly RowBytes(pixels) bytes. This bounds k in put, and it is why
  // the result of the second walk below can be ignored.
  if (ASM_PackBitsCheckRow(src, srcLen, static_cast<DWORD>(RowBytes(pixels))) != ASM_PACKBITS_OK)
    return FALSE;
  const uint64_t lanes = ValueLanes(value);
  const DWORD full = pixels / 8;
  const DWORD rest = pixels % 8;
  size_t k = 0;  // decoded byte index; the check above bounds it by RowBytes(pixels)
  auto put = [&](BYTE b) {
    // With 20 pixels, full is 2 and rest is 4: bytes 0 and 1 expand whole, byte 2 gives 4 pixels.
    if (k < full)
      ExpandByte(b, lanes, dst + 8 * k);
    else
      ExpandPartial(b, lanes, dst + 8 * k, rest);
    ++k;
  };
  WalkPackBits(
      src, srcLen,
      [&](const BYTE* p, DWORD n) {
        for (DWORD j = 0; j < n; ++j) put(p[j]);
        return true;
      },
      [&](BYTE b, DWORD n) {
        for (DWORD j = 0; j < n; ++j) put(b);
        return true;
      });
  return TRUE;
}

BOOL ASM_ByteBitCodierungPX(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize, DWORD count) {
  if (!Usable(src, srcLen) || !Usable(dst, dstSize)) return FALSE;
  const uint64_t outBytes = RowBytes(count);
  if (srcLen < count || dstSize < outBytes) return FALSE;
  if (Overlaps(src, count, dst, outBytes)) return FALSE;
  const DWORD full = count / 8;
  for (DWORD k = 0; k < full; ++k) dst[k] = PackEight(src + 8 * static_cast<size_t>(k));
  if (const DWORD rest = count % 8) {
    const BYTE* p = src + 8 * static_cast<size_t>(full);
    // Starting from 0 leaves the unused low bits of the last byte clear.
    BYTE b = 0;
    for (DWORD j = 0; j < rest; ++j)
      if (p[j]) b |= static_cast<BYTE>(0x80u >> j);
    dst[full] = b;
  }
  return TRUE;
}

// Shifting a 32-bit value by 32 or more is undefined, so the range test has to come first.
BOOL ASM_Bit(DWORD value, DWORD bit) { return bit < 32 && ((value >> bit) & 1u) ? TRUE : FALSE; }
