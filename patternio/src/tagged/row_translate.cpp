#include "tagged/row_translate.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "orv/byte_table.h"
#include "winsys/winsys.h"

namespace tagged {
namespace {
constexpr size_t kLevels8 = 256, kLevels16 = 4096;

void ScalarWords(const BYTE* in, BYTE* out, size_t n, const BYTE* bytes, bool highFirst) {
  const int hi = highFirst ? 0 : 1, lo = highFirst ? 1 : 0;
  for (size_t i = 0; i < n; ++i) out[i] = bytes[(WORD(in[2 * i + hi]) << 8 | in[2 * i + lo]) & 0x0FFF];
}

#if defined(__x86_64__)
// Eight pixels a step from two 64-bit loads, a byte stored a pixel, each
// pixel's 12 bits taken by one bit-field extract; the loads precede the
// stores, and out lies at or before in: an in-place row stays whole. Bound
// by its loads and stores: on Zen 3 a third faster than the AVX2 gathers,
// whose unit takes one at a time, and a tenth faster than a shift and a mask
// a pixel. The AVX-512 gathers gained nothing over the scalar words either.
template <bool HighFirst>
__attribute__((target("bmi"))) void EightWords(const BYTE* in, BYTE* out, size_t n, const BYTE* bytes) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t words[2];
    std::memcpy(words, in + 2 * i, sizeof words);
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
      // Swapped, a quad of words stored high byte first has its first at the top.
      const uint64_t w = HighFirst ? __builtin_bswap64(words[h]) : words[h];
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) out[i + 4 * h + k] = bytes[_bextr_u64(w, 16 * (HighFirst ? 3 - k : k), 12)];
    }
  }
  ScalarWords(in + 2 * i, out + i, n - i, bytes, HighFirst);
}

// GCC 12 takes the undefined upper lanes inside the widening intrinsics for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
// A byte copy of the 4096 entries.
struct ByteTable {
  alignas(64) BYTE bytes[kLevels16];
};

// Where the entries differ from a fill byte: a table with one screen selected
// is that screen's few values in a sea of one value.
struct Window {
  size_t first = kLevels16, last = 0;
  void Take(size_t at, uint64_t differs) {
    if (!differs) return;
    first = std::min(first, at + static_cast<size_t>(__builtin_ctzll(differs)));
    last = std::max(last, at + 63 - static_cast<size_t>(__builtin_clzll(differs)));
  }
  size_t Span() const { return first > last ? 0 : last - first + 1; }
};

struct Layout {
  BYTE fill = 0;
  size_t base = 0, count = 0;  // entries from base up to the last that differs from fill
  bool fits = false;             // every entry outside base .. base + 255 is fill
};

Layout LayoutOf(const BYTE ends[2], const Window windows[2]) {
  const int e = windows[1].Span() < windows[0].Span() ? 1 : 0;
  Layout layout;
  layout.fill = ends[e];
  layout.fits = windows[e].Span() <= 256;
  layout.base = std::min(windows[e].Span() ? windows[e].first : 0, kLevels16 - 256);
  layout.count = windows[e].Span() ? windows[e].last + 1 - layout.base : 0;
  return layout;
}

__attribute__((target("avx2"))) Layout CopyTableAvx2(const WORD* table, ByteTable& t) {
  const BYTE ends[2] = {static_cast<BYTE>(table[0]), static_cast<BYTE>(table[kLevels16 - 1])};
  const __m256i fills[2] = {_mm256_set1_epi8(static_cast<char>(ends[0])), _mm256_set1_epi8(static_cast<char>(ends[1]))};
  const __m256i lowByte = _mm256_set1_epi16(0x00FF);
  Window windows[2];
  for (size_t v = 0; v < kLevels16; v += 32) {
    const __m256i w0 = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + v)), lowByte);
    const __m256i w1 = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + v + 16)), lowByte);
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(w0, w1), 0xD8);
    _mm256_store_si256(reinterpret_cast<__m256i*>(t.bytes + v), bytes);
    for (int e = 0; e < 2; ++e)
      windows[e].Take(v, static_cast<uint32_t>(~_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, fills[e]))));
  }
  return LayoutOf(ends, windows);
}

__attribute__((target("avx512f,avx512bw"))) Layout CopyTable(const WORD* table, ByteTable& t) {
  const BYTE ends[2] = {static_cast<BYTE>(table[0]), static_cast<BYTE>(table[kLevels16 - 1])};
  const __m512i fills[2] = {_mm512_set1_epi8(static_cast<char>(ends[0])), _mm512_set1_epi8(static_cast<char>(ends[1]))};
  Window windows[2];
  for (size_t v = 0; v < kLevels16; v += 64) {
    const __m256i low = _mm512_cvtepi16_epi8(_mm512_loadu_si512(table + v));
    const __m256i high = _mm512_cvtepi16_epi8(_mm512_loadu_si512(table + v + 32));
    const __m512i bytes = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
    _mm512_store_si512(t.bytes + v, bytes);
    for (int e = 0; e < 2; ++e) windows[e].Take(v, _mm512_cmpneq_epi8_mask(bytes, fills[e]));
  }
  return LayoutOf(ends, windows);
}

// The low bytes of 64 words in two registers, in order.
struct LowBytes {
  alignas(64) BYTE order[64] = {};
  constexpr LowBytes() {
    for (int k = 0; k < 64; ++k) order[k] = static_cast<BYTE>(2 * k);
  }
};
constexpr LowBytes kLowBytes;

// 64 pixels a step, looked up by byte permutes in the 256 entries from base;
// a pixel outside them takes the fill. Loads precede the store, as above.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void WindowWords(const BYTE* in, BYTE* out, size_t n,
                                                                       const ByteTable& t, const Layout& layout,
                                                                       bool highFirst) {
  const orv::ByteTable256 window = orv::LoadByteTable(t.bytes + layout.base);
  const __m512i swap = _mm512_set4_epi32(0x0E0F0C0D, 0x0A0B0809, 0x06070405, 0x02030001);
  const __m512i twelveBits = _mm512_set1_epi16(0x0FFF), base = _mm512_set1_epi16(static_cast<short>(layout.base));
  const __m512i entries = _mm512_set1_epi16(256), fill = _mm512_set1_epi8(static_cast<char>(layout.fill));
  const __m512i lowBytes = _mm512_load_si512(kLowBytes.order);
  for (size_t i = 0; i < n; i += 64) {
    const size_t left = n - i;
    const __mmask32 live0 = left >= 32 ? ~__mmask32{0} : (__mmask32{1} << left) - 1;
    const __mmask32 live1 = left >= 64 ? ~__mmask32{0} : left <= 32 ? 0 : (__mmask32{1} << (left - 32)) - 1;
    __m512i w0 = _mm512_maskz_loadu_epi16(live0, in + 2 * i), w1 = _mm512_maskz_loadu_epi16(live1, in + 2 * i + 64);
    if (highFirst) {
      w0 = _mm512_shuffle_epi8(w0, swap);
      w1 = _mm512_shuffle_epi8(w1, swap);
    }
    w0 = _mm512_sub_epi16(_mm512_and_si512(w0, twelveBits), base);
    w1 = _mm512_sub_epi16(_mm512_and_si512(w1, twelveBits), base);
    const __mmask64 inside =
        _mm512_kunpackd(_mm512_cmplt_epu16_mask(w1, entries), _mm512_cmplt_epu16_mask(w0, entries));
    const __m512i index = _mm512_permutex2var_epi8(w0, lowBytes, w1);
    const __m512i looked = orv::LookUp(window, index);
    const __mmask64 live = _mm512_kunpackd(live1, live0);
    _mm512_mask_storeu_epi8(out + i, live, _mm512_mask_blend_epi8(inside, fill, looked));
  }
}

// The window's lookups: up to 128 entries by the rows that hold them, more
// by the pairs of rows that hold them (of the 256 entries from base).
template <int Rows>
struct RowsLookUp {
  const orv::Avx2ByteTable& window;
  __attribute__((target("avx2"))) __m256i operator()(__m256i index) const { return orv::LookUp<Rows>(window, index); }
};
template <int Pairs>
struct PairsLookUp {
  const orv::Avx2WholeTable& window;
  __attribute__((target("avx2"))) __m256i operator()(__m256i index) const {
    return orv::LookUp<Pairs>(window, index);
  }
};

// 32 pixels a step as above, with the shuffles of the AVX2 table; the tail is
// scalar. Clamped: the window's rows hold one fill entry past its end, and a
// pixel outside the window is looked up there; otherwise it takes the fill.
template <bool Clamped, class WindowLookUp>
__attribute__((target("avx2"))) void WindowWordsAvx2(const BYTE* in, BYTE* out, size_t n, const ByteTable& t,
                                                    const Layout& layout, WindowLookUp lookUp, bool highFirst) {
  const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6,
                                        9, 8, 11, 10, 13, 12, 15, 14);
  const __m256i twelveBits = _mm256_set1_epi16(0x0FFF), zero = _mm256_setzero_si256();
  const __m256i base = _mm256_set1_epi16(static_cast<short>(layout.base));
  const __m256i end = _mm256_set1_epi16(static_cast<short>(layout.count));
  const __m256i last = _mm256_set1_epi16(static_cast<short>(layout.count ? layout.count - 1 : 0));
  const __m256i fill = _mm256_set1_epi8(static_cast<char>(layout.fill));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
    __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i + 32));
    if (highFirst) {
      w0 = _mm256_shuffle_epi8(w0, swap);
      w1 = _mm256_shuffle_epi8(w1, swap);
    }
    w0 = _mm256_sub_epi16(_mm256_and_si256(w0, twelveBits), base);
    w1 = _mm256_sub_epi16(_mm256_and_si256(w1, twelveBits), base);
    // Inside the window the word is its own low byte; below it the word
    // wraps to a large one. The lanes are put in order once, at the end.
    __m256i looked;
    if constexpr (Clamped) {
      looked = lookUp(_mm256_packus_epi16(_mm256_min_epu16(w0, end), _mm256_min_epu16(w1, end)));
    } else {
      const __m256i index = _mm256_packus_epi16(w0, w1);
      const __m256i outside = _mm256_packs_epi16(_mm256_subs_epu16(w0, last), _mm256_subs_epu16(w1, last));
      looked = _mm256_blendv_epi8(fill, lookUp(index), _mm256_cmpeq_epi8(outside, zero));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(looked, 0xD8));
  }
  ScalarWords(in + 2 * i, out + i, n - i, t.bytes, highFirst);
}
#pragma GCC diagnostic pop
#endif
}  // namespace

#if !defined(__x86_64__)
struct ByteTable {
  BYTE bytes[kLevels16];
};
struct Layout {};
#endif

struct PreparedTable::Form {
  WORD bits = 8;
  orv::VectorPath path = orv::VectorPath::Scalar;
  ByteTable t;  // the entries' low bytes (256 of them for 8 bits)
  Layout layout;
  orv::PreparedBytes bytes;  // 8 bits
#if defined(__x86_64__)
  // 16 bits by AVX2, when the window fits: its rows (in pairs for more than
  // 128 entries), and whether they end with a fill entry past it.
  orv::Avx2ByteTable window;
  orv::Avx2WholeTable pairs;
  int windowRows = 0;
  bool clamped = false;
#endif
};

PreparedTable::PreparedTable() : form_(std::make_unique<Form>()) {}
PreparedTable::~PreparedTable() = default;

void PreparedTable::Use(const WORD* table, WORD bitsPerPixel) { Use(table, bitsPerPixel, winsys::UsableVectorPath()); }

void PreparedTable::Use(const WORD* table, WORD bitsPerPixel, orv::VectorPath path) {
  const size_t levels = bitsPerPixel == 16 ? kLevels16 : kLevels8;
  if (bits_ == bitsPerPixel && form_->path == path && table_.size() == levels &&
      std::memcmp(table_.data(), table, levels * sizeof(WORD)) == 0)
    return;
  table_.assign(table, table + levels);
  bits_ = bitsPerPixel;
  Form& f = *form_;
  f.bits = bitsPerPixel == 16 ? 16 : 8;
  f.path = path;
#if defined(__x86_64__)
  if (f.bits == 16 && path == orv::VectorPath::Avx512Vbmi) {
    f.layout = CopyTable(table, f.t);
    return;
  }
  if (f.bits == 16 && path == orv::VectorPath::Avx2) {
    f.layout = CopyTableAvx2(table, f.t);
    if (!f.layout.fits) return;
    // The entry past the last that differs is the fill unless the window
    // takes all 256 entries (as one up to the table's end does). A table all
    // fill looks up its one entry, the fill.
    f.clamped = f.layout.count < 256;
    const size_t entries = f.clamped ? f.layout.count + 1 : std::max<size_t>(f.layout.count, 1);
    f.windowRows = static_cast<int>((entries + 15) / 16);
    // base + 256 is at most the table's end.
    if (f.windowRows > 8) f.pairs = orv::LoadAvx2WholeTable(f.t.bytes + f.layout.base);
    else f.window = orv::LoadAvx2ByteTable(f.t.bytes + f.layout.base, entries);
    return;
  }
#endif
  // The scalar path needs no layout.
  for (size_t v = 0; v < levels; ++v) f.t.bytes[v] = static_cast<BYTE>(table[v]);
  if (f.bits == 8) f.bytes = orv::PrepareBytes(f.t.bytes, path);
}

void TranslateRow(const BYTE* in, BYTE* out, size_t pixels, const PreparedTable& table, bool highByteFirst) {
  const PreparedTable::Form& f = table.Prepared();
  if (f.bits != 16) return orv::LookUpBytes(in, out, pixels, f.t.bytes, f.bytes);
#if defined(__x86_64__)
  const ByteTable& t = f.t;
  const Layout& layout = f.layout;
  if (f.path != orv::VectorPath::Scalar && !layout.fits) {
    if (highByteFirst) return EightWords<true>(in, out, pixels, t.bytes);
    return EightWords<false>(in, out, pixels, t.bytes);
  }
  if (f.path == orv::VectorPath::Avx512Vbmi) return WindowWords(in, out, pixels, t, layout, highByteFirst);
  if (f.path == orv::VectorPath::Avx2) {
    auto windowWords = [&](auto lookUp) {
      if (f.clamped) WindowWordsAvx2<true>(in, out, pixels, t, layout, lookUp, highByteFirst);
      else WindowWordsAvx2<false>(in, out, pixels, t, layout, lookUp, highByteFirst);
    };
    return orv::WithRows(f.windowRows, [&]<int Rows>() {
      if constexpr (Rows <= 8) windowWords(RowsLookUp<Rows>{f.window});
      else windowWords(PairsLookUp<(Rows + 1) / 2>{f.pairs});
    });
  }
#endif
  ScalarWords(in, out, pixels, f.t.bytes, highByteFirst);
}

void TranslateRow(const BYTE* in, BYTE* out, size_t pixels, WORD bitsPerPixel, const WORD* table, bool highByteFirst,
                  orv::VectorPath path) {
  PreparedTable prepared;
  prepared.Use(table, bitsPerPixel, path);
  TranslateRow(in, out, pixels, prepared, highByteFirst);
}

void TranslateRow(const BYTE* in, BYTE* out, size_t pixels, WORD bitsPerPixel, const WORD* table,
                  bool highByteFirst) {
  TranslateRow(in, out, pixels, bitsPerPixel, table, highByteFirst, winsys::UsableVectorPath());
}
}  // namespace tagged
