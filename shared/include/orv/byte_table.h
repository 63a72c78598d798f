#pragma once

// 256-entry byte tables looked up a vector at a time, and the row lookup built
// on them. Each path gives the bytes of the scalar loop, the fallback.
//
// AVX-512 VBMI holds the table in four registers: two two-register permutes
// cover the lower and upper 128 entries, the index's top bit picks between
// them, 64 bytes a step.
//
// AVX2 has only 16-entry shuffles (a shuffle gives 0 where the index's top bit
// is set). The table is kept as rows of 16, each the xor of itself and the row
// before it in its half of 128: index - 16 k keeps its top bit clear for
// exactly the rows k up to the index's own, so the xor of the shuffles
// telescopes to the entry. A table whose entries lie in the first 16 k needs
// only k shuffles.

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "orv/vector_path.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orv {

inline void LookUpBytesScalar(const unsigned char* in, unsigned char* out, size_t n, const unsigned char* table) {
  for (size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

// Where the entries differ from a fill byte: a table with one screen or one
// graph selected is often a few values in a sea of one value.
struct ByteSpan {
  size_t first = 0, count = 0;
  unsigned char fill = 0;
};

#if defined(__x86_64__)

struct ByteTable256 {
  __m512i t0, t1, t2, t3;
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline ByteTable256 LoadByteTable(const unsigned char* bytes) {
  return {_mm512_loadu_si512(bytes), _mm512_loadu_si512(bytes + 64), _mm512_loadu_si512(bytes + 128),
          _mm512_loadu_si512(bytes + 192)};
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i LookUp(const ByteTable256& t, __m512i index) {
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), _mm512_permutex2var_epi8(t.t0, index, t.t1),
                                _mm512_permutex2var_epi8(t.t2, index, t.t3));
}

struct Avx2ByteTable {
  __m256i rows[16];  // [0, 8) entries 0 .. 127, [8, 16) 128 .. 255, each in both lanes
  int used = 16;     // under 8: only indices below 16 x used are looked up
};

// count entries from bytes (at most 256); nothing past them is read.
__attribute__((target("avx2"))) inline Avx2ByteTable LoadAvx2ByteTable(const unsigned char* bytes, size_t count) {
  Avx2ByteTable t;
  t.used = count > 128 ? 16 : static_cast<int>((count + 15) / 16);
  alignas(16) unsigned char row[16], before[16] = {};
  for (int k = 0; k < t.used; ++k) {
    if (k == 8) std::memset(before, 0, sizeof before);
    for (size_t j = 0; j < 16; ++j) {
      const size_t at = 16 * static_cast<size_t>(k) + j;
      row[j] = at < count ? bytes[at] : 0;
    }
    const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(row));
    t.rows[k] = _mm256_broadcastsi128_si256(_mm_xor_si128(r, _mm_load_si128(reinterpret_cast<const __m128i*>(before))));
    std::memcpy(before, row, sizeof row);
  }
  return t;
}

__attribute__((target("avx2"))) inline __m256i LookUp(const Avx2ByteTable& t, __m256i index) {
  const __m256i step = _mm256_set1_epi8(16);
  const int lowerRows = t.used < 8 ? t.used : 8;
  __m256i a = index, lower = _mm256_setzero_si256();
  for (int k = 0; k < lowerRows; ++k) {
    lower = _mm256_xor_si256(lower, _mm256_shuffle_epi8(t.rows[k], a));
    a = _mm256_sub_epi8(a, step);
  }
  if (t.used <= 8) return lower;
  __m256i b = _mm256_xor_si256(index, _mm256_set1_epi8(static_cast<char>(0x80))), upper = _mm256_setzero_si256();
  for (int k = 8; k < 16; ++k) {
    upper = _mm256_xor_si256(upper, _mm256_shuffle_epi8(t.rows[k], b));
    b = _mm256_sub_epi8(b, step);
  }
  return _mm256_blendv_epi8(lower, upper, index);
}

// The span of the 256 entries that differ from the end entry that leaves the
// shorter span.
__attribute__((target("avx2"))) inline ByteSpan FindByteSpan(const unsigned char* table) {
  ByteSpan best;
  best.count = 257;
  for (const unsigned char fill : {table[0], table[255]}) {
    const __m256i f = _mm256_set1_epi8(static_cast<char>(fill));
    size_t first = 256, last = 0;
    for (size_t v = 0; v < 256; v += 32) {
      const unsigned differs = ~static_cast<unsigned>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + v)), f)));
      if (!differs) continue;
      if (first == 256) first = v + static_cast<size_t>(__builtin_ctz(differs));
      last = v + 31 - static_cast<size_t>(__builtin_clz(differs));
    }
    const size_t count = first > last ? 0 : last - first + 1;
    if (count < best.count) best = {first == 256 ? 0 : first, count, fill};
  }
  return best;
}

// 32 lookups a step; a table of a narrow span looks up index - first in the
// span's rows and takes the fill outside it. All 32 bytes are loaded before
// any is stored, so in == out holds.
__attribute__((target("avx2"))) inline void LookUpBytesAvx2(const unsigned char* in, unsigned char* out, size_t n,
                                                           const unsigned char* table) {
  ByteSpan span = FindByteSpan(table);
  if (span.count > 128) span = {0, 256, 0};
  const Avx2ByteTable t = LoadAvx2ByteTable(table + span.first, span.count);
  const __m256i first = _mm256_set1_epi8(static_cast<char>(span.first));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(span.count ? span.count - 1 : 0));
  const __m256i fill = _mm256_set1_epi8(static_cast<char>(span.fill));
  const bool whole = span.count == 256;
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    __m256i looked;
    if (whole) {
      looked = LookUp(t, x);
    } else {
      const __m256i d = _mm256_sub_epi8(x, first);
      const __m256i inside = _mm256_cmpeq_epi8(_mm256_min_epu8(d, last), d);
      looked = span.count ? _mm256_blendv_epi8(fill, LookUp(t, d), inside) : fill;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), looked);
  }
  LookUpBytesScalar(in + i, out + i, n - i, table);
}

// 64 lookups a step, the tail under a mask.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void LookUpBytesVbmi(const unsigned char* in,
                                                                                  unsigned char* out, size_t n,
                                                                                  const unsigned char* table) {
  const ByteTable256 t = LoadByteTable(table);
  for (size_t i = 0; i < n; i += 64) {
    const __mmask64 live = n - i >= 64 ? ~__mmask64{0} : (__mmask64{1} << (n - i)) - 1;
    _mm512_mask_storeu_epi8(out + i, live, LookUp(t, _mm512_maskz_loadu_epi8(live, in + i)));
  }
}
#endif

// out[i] = table[in[i]] for n bytes by the given path (the caller has checked
// that the processor runs it); out may be in.
inline void LookUpBytes(const unsigned char* in, unsigned char* out, size_t n, const unsigned char* table,
                        VectorPath path) {
#if defined(__x86_64__)
  if (path == VectorPath::Avx512Vbmi) return LookUpBytesVbmi(in, out, n, table);
  if (path == VectorPath::Avx2) return LookUpBytesAvx2(in, out, n, table);
#endif
  (void)path;
  LookUpBytesScalar(in, out, n, table);
}

}  // namespace orv
