#include "tagged/row_translate.h"

#include <immintrin.h>

#include <cstdint>

namespace tagged {
namespace {
constexpr size_t kLevels8 = 256, kLevels16 = 4096;

void ScalarBytes(const BYTE* in, BYTE* out, size_t n, const BYTE* bytes) {
  for (size_t i = 0; i < n; ++i) out[i] = bytes[in[i]];
}

void ScalarWords(const BYTE* in, BYTE* out, size_t n, const BYTE* bytes, bool highFirst) {
  const int hi = highFirst ? 0 : 1, lo = highFirst ? 1 : 0;
  for (size_t i = 0; i < n; ++i) out[i] = bytes[(WORD(in[2 * i + hi]) << 8 | in[2 * i + lo]) & 0x0FFF];
}

#if defined(__x86_64__)
// 64 lookups: two two-register permutes cover the lower and upper 128 entries,
// the index's top bit picks between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void VbmiBytes(const BYTE* in, BYTE* out, size_t n,
                                                                     const BYTE* bytes) {
  const __m512i t0 = _mm512_loadu_si512(bytes), t1 = _mm512_loadu_si512(bytes + 64);
  const __m512i t2 = _mm512_loadu_si512(bytes + 128), t3 = _mm512_loadu_si512(bytes + 192);
  for (size_t i = 0; i < n; i += 64) {
    const __mmask64 live = n - i >= 64 ? ~__mmask64{0} : (__mmask64{1} << (n - i)) - 1;
    const __m512i index = _mm512_maskz_loadu_epi8(live, in + i);
    const __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
    _mm512_mask_storeu_epi8(out + i, live, _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high));
  }
}

// GCC 12 takes the undefined upper lanes inside the widening intrinsics for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
// 16 gathers of a dword at each pixel's byte of a byte copy of the table,
// padded for the last entries; its low byte is the result. All 32 words are
// loaded before any of their bytes is stored, which keeps an in-place row whole.
__attribute__((target("avx512f,avx512bw"))) void GatherWords(const BYTE* in, BYTE* out, size_t n, const WORD* table,
                                                            bool highFirst) {
  alignas(64) BYTE bytes[kLevels16 + 32];
  for (size_t v = 0; v < kLevels16; v += 32)
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes + v), _mm512_cvtepi16_epi8(_mm512_loadu_si512(table + v)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes + kLevels16), _mm256_setzero_si256());
  const __m512i swap = _mm512_set4_epi32(0x0E0F0C0D, 0x0A0B0809, 0x06070405, 0x02030001);
  const __m512i twelveBits = _mm512_set1_epi16(0x0FFF);
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m512i words = _mm512_loadu_si512(in + 2 * i);
    if (highFirst) words = _mm512_shuffle_epi8(words, swap);
    words = _mm512_and_si512(words, twelveBits);
    const __m512i first = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(words));
    const __m512i second = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(words, 1));
    const __m512i a = _mm512_i32gather_epi32(first, bytes, 1);
    const __m512i b = _mm512_i32gather_epi32(second, bytes, 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm512_cvtepi32_epi8(a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), _mm512_cvtepi32_epi8(b));
  }
  ScalarWords(in + 2 * i, out + i, n - i, bytes, highFirst);
}
#pragma GCC diagnostic pop
#endif
}  // namespace

void TranslateRow(const BYTE* in, BYTE* out, size_t pixels, WORD bitsPerPixel, const WORD* table, bool highByteFirst,
                  TranslatePath path) {
  const bool fast = path == TranslatePath::Fastest;
#if defined(__x86_64__)
  // Asked once; the explicit init also holds when this runs before the constructors.
  static const bool wordsFast = (__builtin_cpu_init(), __builtin_cpu_supports("avx512bw"));
  static const bool bytesFast = wordsFast && __builtin_cpu_supports("avx512vbmi");
  if (bitsPerPixel == 16 && fast && wordsFast) return GatherWords(in, out, pixels, table, highByteFirst);
#endif
  BYTE bytes[kLevels16];
  const size_t levels = bitsPerPixel == 16 ? kLevels16 : kLevels8;
  for (size_t v = 0; v < levels; ++v) bytes[v] = static_cast<BYTE>(table[v]);
  if (bitsPerPixel == 16) return ScalarWords(in, out, pixels, bytes, highByteFirst);
#if defined(__x86_64__)
  if (fast && bytesFast) return VbmiBytes(in, out, pixels, bytes);
#endif
  ScalarBytes(in, out, pixels, bytes);
}
}  // namespace tagged
