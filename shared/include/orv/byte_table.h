#pragma once

// A 256-byte table in four AVX-512 registers, looked up 64 bytes at a time:
// two two-register permutes cover the lower and upper 128 entries, the
// index's top bit picks between them. Callers check CanLookUpByteTables() first.

#if defined(__x86_64__)
#include <immintrin.h>

namespace orv {

// Asked once; the explicit init also holds when this runs before the constructors.
inline bool CanLookUpByteTables() {
  static const bool can =
      (__builtin_cpu_init(), __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"));
  return can;
}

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

}  // namespace orv
#endif
