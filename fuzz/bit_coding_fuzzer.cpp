// PackBits and the bit codings on any bytes: the first bytes choose the row
// and destination sizes, the rest is the source. Each routine must stay inside
// the lengths it is given; an encoded row must decode to itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fastbits/fastbits.h"

namespace {

// Exact-size heap blocks, so that a step past either end is reported.
std::vector<BYTE> Block(size_t size) { return std::vector<BYTE>(size, 0xA5); }

DWORD Word(const uint8_t* p) { return static_cast<DWORD>(p[0] | (p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const DWORD pixels = Word(data) % 4096;
  const DWORD dstSize = Word(data + 2) % 8192;
  const BYTE* src = size > 4 ? data + 4 : nullptr;
  const DWORD srcLen = static_cast<DWORD>(size - 4);
  // A copy of exactly srcLen bytes: the input itself may have room behind it.
  std::vector<BYTE> source(src, src + srcLen);
  const BYTE* s = source.empty() ? nullptr : source.data();

  std::vector<BYTE> dst = Block(dstSize);
  BYTE* d = dst.empty() ? nullptr : dst.data();
  DWORD written = 0;
  ASM_PackBitsDecode(s, srcLen, d, dstSize, &written);
  if (written > dstSize) __builtin_trap();
  ASM_PackBitsCheckRow(s, srcLen, (pixels + 7) / 8);
  ASM_BitByteCodierungLL(s, srcLen, d, dstSize, pixels, 0xFF);
  ASM_BitByteCodierungPX(s, srcLen, d, dstSize, pixels, 0x01);
  ASM_ByteBitCodierungPX(s, srcLen, d, dstSize, std::min(pixels, srcLen));
  DWORD set = 0;
  ASM_GetSettedPixelLL(s, srcLen, &set);
  ASM_GetSettedPixelPX(s, srcLen, pixels, &set);
  ASM_GetSettedPixelGRT(s, srcLen);
  BOOL empty = FALSE;
  ASM_SearchEmptyGRT(s, srcLen, &empty);

  // Round trip of the source as a plain row.
  std::vector<BYTE> packed = Block(ASM_PackBitsMaxEncodedSize(srcLen));
  DWORD packedLen = 0;
  if (ASM_PackBitsEncode(s, srcLen, packed.empty() ? nullptr : packed.data(), static_cast<DWORD>(packed.size()),
                         &packedLen) != ASM_PACKBITS_OK)
    __builtin_trap();
  std::vector<BYTE> plain = Block(srcLen);
  DWORD plainLen = 0;
  if (ASM_PackBitsDecode(packed.empty() ? nullptr : packed.data(), packedLen, plain.empty() ? nullptr : plain.data(),
                         srcLen, &plainLen) != ASM_PACKBITS_OK ||
      plainLen != srcLen || (srcLen && std::memcmp(plain.data(), s, srcLen) != 0))
    __builtin_trap();
  // Too little room for the encoding is refused, not overrun.
  if (packedLen > 0) {
    std::vector<BYTE> tight = Block(packedLen - 1);
    ASM_PackBitsEncode(s, srcLen, tight.empty() ? nullptr : tight.data(), packedLen - 1, &written);
  }
  return 0;
}
