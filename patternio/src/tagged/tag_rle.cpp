#include "tagged/tag_rle.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tagged {
namespace {
// The units of an encoded row as they lie in memory.
template <typename Unit>
struct Plain {
  const Unit* in;
  Unit operator()(size_t i) const { return in[i]; }
  void Copy(size_t from, size_t n, Unit* out) const { std::copy_n(in + from, n, out); }
};
struct HighFirst {
  const BYTE* in;
  WORD operator()(size_t i) const { return static_cast<WORD>(in[2 * i] << 8 | in[2 * i + 1]); }
  void Copy(size_t from, size_t n, WORD* out) const {
    for (size_t k = 0; k < n; ++k) out[k] = (*this)(from + k);
  }
};

#if defined(__SSE2__)
// 16 units into out: for a literal those from unit from on, for a run unit
// from 16 times. Both are made and one is kept: the kind of packet changes
// at random in a picture with noise, and a choice would be a branch.
inline void Put16(const Plain<BYTE>& units, size_t from, unsigned literal, BYTE* out) {
  const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.in + from));
  const __m128i pairs = _mm_unpacklo_epi8(stored, stored);
  const __m128i one = _mm_shuffle_epi32(_mm_shufflelo_epi16(pairs, 0), 0);
  const __m128i keep = _mm_set1_epi8(static_cast<char>(0u - literal));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_and_si128(keep, stored), _mm_andnot_si128(keep, one)));
}
inline void Put16(const HighFirst& units, size_t from, unsigned literal, WORD* out) {
  const __m128i keep = _mm_set1_epi16(static_cast<short>(0u - literal));
  __m128i one = _mm_setzero_si128();
  for (size_t half = 0; half < 2; ++half) {
    const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.in + 2 * from + 16 * half));
    const __m128i swapped = _mm_or_si128(_mm_slli_epi16(stored, 8), _mm_srli_epi16(stored, 8));
    if (half == 0) one = _mm_unpacklo_epi64(_mm_shufflelo_epi16(swapped, 0), _mm_shufflelo_epi16(swapped, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * half),
                     _mm_or_si128(_mm_and_si128(keep, swapped), _mm_andnot_si128(keep, one)));
  }
}

// The units from unit first on to the next packet, for every unit as if a
// packet started there, 16 bytes of units a step; from + count + 16 units lie
// inside the stream. Walking a row then waits on one load a packet, not on the
// unit, its kind and its length.
inline void FillSteps(const Plain<BYTE>& units, size_t from, size_t count, uint8_t* steps) {
  const __m128i two = _mm_set1_epi8(2), below = _mm_set1_epi8(127);
  for (size_t k = 0; k < count; k += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.in + from + k));
    const __m128i literal = _mm_cmplt_epi8(c, _mm_setzero_si128());
    const __m128i step = _mm_or_si128(_mm_and_si128(literal, _mm_sub_epi8(c, below)), _mm_andnot_si128(literal, two));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(steps + k), step);
  }
}
inline void FillSteps(const HighFirst& units, size_t from, size_t count, uint16_t* steps) {
  const __m128i two = _mm_set1_epi16(2), below = _mm_set1_epi16(32767);
  for (size_t k = 0; k < count; k += 8) {
    const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.in + 2 * (from + k)));
    const __m128i c = _mm_or_si128(_mm_slli_epi16(stored, 8), _mm_srli_epi16(stored, 8));
    const __m128i literal = _mm_srai_epi16(c, 15);
    const __m128i step = _mm_or_si128(_mm_and_si128(literal, _mm_sub_epi16(c, below)), _mm_andnot_si128(literal, two));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(steps + k), step);
  }
}
template <typename Source>
constexpr bool kHasPut16 = !std::is_same_v<Source, Plain<WORD>>;
#else
template <typename Source>
constexpr bool kHasPut16 = false;
#endif

// Packet by packet from unit i and pixel on (start 0), 16 units a store while
// 16 more are there to read and to write: the units a short packet writes
// past its end are garbage until the next packet writes over them. Stops at
// the first packet that would need more; the caller clears what lies past
// the last packet.
template <typename Unit, Unit kTop, typename Source>
void DecodeShortPackets(const Source& units, size_t n, Unit* out, uint64_t end, size_t& i, uint64_t& pixel) {
  using Step = std::conditional_t<sizeof(Unit) == 1, uint8_t, uint16_t>;
  constexpr size_t kBlock = 512;
  alignas(16) Step steps[kBlock + 16];
  while (i + 17 <= n && pixel + 16 <= end) {
    // The steps of the packets that have 16 units behind them.
    const size_t base = i, count = std::min(kBlock, n - 16 - base);
    FillSteps(units, base, count, steps);
    size_t k = 0;
    for (; k < count && pixel + 16 <= end; k += steps[k]) {
      const size_t at = base + k;
      const unsigned c = units(at);
      // 1 for a literal; arithmetic, not a condition, so that no branch is made of it.
      const unsigned literal = c / kTop;
      const uint64_t len = c % kTop;
      if (len <= 16) {
        Put16(units, at + 1, literal, out + pixel);
      } else if (pixel + len > end || (literal && at + 1 + len > n)) {
        i = at;
        return;
      } else if (literal) {
        units.Copy(at + 1, static_cast<size_t>(len), out + pixel);
      } else {
        std::fill_n(out + pixel, len, units(at + 1));
      }
      pixel += len;
    }
    i = base + k;
  }
}

// Packet by packet, each written whole: a row costs one step per packet, not
// per pixel. Returns the pixels from start on that the stream covers; with
// kClearRest (start 0) the rest of the count is cleared, which lets short
// packets be written 16 units at a time.
template <typename Unit, Unit kTop, bool kClearRest, typename Source>
uint64_t Decode(Source units, size_t n, DWORD start, Unit* out, DWORD count) {
  if (n == 0 || count == 0) return 0;
  if (units(0) == 0) {
    if (n < 2) return 0;
    std::fill_n(out, count, units(1));
    return count;
  }
  if (units(0) == kTop) {
    if (n <= 1 + size_t{start}) return 0;
    const size_t take = std::min<size_t>(count, n - 1 - start);
    units.Copy(1 + start, take, out);
    return take;
  }
  const uint64_t end = uint64_t{start} + count;
  uint64_t pixel = 0;  // first pixel the packet covers
  size_t i = 0;
  if constexpr (kClearRest && kHasPut16<Source>) DecodeShortPackets<Unit, kTop>(units, n, out, end, i, pixel);
  while (pixel < end && i < n) {
    const Unit c = units(i);
    const bool run = c < kTop;
    const uint64_t len = run ? c : c - kTop;
    const uint64_t from = std::max<uint64_t>(pixel, start), to = std::min(pixel + len, end);
    if (from < to) {
      Unit* at = out + (from - start);
      if (run) {
        if (i + 1 >= n) return from - start;
        std::fill_n(at, to - from, units(i + 1));
      } else {
        // A literal cut by the end of the row gives what it holds.
        const uint64_t first = i + 1 + (from - pixel);
        if (first >= n) return from - start;
        const uint64_t take = std::min<uint64_t>(to - from, n - first);
        units.Copy(static_cast<size_t>(first), static_cast<size_t>(take), at);
        if (take < to - from) return from - start + take;
      }
    }
    pixel += len;
    i += run ? 2 : 1 + static_cast<size_t>(len);
  }
  return std::min(pixel, end) > start ? std::min(pixel, end) - start : 0;
}

template <typename Unit, Unit kTop, typename Source>
int DecodeInto(const void* in, Source units, size_t n, DWORD start, Unit* target, DWORD offset, DWORD count) {
  if (!in || !target) return kDecodeMissing;
  Decode<Unit, kTop, false>(units, n, start, target + offset, count);
  return 0;
}

template <typename Unit, Unit kTop, typename Source>
int DecodeRow(const void* in, Source units, size_t n, Unit* target, DWORD count) {
  if (!in || !target) return kDecodeMissing;
  const uint64_t covered = Decode<Unit, kTop, true>(units, n, 0, target, count);
  std::fill(target + covered, target + count, Unit{0});
  return 0;
}
}  // namespace

int DecodeBytes(const BYTE* in, size_t n, DWORD start, BYTE* target, DWORD offset, DWORD count) {
  return DecodeInto<BYTE, 128>(in, Plain<BYTE>{in}, n, start, target, offset, count);
}
int DecodeWords(const WORD* in, size_t n, DWORD start, WORD* target, DWORD offset, DWORD count) {
  return DecodeInto<WORD, 32768>(in, Plain<WORD>{in}, n, start, target, offset, count);
}
int DecodeStoredWords(const BYTE* in, size_t n, DWORD start, WORD* target, DWORD offset, DWORD count) {
  return DecodeInto<WORD, 32768>(in, HighFirst{in}, n, start, target, offset, count);
}
int DecodeRowBytes(const BYTE* in, size_t n, BYTE* target, DWORD count) {
  return DecodeRow<BYTE, 128>(in, Plain<BYTE>{in}, n, target, count);
}
int DecodeRowStoredWords(const BYTE* in, size_t n, WORD* target, DWORD count) {
  return DecodeRow<WORD, 32768>(in, HighFirst{in}, n, target, count);
}
}  // namespace tagged
