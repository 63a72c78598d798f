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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "orv/vector_path.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orv {

inline void LookUpBytesScalar(const unsigned char* in, unsigned char* out, size_t n, const unsigned char* table) {
  for (size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

// The scalar path: eight bytes a load, each looked up and stored in turn; a
// block is loaded before any of it is stored, so in == out holds. On Zen 3
// a fifth faster than a byte a load, a third in place.
inline void LookUpBytesEights(const unsigned char* in, unsigned char* out, size_t n, const unsigned char* table) {
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t bytes;
      std::memcpy(&bytes, in + i, sizeof bytes);
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) out[i + k] = table[(bytes >> (8 * k)) & 0xFF];
    }
  }
  LookUpBytesScalar(in + i, out + i, n - i, table);
}

// Where the entries differ from a fill byte: a table with one screen or one
// graph selected is often a few values in a sea of one value.
struct ByteSpan {
  size_t first = 0, count = 0;
  unsigned char fill = 0;
};

#if defined(__x86_64__)

// Aligned as the vector instructions need them, also where a caller built
// without AVX makes or allocates them.
struct alignas(64) ByteTable256 {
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

struct alignas(32) Avx2ByteTable {
  __m256i rows[16];  // [0, 8) entries 0 .. 127, [8, 16) 128 .. 255, each in both lanes
  int used = 16;     // 1, 2, 4, 8: only indices below 16 x used are looked up
};

// count entries from bytes (at most 256); nothing past them is read. The rows
// past them (used is a power of two) are looked up by no index below count.
__attribute__((target("avx2"))) inline Avx2ByteTable LoadAvx2ByteTable(const unsigned char* bytes, size_t count) {
  Avx2ByteTable t;
  t.used = 1;
  while (t.used < 16 && static_cast<size_t>(16 * t.used) < count) t.used *= 2;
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

// Rows is the table's used, or the rows that hold the entries looked up
// (those past them are looked up by no index). Each row's index is taken
// from the index itself and the shuffles are xor-ed as a tree, so that no
// step waits on the one before it.
template <int Rows>
__attribute__((target("avx2"))) inline __m256i LookUpHalf(const __m256i* rows, __m256i index) {
  __m256i part[Rows];
#pragma GCC unroll 8
  for (int k = 0; k < Rows; ++k)
    part[k] = _mm256_shuffle_epi8(rows[k], _mm256_sub_epi8(index, _mm256_set1_epi8(static_cast<char>(16 * k))));
#pragma GCC unroll 8
  for (int width = 1; width < Rows; width *= 2)
#pragma GCC unroll 8
    for (int k = 0; k + width < Rows; k += 2 * width) part[k] = _mm256_xor_si256(part[k], part[k + width]);
  return part[0];
}

template <int Rows>
__attribute__((target("avx2"))) inline __m256i LookUp(const Avx2ByteTable& t, __m256i index) {
  if constexpr (Rows <= 8) {
    return LookUpHalf<Rows>(t.rows, index);
  } else {
    const __m256i upper = _mm256_xor_si256(index, _mm256_set1_epi8(static_cast<char>(0x80)));
    return _mm256_blendv_epi8(LookUpHalf<8>(t.rows, index), LookUpHalf<Rows - 8>(t.rows + 8, upper), index);
  }
}

// Calls kernel.template operator()<Rows>() for rows from 1 to 16 (more: 16),
// a table's used or the rows that hold its entries.
template <class Kernel>
inline void WithRows(int rows, Kernel&& kernel) {
  [&]<int... R>(std::integer_sequence<int, R...>) {
    (void)((rows == R + 1 && (kernel.template operator()<R + 1>(), true)) || ... ||
           (kernel.template operator()<16>(), true));
  }(std::make_integer_sequence<int, 15>{});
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

// A table of a few runs of one value each, as a graph of a few levels makes
// it (a threshold makes two): looked up as a chain of compares.
struct ByteRuns {
  static constexpr int kMost = 8;
  int count = kMost + 1;  // above kMost: more runs than that
  unsigned char start[kMost] = {}, value[kMost] = {};
};

__attribute__((target("avx2"))) inline ByteRuns FindByteRuns(const unsigned char* table) {
  // Bit i of block k: entry 32 k + i differs from the one before it.
  unsigned changes[8];
  for (size_t k = 0; k < 8; ++k) {
    const size_t v = k == 0 ? 1 : 32 * k;
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + v));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + v - 1));
    const unsigned differs = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, before)));
    changes[k] = k == 0 ? (differs << 1) & ~1u : differs;  // block 0 starts at entry 1; entry 32 is block 1's
  }
  ByteRuns runs;
  int count = 1;
  runs.start[0] = 0, runs.value[0] = table[0];
  for (size_t k = 0; k < 8; ++k) {
    for (unsigned bits = changes[k]; bits; bits &= bits - 1) {
      if (count == ByteRuns::kMost) return runs;
      const size_t at = 32 * k + static_cast<size_t>(__builtin_ctz(bits));
      runs.start[count] = static_cast<unsigned char>(at), runs.value[count] = table[at];
      ++count;
    }
  }
  runs.count = count;
  return runs;
}

__attribute__((target("avx2"))) inline void LookUpRunsAvx2(const unsigned char* in, unsigned char* out, size_t n,
                                                          const ByteRuns& runs) {
  __m256i start[ByteRuns::kMost], value[ByteRuns::kMost];
  for (int r = 0; r < runs.count; ++r) {
    start[r] = _mm256_set1_epi8(static_cast<char>(runs.start[r]));
    value[r] = _mm256_set1_epi8(static_cast<char>(runs.value[r]));
  }
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    __m256i looked = value[0];
    for (int r = 1; r < runs.count; ++r)
      looked = _mm256_blendv_epi8(looked, value[r], _mm256_cmpeq_epi8(_mm256_max_epu8(x, start[r]), x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), looked);
  }
  for (; i < n; ++i) {
    int r = runs.count - 1;
    while (in[i] < runs.start[r]) --r;
    out[i] = runs.value[r];
  }
}

template <int Rows>
__attribute__((target("avx2"))) inline void LookUpSpanAvx2(const unsigned char* in, unsigned char* out, size_t n,
                                                          const unsigned char* table, const ByteSpan& span,
                                                          const Avx2ByteTable& t) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(span.first));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(span.count ? span.count - 1 : 0));
  const __m256i fill = _mm256_set1_epi8(static_cast<char>(span.fill));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    __m256i looked;
    if constexpr (Rows == 16) {
      looked = LookUp<16>(t, x);
    } else {
      const __m256i d = _mm256_sub_epi8(x, first);
      const __m256i inside = _mm256_cmpeq_epi8(_mm256_min_epu8(d, last), d);
      looked = _mm256_blendv_epi8(fill, LookUp<Rows>(t, d), inside);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), looked);
  }
  LookUpBytesScalar(in + i, out + i, n - i, table);
}

// A table in whichever form costs fewest steps: its runs, or its entries that
// differ from a fill (index - first in the span's rows, the fill outside it),
// or all of it.
struct Avx2Lookup {
  enum Kind { kRuns, kSpan, kWhole } kind = kWhole;
  ByteRuns runs;
  ByteSpan span;
  Avx2ByteTable t;
  bool Zero() const { return kind == kRuns && runs.count == 1 && runs.value[0] == 0; }
};

__attribute__((target("avx2"))) inline Avx2Lookup PrepareAvx2Lookup(const unsigned char* table) {
  Avx2Lookup l;
  l.runs = FindByteRuns(table);
  l.span = FindByteSpan(table);
  if (l.span.count > 128) l.span = {0, 256, 0};
  if (l.span.count == 0) l.span.count = 1;  // all fill: the one entry looked up is the fill
  l.t = LoadAvx2ByteTable(table + l.span.first, l.span.count);
  // Vector operations a step: three a run after the first; four and three a row.
  if (l.runs.count <= ByteRuns::kMost && 3 * (l.runs.count - 1) <= 4 + 3 * l.t.used) l.kind = Avx2Lookup::kRuns;
  else l.kind = l.span.count == 256 ? Avx2Lookup::kWhole : Avx2Lookup::kSpan;
  return l;
}

// One step of 32 lookups, the form chosen at each.
__attribute__((target("avx2"))) inline __m256i LookUp(const Avx2Lookup& l, __m256i x) {
  if (l.kind == Avx2Lookup::kRuns) {
    __m256i looked = _mm256_set1_epi8(static_cast<char>(l.runs.value[0]));
    for (int r = 1; r < l.runs.count; ++r) {
      const __m256i start = _mm256_set1_epi8(static_cast<char>(l.runs.start[r]));
      looked = _mm256_blendv_epi8(looked, _mm256_set1_epi8(static_cast<char>(l.runs.value[r])),
                                  _mm256_cmpeq_epi8(_mm256_max_epu8(x, start), x));
    }
    return looked;
  }
  if (l.kind == Avx2Lookup::kWhole) return LookUp<16>(l.t, x);
  const __m256i d = _mm256_sub_epi8(x, _mm256_set1_epi8(static_cast<char>(l.span.first)));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(l.span.count - 1));
  const __m256i inside = _mm256_cmpeq_epi8(_mm256_min_epu8(d, last), d);
  __m256i looked;
  switch (l.t.used) {
    case 1: looked = LookUp<1>(l.t, d); break;
    case 2: looked = LookUp<2>(l.t, d); break;
    case 4: looked = LookUp<4>(l.t, d); break;
    default: looked = LookUp<8>(l.t, d); break;
  }
  return _mm256_blendv_epi8(_mm256_set1_epi8(static_cast<char>(l.span.fill)), looked, inside);
}

// A whole table, as a curve makes it, in 8 pairs of rows of 16: the second
// row of a pair is the xor of the pair's two rows. The index's five low bits
// look up both rows, the second with 16 less (which a shuffle gives 0 for
// below 16), and the xor of the two is the entry; bits 5, 6 and 7 then pick
// the pair by blends. Sixteen shuffles as the rows of a half of 128 take,
// but their row indices are shared by all pairs: fewer steps in all.
struct alignas(32) Avx2WholeTable {
  __m256i rows[16];  // pair p at 2 p and 2 p + 1, each in both lanes
};

__attribute__((target("avx2"))) inline Avx2WholeTable LoadAvx2WholeTable(const unsigned char* table) {
  Avx2WholeTable t;
  for (int p = 0; p < 8; ++p) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 32 * p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 32 * p + 16));
    t.rows[2 * p] = _mm256_broadcastsi128_si256(first);
    t.rows[2 * p + 1] = _mm256_broadcastsi128_si256(_mm_xor_si128(first, next));
  }
  return t;
}

// Pairs below 8: only the entries of the first pairs are looked up (an index
// past them gives an entry of the last pair).
template <int Pairs = 8>
__attribute__((target("avx2"))) inline __m256i LookUp(const Avx2WholeTable& t, __m256i index) {
  static_assert(Pairs >= 5 && Pairs <= 8, "the blends by bit 7 take five pairs or more");
  const __m256i inPair = _mm256_and_si256(index, _mm256_set1_epi8(0x1F));
  const __m256i second = _mm256_sub_epi8(inPair, _mm256_set1_epi8(16));
  __m256i pair[8];
#pragma GCC unroll 8
  for (int p = 0; p < Pairs; ++p)
    pair[p] = _mm256_xor_si256(_mm256_shuffle_epi8(t.rows[2 * p], inPair), _mm256_shuffle_epi8(t.rows[2 * p + 1], second));
  // A blend takes the top bit: bit 6 and bit 5 moved up to it.
  const __m256i bit6 = _mm256_add_epi8(index, index), bit5 = _mm256_add_epi8(bit6, bit6);
#pragma GCC unroll 4
  for (int p = 0; 2 * p < Pairs; ++p)
    pair[p] = 2 * p + 1 < Pairs ? _mm256_blendv_epi8(pair[2 * p], pair[2 * p + 1], bit5) : pair[2 * p];
  const __m256i upper = Pairs > 6 ? _mm256_blendv_epi8(pair[2], pair[3], bit6) : pair[2];
  return _mm256_blendv_epi8(_mm256_blendv_epi8(pair[0], pair[1], bit6), upper, index);
}

// LookUp(t, x) on steps of 32 bytes, written out: the compiler makes the
// masks of bits 5 and 6 again by compares and orders the blends behind the
// shuffles, a step some 8 % slower (the shuffles bound the step: sixteen of
// them, two a cycle, and a blend takes a shuffle pipe now and then). Rows 0
// to 4 stay in registers, the others are loaded where they are shuffled
// (a load costs no shuffle pipe; unaligned loads, as the rows may lie
// wherever their holder put them). A step loads before it stores.
__attribute__((target("avx2"))) inline void LookUpWholeStepsAvx2(const unsigned char* in, unsigned char* out,
                                                                size_t steps, const Avx2WholeTable& t) {
  if (steps == 0) return;
  const __m256i low5 = _mm256_set1_epi8(0x1F), less16 = _mm256_set1_epi8(-16);
#define ORV_SHUF(index, row, to) "vpshufb %%ymm" #index ", %%ymm" #row ", %%ymm" #to "\n"
#define ORV_LOAD(k, to) "vmovdqu " #k "*32(%[rows]), %%ymm" #to "\n"
#define ORV_XOR(a, b, to) "vpxor %%ymm" #a ", %%ymm" #b ", %%ymm" #to "\n"
#define ORV_BLEND(a, b, mask, to) "vpblendvb %%ymm" #mask ", %%ymm" #b ", %%ymm" #a ", %%ymm" #to "\n"
  // ymm0 index, 1 in pair, 2 in pair - 16, 3 bit 5 at the top, 4 bit 6;
  // 5 and 6 a pair's shuffles, 7 to 10 the blends; 11 to 15 rows 0 to 4.
  asm volatile(
      "vmovdqu 0*32(%[rows]), %%ymm11\n vmovdqu 1*32(%[rows]), %%ymm12\n vmovdqu 2*32(%[rows]), %%ymm13\n"
      "vmovdqu 3*32(%[rows]), %%ymm14\n vmovdqu 4*32(%[rows]), %%ymm15\n"
      ".p2align 5\n"
      "1:\n"
      "vmovdqu (%[in]), %%ymm0\n vpand %[low5], %%ymm0, %%ymm1\n vpaddb %[less16], %%ymm1, %%ymm2\n"
      "vpaddb %%ymm0, %%ymm0, %%ymm4\n vpaddb %%ymm4, %%ymm4, %%ymm3\n"
      ORV_SHUF(1, 11, 5) ORV_SHUF(2, 12, 6) ORV_XOR(5, 6, 7)
      ORV_SHUF(1, 13, 5) ORV_SHUF(2, 14, 6) ORV_XOR(5, 6, 8) ORV_BLEND(7, 8, 3, 7)
      ORV_SHUF(1, 15, 5) ORV_LOAD(5, 6) ORV_SHUF(2, 6, 6) ORV_XOR(5, 6, 8)
      ORV_LOAD(6, 5) ORV_SHUF(1, 5, 5) ORV_LOAD(7, 6) ORV_SHUF(2, 6, 6) ORV_XOR(5, 6, 9) ORV_BLEND(8, 9, 3, 8)
      ORV_BLEND(7, 8, 4, 7)
      ORV_LOAD(8, 5) ORV_SHUF(1, 5, 5) ORV_LOAD(9, 6) ORV_SHUF(2, 6, 6) ORV_XOR(5, 6, 8)
      ORV_LOAD(10, 5) ORV_SHUF(1, 5, 5) ORV_LOAD(11, 6) ORV_SHUF(2, 6, 6) ORV_XOR(5, 6, 9) ORV_BLEND(8, 9, 3, 8)
      ORV_LOAD(12, 5) ORV_SHUF(1, 5, 5) ORV_LOAD(13, 6) ORV_SHUF(2, 6, 6) ORV_XOR(5, 6, 9)
      ORV_LOAD(14, 5) ORV_SHUF(1, 5, 5) ORV_LOAD(15, 6) ORV_SHUF(2, 6, 6) ORV_XOR(5, 6, 10) ORV_BLEND(9, 10, 3, 9)
      ORV_BLEND(8, 9, 4, 8)
      ORV_BLEND(7, 8, 0, 7)
      "vmovdqu %%ymm7, (%[out])\n"
      "add $32, %[in]\n add $32, %[out]\n dec %[steps]\n jnz 1b\n"
      : [in] "+r"(in), [out] "+r"(out), [steps] "+r"(steps)
      : [rows] "r"(t.rows), [low5] "m"(low5), [less16] "m"(less16)
      : "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
        "xmm12", "xmm13", "xmm14", "xmm15");
#undef ORV_SHUF
#undef ORV_LOAD
#undef ORV_XOR
#undef ORV_BLEND
}

// 32 lookups a step, loads before stores (in == out holds); the tail is
// scalar. The rows are made once a call, from the table's bytes.
__attribute__((target("avx2"))) inline void LookUpWholeAvx2(const unsigned char* in, unsigned char* out, size_t n,
                                                           const unsigned char* table) {
  const Avx2WholeTable t = LoadAvx2WholeTable(table);
  const size_t whole = n / 32 * 32;
  LookUpWholeStepsAvx2(in, out, n / 32, t);
  LookUpBytesScalar(in + whole, out + whole, n - whole, table);
}

// 32 lookups a step, each step's loop made for the chosen form (l prepared
// from table). Every step loads its 32 bytes before it stores any, so
// in == out holds.
__attribute__((target("avx2"))) inline void LookUpBytesAvx2(const unsigned char* in, unsigned char* out, size_t n,
                                                           const unsigned char* table, const Avx2Lookup& l) {
  if (l.kind == Avx2Lookup::kRuns) return LookUpRunsAvx2(in, out, n, l.runs);
  if (l.kind == Avx2Lookup::kWhole) return LookUpWholeAvx2(in, out, n, table);
  WithRows(l.t.used, [&]<int Rows>() { LookUpSpanAvx2<Rows>(in, out, n, table, l.span, l.t); });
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

// Whether LookUpBytesAvx2 would look the table up whole.
__attribute__((target("avx2"))) inline bool IsWholeForAvx2(const unsigned char* table) {
  return PrepareAvx2Lookup(table).kind == Avx2Lookup::kWhole;
}
#endif

// A table that changes nothing, as a linear graph makes it.
inline bool IsIdentity(const unsigned char* table) {
  for (int v = 0; v < 256; ++v)
    if (table[v] != v) return false;
  return true;
}

// A table prepared once for the lookups of many rows by one path (preparing
// the AVX2 form costs as much as looking up some 1500 bytes).
struct PreparedBytes {
  VectorPath path = VectorPath::Scalar;
  bool identity = false;
#if defined(__x86_64__)
  Avx2Lookup avx2;  // the form the AVX2 path looks up
#endif
};

inline PreparedBytes PrepareBytes(const unsigned char* table, VectorPath path) {
  PreparedBytes p;
  p.path = path;
  p.identity = IsIdentity(table);
#if defined(__x86_64__)
  if (path == VectorPath::Avx2 && !p.identity) p.avx2 = PrepareAvx2Lookup(table);
#endif
  return p;
}

// out[i] = table[in[i]] for n bytes by the path prepared (the caller has
// checked that the processor runs it); out may be in.
inline void LookUpBytes(const unsigned char* in, unsigned char* out, size_t n, const unsigned char* table,
                        const PreparedBytes& prepared) {
  if (prepared.identity) {
    if (out != in && n) std::memmove(out, in, n);
    return;
  }
#if defined(__x86_64__)
  if (prepared.path == VectorPath::Avx512Vbmi) return LookUpBytesVbmi(in, out, n, table);
  if (prepared.path == VectorPath::Avx2) return LookUpBytesAvx2(in, out, n, table, prepared.avx2);
#endif
  LookUpBytesEights(in, out, n, table);
}

inline void LookUpBytes(const unsigned char* in, unsigned char* out, size_t n, const unsigned char* table,
                        VectorPath path) {
  LookUpBytes(in, out, n, table, PrepareBytes(table, path));
}

// A table prepared once for the rows of many lookups by one path: what it
// is (a copy, a whole table) is found once, not for each row. Use compares
// the table and the path with those prepared and prepares again only when
// one of them changed. It holds bytes only: the vectors are made by the
// lookups themselves.
class PreparedByteTable {
 public:
  void Use(const unsigned char* table, VectorPath path) {
    if (prepared_ && path == path_ && std::memcmp(table, table_, sizeof table_) == 0) return;
    std::memcpy(table_, table, sizeof table_);
    path_ = path;
    prepared_ = true;
    identity_ = IsIdentity(table_);
    whole_ = false;
#if defined(__x86_64__)
    if (path == VectorPath::Avx2 && !identity_) whole_ = IsWholeForAvx2(table_);
#endif
  }

  // out[i] = table[in[i]] for n bytes by the path prepared; out may be in.
  void LookUp(const unsigned char* in, unsigned char* out, size_t n) const {
    if (identity_) {
      if (out != in && n) std::memmove(out, in, n);
      return;
    }
#if defined(__x86_64__)
    if (path_ == VectorPath::Avx512Vbmi) return LookUpBytesVbmi(in, out, n, table_);
    if (path_ == VectorPath::Avx2 && whole_) return LookUpWholeAvx2(in, out, n, table_);
    if (path_ == VectorPath::Avx2) return LookUpBytesAvx2(in, out, n, table_, PrepareAvx2Lookup(table_));
#endif
    LookUpBytesEights(in, out, n, table_);
  }

 private:
  unsigned char table_[256] = {};
  VectorPath path_ = VectorPath::Scalar;
  bool prepared_ = false, identity_ = false, whole_ = false;
};

}  // namespace orv
