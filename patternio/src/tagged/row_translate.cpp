#include "tagged/row_translate.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "orv/byte_table.h"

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
// 64 lookups a step.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void VbmiBytes(const BYTE* in, BYTE* out, size_t n,
                                                                     const BYTE* bytes) {
  const orv::ByteTable256 table = orv::LoadByteTable(bytes);
  for (size_t i = 0; i < n; i += 64) {
    const __mmask64 live = n - i >= 64 ? ~__mmask64{0} : (__mmask64{1} << (n - i)) - 1;
    _mm512_mask_storeu_epi8(out + i, live, orv::LookUp(table, _mm512_maskz_loadu_epi8(live, in + i)));
  }
}

// GCC 12 takes the undefined upper lanes inside the widening intrinsics for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
// A byte copy of the 4096 entries, padded for the gathers' dword reads.
struct ByteTable {
  alignas(64) BYTE bytes[kLevels16 + 64];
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
  size_t base = 0;
  bool fits = false;  // every entry outside base .. base + 255 is fill
};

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
  _mm512_store_si512(t.bytes + kLevels16, _mm512_setzero_si512());
  const int e = windows[1].Span() < windows[0].Span() ? 1 : 0;
  Layout layout;
  layout.fill = ends[e];
  layout.fits = windows[e].Span() <= 256;
  layout.base = std::min(windows[e].Span() ? windows[e].first : 0, kLevels16 - 256);
  return layout;
}

// 16 gathers of a dword at each pixel's byte of the byte table; its low byte
// is the result. All 32 words are loaded before any of their bytes is stored,
// which keeps an in-place row whole.
__attribute__((target("avx512f,avx512bw"))) void GatherWords(const BYTE* in, BYTE* out, size_t n,
                                                            const ByteTable& t, bool highFirst) {
  const __m512i swap = _mm512_set4_epi32(0x0E0F0C0D, 0x0A0B0809, 0x06070405, 0x02030001);
  const __m512i twelveBits = _mm512_set1_epi16(0x0FFF);
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m512i words = _mm512_loadu_si512(in + 2 * i);
    if (highFirst) words = _mm512_shuffle_epi8(words, swap);
    words = _mm512_and_si512(words, twelveBits);
    const __m512i first = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(words));
    const __m512i second = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(words, 1));
    const __m512i a = _mm512_i32gather_epi32(first, t.bytes, 1);
    const __m512i b = _mm512_i32gather_epi32(second, t.bytes, 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm512_cvtepi32_epi8(a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), _mm512_cvtepi32_epi8(b));
  }
  ScalarWords(in + 2 * i, out + i, n - i, t.bytes, highFirst);
}

// 64 pixels a step, looked up by byte permutes in the 256 entries from base;
// a pixel outside them takes the fill. Loads precede the store, as above.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void WindowWords(const BYTE* in, BYTE* out, size_t n,
                                                                       const ByteTable& t, const Layout& layout,
                                                                       bool highFirst) {
  const orv::ByteTable256 window = orv::LoadByteTable(t.bytes + layout.base);
  const __m512i swap = _mm512_set4_epi32(0x0E0F0C0D, 0x0A0B0809, 0x06070405, 0x02030001);
  const __m512i twelveBits = _mm512_set1_epi16(0x0FFF), base = _mm512_set1_epi16(static_cast<short>(layout.base));
  const __m512i entries = _mm512_set1_epi16(256), fill = _mm512_set1_epi8(static_cast<char>(layout.fill));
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
    const __m512i index =
        _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi16_epi8(w0)), _mm512_cvtepi16_epi8(w1), 1);
    const __m512i looked = orv::LookUp(window, index);
    const __mmask64 live = _mm512_kunpackd(live1, live0);
    _mm512_mask_storeu_epi8(out + i, live, _mm512_mask_blend_epi8(inside, fill, looked));
  }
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
  const bool bytesFast = orv::CanLookUpByteTables();
  if (bitsPerPixel == 16 && fast && wordsFast) {
    ByteTable t;
    const Layout layout = CopyTable(table, t);
    if (layout.fits && bytesFast) return WindowWords(in, out, pixels, t, layout, highByteFirst);
    return GatherWords(in, out, pixels, t, highByteFirst);
  }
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
