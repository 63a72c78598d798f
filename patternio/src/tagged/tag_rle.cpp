#include "tagged/tag_rle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "winsys/winsys.h"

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

// A packet longer than 16 units at unit at, written whole from pixel on: the
// pixel after it, or kStopped, writing nothing, where it would need more row
// or stream.
constexpr uint64_t kStopped = ~uint64_t{0};
template <typename Unit, Unit kTop, typename Source>
uint64_t PutLong(const Source& units, size_t n, Unit* out, uint64_t end, size_t at, uint64_t pixel) {
  const unsigned c = units(at);
  const uint64_t len = c % kTop;
  if (pixel + len > end || (c >= kTop && at + 1 + len > n)) return kStopped;
  if (c >= kTop) units.Copy(at + 1, static_cast<size_t>(len), out + pixel);
  else std::fill_n(out + pixel, len, units(at + 1));
  return pixel + len;
}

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
        pixel += len;
      } else if (const uint64_t after = PutLong<Unit, kTop>(units, n, out, end, at, pixel); after != kStopped) {
        pixel = after;
      } else {
        i = at;
        return;
      }
    }
    i = base + k;
  }
}

#if defined(__x86_64__)
// The short packet of control unit c whose units start at from, 16 pixels
// into to by one shuffle: the units in order for a literal, the first one 16
// times for a run. By c itself, which saves the walk a step a packet.
struct SpreadBytes {
  alignas(16) uint8_t order[256][16];
  constexpr SpreadBytes() : order{} {
    for (unsigned c = 128; c < 256; ++c)
      for (unsigned k = 0; k < 16; ++k) order[c][k] = static_cast<uint8_t>(k);
  }
};
constexpr SpreadBytes kSpreadBytes;
__attribute__((target("avx2"))) inline void PutShortAvx2(const BYTE* from, unsigned c, BYTE* to) {
  const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(kSpreadBytes.order[c]));
  const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(stored, order));
}

// Two short packets that one store holds, 16 pixels into to by one shuffle of
// the units after the first control unit, by their shape: the first packet's
// length, 32 where it is a literal, 64 where the second one is. A single short
// packet has a shape too, whatever follows it; the pixels past a shape's own
// are garbage that the next store writes over.
struct SpreadShapes {
  alignas(16) uint8_t order[128][16];
  constexpr SpreadShapes() : order{} {
    for (unsigned shape = 0; shape < 128; ++shape) {
      const unsigned len = shape % 32, step = shape & 32 ? len + 1 : 2;
      for (unsigned p = 0; p < 16; ++p) {
        const unsigned from = p < len ? (shape & 32 ? p : 0) : (shape & 64 ? step + p - len : step);
        order[shape][p] = static_cast<uint8_t>(from % 16);
      }
    }
  }
};
constexpr SpreadShapes kSpreadShapes;
__attribute__((target("avx2"))) inline void PutShapeAvx2(const BYTE* from, unsigned shape, BYTE* to) {
  const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(kSpreadShapes.order[shape]));
  const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(stored, order));
}

__attribute__((target("avx2"))) inline __m256i Load32(const uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
__attribute__((target("avx2"))) inline __m256i StepsOf(__m256i c) {
  return _mm256_blendv_epi8(_mm256_set1_epi8(2), _mm256_sub_epi8(c, _mm256_set1_epi8(127)), c);
}

// FillSteps for bytes, 32 a step.
__attribute__((target("avx2"))) void FillStepsAvx2(const BYTE* in, size_t count, uint8_t* steps) {
  for (size_t k = 0; k < count; k += 32)
    _mm256_store_si256(reinterpret_cast<__m256i*>(steps + k), StepsOf(Load32(in + k)));
}

// The walk's groups, a store each: for every unit of in below count as if a
// packet started there, the units to the next group, the group's pixels and
// its shape. A group is the two packets from there where both are short and
// one store holds them (16 pixels at most, from the 16 units after the first
// control unit), else the one packet where it is short; its step is then at
// most 17 units, and 0 where the packet is long. The steps of the units below
// count rounded up to 32 come with them; in holds count + 48 units.
__attribute__((target("avx2"))) void FillGroups(const BYTE* in, size_t count, uint8_t* steps, uint8_t* groups,
                                               uint8_t* pixels, uint8_t* shapes) {
  const __m256i lane = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8,
                                        9, 10, 11, 12, 13, 14, 15);
  const __m256i into = _mm256_set1_epi8(0x70), sixteen = _mm256_set1_epi8(16), seventeen = _mm256_set1_epi8(17);
  const __m256i lengths = _mm256_set1_epi8(0x7F), zero = _mm256_setzero_si256();
  for (size_t k = 0; k < count; k += 32) {
    // Each 16 units with the 16 behind them: shuffles stay inside their 16 units.
    const __m256i c0 = Load32(in + k), c1 = Load32(in + k + 16);
    const __m256i s0 = StepsOf(c0), s1 = StepsOf(c1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(steps + k), s0);
    // Where the next packet starts, as an index into those 16 units or the 16 behind; a
    // shuffle index with its top bit set gives 0. Two that fit span 16 units at most, so
    // their next lies below 32.
    const __m256i next = _mm256_add_epi8(lane, s0);
    const __m256i low = _mm256_adds_epu8(next, into), high = _mm256_adds_epu8(_mm256_sub_epi8(next, sixteen), into);
    const __m256i nextStep = _mm256_or_si256(_mm256_shuffle_epi8(s0, low), _mm256_shuffle_epi8(s1, high));
    const __m256i nextUnit = _mm256_or_si256(_mm256_shuffle_epi8(c0, low), _mm256_shuffle_epi8(c1, high));
    const __m256i first = _mm256_and_si256(c0, lengths), second = _mm256_and_si256(nextUnit, lengths);
    const __m256i literalFirst = _mm256_cmpgt_epi8(zero, c0), literalSecond = _mm256_cmpgt_epi8(zero, nextUnit);
    const __m256i shortFirst = _mm256_cmpgt_epi8(seventeen, first);
    // Where both lengths are at most 16, both sums stay below 34: the signed compare holds.
    const __m256i both = _mm256_add_epi8(first, second);
    const __m256i span = _mm256_add_epi8(s0, _mm256_blendv_epi8(_mm256_set1_epi8(1), second, literalSecond));
    const __m256i fits = _mm256_and_si256(_mm256_and_si256(shortFirst, _mm256_cmpgt_epi8(seventeen, second)),
                                          _mm256_cmpgt_epi8(seventeen, _mm256_max_epu8(both, span)));
    const __m256i kinds = _mm256_or_si256(_mm256_and_si256(literalFirst, _mm256_set1_epi8(32)),
                                          _mm256_and_si256(literalSecond, _mm256_set1_epi8(64)));
    const __m256i group = _mm256_and_si256(shortFirst, _mm256_blendv_epi8(s0, _mm256_add_epi8(s0, nextStep), fits));
    _mm256_store_si256(reinterpret_cast<__m256i*>(groups + k), group);
    _mm256_store_si256(reinterpret_cast<__m256i*>(pixels + k), _mm256_blendv_epi8(first, both, fits));
    _mm256_store_si256(reinterpret_cast<__m256i*>(shapes + k), _mm256_or_si256(first, kinds));
  }
}

// For every unit below count, the units to the group after the next, or 0
// where either group is 0; groups holds count + 64 entries. The walk then
// takes two groups a load, which halves the chain of loads it waits on.
__attribute__((target("avx2"))) void FillGroupPairs(const uint8_t* groups, size_t count, uint8_t* pairs) {
  const __m256i lane = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8,
                                        9, 10, 11, 12, 13, 14, 15);
  const __m256i into = _mm256_set1_epi8(0x70), sixteen = _mm256_set1_epi8(16), thirtyTwo = _mm256_set1_epi8(32);
  for (size_t k = 0; k < count; k += 32) {
    // A group's step is at most 17: the next group lies in these 16 entries or the 32 behind.
    const __m256i g0 = Load32(groups + k), g1 = Load32(groups + k + 16), g2 = Load32(groups + k + 32);
    const __m256i next = _mm256_add_epi8(lane, g0);
    const __m256i i0 = _mm256_adds_epu8(next, into), i1 = _mm256_adds_epu8(_mm256_sub_epi8(next, sixteen), into),
                  i2 = _mm256_adds_epu8(_mm256_sub_epi8(next, thirtyTwo), into);
    const __m256i nextGroup = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(g0, i0), _mm256_shuffle_epi8(g1, i1)),
                                              _mm256_shuffle_epi8(g2, i2));
    // Where the group is 0, next is the unit itself and its group 0.
    const __m256i none = _mm256_cmpeq_epi8(nextGroup, _mm256_setzero_si256());
    _mm256_store_si256(reinterpret_cast<__m256i*>(pairs + k), _mm256_andnot_si256(none, _mm256_add_epi8(g0, nextGroup)));
  }
}

// One packet at unit at, short or long, with 16 units after it inside the
// stream: the pixel after it, or kStopped where it would need more row or
// stream. A long one 32 pixels a store where the row has room for the last
// store and a literal's units for the last load, else as it stands. Out of
// line: the walk takes groups where packets are short.
__attribute__((target("avx2"), noinline)) uint64_t PutPacketAvx2(const BYTE* in, size_t n, BYTE* out, uint64_t end,
                                                                size_t at, uint64_t pixel) {
  const unsigned c = in[at], len = c & 127;
  if (len <= 16) {
    PutShortAvx2(in + at + 1, c, out + pixel);
    return pixel + len;
  }
  const unsigned whole = (len + 31) / 32 * 32;
  if (pixel + whole > end || (c >= 128 && at + 1 + whole > n))
    return PutLong<BYTE, 128>(Plain<BYTE>{in}, n, out, end, at, pixel);
  if (c >= 128) {
    for (unsigned k = 0; k < len; k += 32)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + pixel + k), Load32(in + at + 1 + k));
  } else {
    const __m256i run = _mm256_set1_epi8(static_cast<char>(in[at + 1]));
    for (unsigned k = 0; k < len; k += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + pixel + k), run);
  }
  return pixel + len;
}

// DecodeShortPackets for bytes by shuffles, a store a group and two groups a
// step while 32 pixels are left.
__attribute__((target("avx2"))) void DecodeShortPacketsAvx2(const BYTE* in, size_t n, BYTE* out, uint64_t end,
                                                           size_t& i, uint64_t& pixel) {
  constexpr size_t kBlock = 2048;
  // Groups past the grouped units are 0: in the stream's last block the walk
  // takes those one by one, up to a long packet's step past the block.
  alignas(32) uint8_t steps[kBlock + 32], groups[kBlock + 160], pixels[kBlock + 32], shapes[kBlock + 32],
      pairs[kBlock + 160];
  // Locals: a store into the row could otherwise alias them.
  size_t from = i;
  uint64_t to = pixel;
  bool stopped = false;
  while (!stopped && from + 17 <= n && to + 16 <= end) {
    const size_t base = from, count = std::min(kBlock, n - 16 - base);
    const size_t grouped = count > 48 ? count - 48 : 0, paired = count > 96 ? count - 96 : 0;
    FillGroups(in + base, grouped, steps, groups, pixels, shapes);
    // The other steps 32 units a load while they lie inside the stream, then 16.
    const size_t done = (grouped + 31) / 32 * 32, rest = count - done;
    const size_t wide = rest >= 16 ? (rest - 16) / 32 * 32 + 32 : 0;
    FillStepsAvx2(in + base + done, wide, steps + done);
    FillSteps(Plain<BYTE>{in}, base + done + wide, rest > wide ? rest - wide : 0, steps + done + wide);
    std::fill(groups + grouped, groups + count + 160 - 32, uint8_t{0});
    FillGroupPairs(groups, paired, pairs);
    std::fill(pairs + paired, pairs + count + 160 - 32, uint8_t{0});
    size_t k = 0;
    bool refill = false;
    while (to + 32 <= end) {
      if (const unsigned pair = pairs[k]; pair != 0) {
        const size_t second = k + groups[k];
        PutShapeAvx2(in + base + k + 1, shapes[k], out + to);
        to += pixels[k];
        PutShapeAvx2(in + base + second + 1, shapes[second], out + to);
        to += pixels[second];
        k += pair;
        continue;
      }
      if (const unsigned group = groups[k]; group != 0) {
        PutShapeAvx2(in + base + k + 1, shapes[k], out + to);
        to += pixels[k];
        k += group;
        continue;
      }
      // Where the stream goes on past the block, the next block groups the rest.
      if ((refill = k >= grouped && count == kBlock)) break;
      if (k >= count) break;
      const uint64_t after = PutPacketAvx2(in, n, out, end, base + k, to);
      if ((stopped = after == kStopped)) break;
      to = after;
      k += steps[k];
    }
    while (!refill && !stopped && k < count && to + 16 <= end) {
      const uint64_t after = PutPacketAvx2(in, n, out, end, base + k, to);
      if ((stopped = after == kStopped)) break;
      to = after;
      k += steps[k];
    }
    from = base + k;
  }
  i = from;
  pixel = to;
}

// The short packet of control unit c whose stored words start at from, 16
// words into to by one permute and one shuffle that swaps each word's bytes:
// the permute keeps a literal's words and spreads a run's first word.
struct SpreadWords {
  alignas(32) uint32_t take[2][8];
  alignas(32) uint8_t order[2][32];
  constexpr SpreadWords() : take{}, order{} {
    for (unsigned k = 0; k < 8; ++k) take[1][k] = k;
    for (unsigned k = 0; k < 32; ++k) {
      order[0][k] = static_cast<uint8_t>(1 - k % 2);
      order[1][k] = static_cast<uint8_t>((k ^ 1) % 16);
    }
  }
};
constexpr SpreadWords kSpreadWords;
__attribute__((target("avx2"))) inline void PutShortWordsAvx2(const BYTE* from, unsigned c, WORD* to) {
  const unsigned literal = c >> 15;
  const __m256i stored = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  const __m256i taken =
      _mm256_permutevar8x32_epi32(stored, _mm256_load_si256(reinterpret_cast<const __m256i*>(kSpreadWords.take[literal])));
  const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSpreadWords.order[literal]));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_shuffle_epi8(taken, order));
}

// FillSteps for words stored high byte first, 16 a step; from + count + 16
// units lie inside the stream.
__attribute__((target("avx2"))) void FillWordStepsAvx2(const BYTE* in, size_t count, uint16_t* steps) {
  const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6,
                                        9, 8, 11, 10, 13, 12, 15, 14);
  const __m256i two = _mm256_set1_epi16(2), below = _mm256_set1_epi16(32767);
  for (size_t k = 0; k < count; k += 16) {
    const __m256i c = _mm256_shuffle_epi8(Load32(in + 2 * k), swap);
    const __m256i literal = _mm256_srai_epi16(c, 15);
    _mm256_store_si256(reinterpret_cast<__m256i*>(steps + k), _mm256_blendv_epi8(two, _mm256_sub_epi16(c, below), literal));
  }
}

// DecodeShortPackets for words stored high byte first, by shuffles.
__attribute__((target("avx2"))) void DecodeShortWordsAvx2(const BYTE* in, size_t n, WORD* out, uint64_t end,
                                                         size_t& i, uint64_t& pixel) {
  const HighFirst units{in};
  constexpr size_t kBlock = 2048;
  alignas(32) uint16_t steps[kBlock + 16];
  size_t from = i;
  uint64_t to = pixel;
  bool stopped = false;
  while (!stopped && from + 17 <= n && to + 16 <= end) {
    const size_t base = from, count = std::min(kBlock, n - 16 - base);
    FillWordStepsAvx2(in + 2 * base, count, steps);
    size_t k = 0;
    for (; k < count && to + 16 <= end; k += steps[k]) {
      const size_t at = base + k;
      uint16_t stored;
      std::memcpy(&stored, in + 2 * at, 2);
      const unsigned c = static_cast<WORD>(stored << 8 | stored >> 8);
      if ((c & 32767) <= 16) {
        PutShortWordsAvx2(in + 2 * at + 2, c, out + to);
        to += c & 32767;
      } else if (const uint64_t after = PutLong<WORD, 32768>(units, n, out, end, at, to); after != kStopped) {
        to = after;
      } else {
        stopped = true;
        break;
      }
    }
    from = base + k;
  }
  i = from;
  pixel = to;
}
#endif

// Packet by packet, each written whole: a row costs one step per packet, not
// per pixel. Returns the pixels from start on that the stream covers; with
// kClearRest (start 0) the rest of the count is cleared, which lets short
// packets be written 16 units at a time.
template <typename Unit, Unit kTop, typename Source>
void DecodeShortPackets(const Source& units, size_t n, Unit* out, uint64_t end, size_t& i, uint64_t& pixel,
                        orv::VectorPath path) {
#if defined(__x86_64__)
  if constexpr (std::is_same_v<Source, Plain<BYTE>>) {
    if (path >= orv::VectorPath::Avx2) return DecodeShortPacketsAvx2(units.in, n, out, end, i, pixel);
  }
  if constexpr (std::is_same_v<Source, HighFirst>) {
    if (path >= orv::VectorPath::Avx2) return DecodeShortWordsAvx2(units.in, n, out, end, i, pixel);
  }
#endif
  (void)path;
  DecodeShortPackets<Unit, kTop>(units, n, out, end, i, pixel);
}

template <typename Unit, Unit kTop, bool kClearRest, typename Source>
uint64_t Decode(Source units, size_t n, DWORD start, Unit* out, DWORD count,
                orv::VectorPath path = orv::VectorPath::Scalar) {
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
  if constexpr (kClearRest && kHasPut16<Source>) DecodeShortPackets<Unit, kTop>(units, n, out, end, i, pixel, path);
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
int DecodeRow(const void* in, Source units, size_t n, Unit* target, DWORD count, orv::VectorPath path) {
  if (!in || !target) return kDecodeMissing;
  const uint64_t covered = Decode<Unit, kTop, true>(units, n, 0, target, count, path);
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
  return DecodeRowBytes(in, n, target, count, winsys::UsableVectorPath());
}
int DecodeRowBytes(const BYTE* in, size_t n, BYTE* target, DWORD count, orv::VectorPath path) {
  return DecodeRow<BYTE, 128>(in, Plain<BYTE>{in}, n, target, count, path);
}
int DecodeRowStoredWords(const BYTE* in, size_t n, WORD* target, DWORD count) {
  return DecodeRowStoredWords(in, n, target, count, winsys::UsableVectorPath());
}
int DecodeRowStoredWords(const BYTE* in, size_t n, WORD* target, DWORD count, orv::VectorPath path) {
  return DecodeRow<WORD, 32768>(in, HighFirst{in}, n, target, count, path);
}
}  // namespace tagged
