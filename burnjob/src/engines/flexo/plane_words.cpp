#include "engines/flexo/plane_words.h"

#include "orv/byte_table.h"
#include "winsys/winsys.h"

namespace burnjob {
namespace {

void ScalarWords(const BYTE* const c[3], BYTE* dst, size_t pixels, const PlaneWordTables& t) {
  for (size_t p = 0; p < pixels; ++p) {
    const BYTE v0 = c[0][p], v1 = c[1][p], v2 = c[2][p];
    dst[2 * p] = t.low[0][v0] | t.low[1][v1] | t.low[2][v2];
    dst[2 * p + 1] = t.high[0][v0] | t.high[1][v1] | t.high[2][v2];
  }
}

#if defined(__x86_64__)
// Output bytes 0..63 take the low and high bytes of pixels 0..31 in turn,
// 64..127 those of 32..63: indices into low (0..63) and high (64..127).
struct Interleave {
  alignas(64) BYTE order[2][64] = {};
  constexpr Interleave() {
    for (int k = 0; k < 32; ++k) {
      order[0][2 * k] = static_cast<BYTE>(k), order[0][2 * k + 1] = static_cast<BYTE>(64 + k);
      order[1][2 * k] = static_cast<BYTE>(32 + k), order[1][2 * k + 1] = static_cast<BYTE>(96 + k);
    }
  }
};
constexpr Interleave kInterleave;

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void VbmiWords(const BYTE* const c[3], BYTE* dst,
                                                                     size_t pixels, const PlaneWordTables& t) {
  const __m512i first = _mm512_load_si512(kInterleave.order[0]), second = _mm512_load_si512(kInterleave.order[1]);
  for (size_t p = 0; p < pixels; p += 64) {
    const size_t left = pixels - p;
    const __mmask64 live = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
    __m512i low = _mm512_setzero_si512(), high = _mm512_setzero_si512();
    for (int ch = 0; ch < 3; ++ch) {
      const __m512i index = _mm512_maskz_loadu_epi8(live, c[ch] + p);
      low = _mm512_or_si512(low, orv::LookUp(orv::LoadByteTable(t.low[ch]), index));
      high = _mm512_or_si512(high, orv::LookUp(orv::LoadByteTable(t.high[ch]), index));
    }
    const __mmask64 liveWords0 = left >= 32 ? ~__mmask64{0} : (__mmask64{1} << (2 * left)) - 1;
    const __mmask64 liveWords1 = left >= 64 ? ~__mmask64{0} : left <= 32 ? 0 : (__mmask64{1} << (2 * (left - 32))) - 1;
    _mm512_mask_storeu_epi8(dst + 2 * p, liveWords0, _mm512_permutex2var_epi8(low, first, high));
    _mm512_mask_storeu_epi8(dst + 2 * p + 64, liveWords1, _mm512_permutex2var_epi8(low, second, high));
  }
}

// 32 pixels a step; the tail is scalar. Each of the six tables is looked up
// in the form that costs it fewest steps (a bit mode's field often fills one
// byte of the word alone: the other byte's table is zero and skipped). The
// interleave of the low and high bytes works within each 128-bit lane, so the
// halves are put in order after.
__attribute__((target("avx2"))) void Avx2Words(const BYTE* const c[3], BYTE* dst, size_t pixels,
                                              const PlaneWordTables& t) {
  orv::Avx2Lookup low[3], high[3];
  for (int ch = 0; ch < 3; ++ch) {
    low[ch] = orv::PrepareAvx2Lookup(t.low[ch]);
    high[ch] = orv::PrepareAvx2Lookup(t.high[ch]);
  }
  size_t p = 0;
  for (; p + 32 <= pixels; p += 32) {
    __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
    for (int ch = 0; ch < 3; ++ch) {
      const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c[ch] + p));
      if (!low[ch].Zero()) lo = _mm256_or_si256(lo, orv::LookUp(low[ch], index));
      if (!high[ch].Zero()) hi = _mm256_or_si256(hi, orv::LookUp(high[ch], index));
    }
    const __m256i a = _mm256_unpacklo_epi8(lo, hi), b = _mm256_unpackhi_epi8(lo, hi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * p), _mm256_permute2x128_si256(a, b, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * p + 32), _mm256_permute2x128_si256(a, b, 0x31));
  }
  const BYTE* const rest[3] = {c[0] + p, c[1] + p, c[2] + p};
  ScalarWords(rest, dst + 2 * p, pixels - p, t);
}
#endif

}  // namespace

void PackPlaneWords(const BYTE* c0, const BYTE* c1, const BYTE* c2, BYTE* dst, size_t pixels,
                    const PlaneWordTables& tables, orv::VectorPath path) {
  const BYTE* const channels[3] = {c0, c1, c2};
#if defined(__x86_64__)
  if (path == orv::VectorPath::Avx512Vbmi) return VbmiWords(channels, dst, pixels, tables);
  if (path == orv::VectorPath::Avx2) return Avx2Words(channels, dst, pixels, tables);
#endif
  ScalarWords(channels, dst, pixels, tables);
}

void PackPlaneWords(const BYTE* c0, const BYTE* c1, const BYTE* c2, BYTE* dst, size_t pixels,
                    const PlaneWordTables& tables) {
  PackPlaneWords(c0, c1, c2, dst, pixels, tables, winsys::UsableVectorPath());
}

}  // namespace burnjob
