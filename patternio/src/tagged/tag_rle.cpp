#include "tagged/tag_rle.h"

#include <algorithm>
#include <cstdint>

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

// Packet by packet, each written whole: a row costs one step per packet, not per pixel.
template <typename Unit, Unit kTop, typename Source>
int Decode(const void* in, Source units, size_t n, DWORD start, Unit* target, DWORD offset, DWORD count) {
  if (!in || !target) return kDecodeMissing;
  Unit* out = target + offset;
  if (n == 0 || count == 0) return 0;
  if (units(0) == 0) {
    if (n > 1) std::fill_n(out, count, units(1));
    return 0;
  }
  if (units(0) == kTop) {
    if (n > 1 + size_t{start}) units.Copy(1 + start, std::min<size_t>(count, n - 1 - start), out);
    return 0;
  }
  const uint64_t end = uint64_t{start} + count;
  uint64_t pixel = 0;  // first pixel the packet covers
  size_t i = 0;
  while (pixel < end && i < n) {
    const Unit c = units(i);
    const bool run = c < kTop;
    const uint64_t len = run ? c : c - kTop;
    const uint64_t from = std::max<uint64_t>(pixel, start), to = std::min(pixel + len, end);
    if (from < to) {
      Unit* at = out + (from - start);
      if (run) {
        if (i + 1 >= n) return 0;
        std::fill_n(at, to - from, units(i + 1));
      } else {
        // A literal cut by the end of the row gives what it holds.
        const uint64_t first = i + 1 + (from - pixel);
        if (first >= n) return 0;
        const uint64_t take = std::min<uint64_t>(to - from, n - first);
        units.Copy(static_cast<size_t>(first), static_cast<size_t>(take), at);
        if (take < to - from) return 0;
      }
    }
    pixel += len;
    i += run ? 2 : 1 + static_cast<size_t>(len);
  }
  return 0;
}
}  // namespace

int DecodeBytes(const BYTE* in, size_t n, DWORD start, BYTE* target, DWORD offset, DWORD count) {
  return Decode<BYTE, 128>(in, Plain<BYTE>{in}, n, start, target, offset, count);
}
int DecodeWords(const WORD* in, size_t n, DWORD start, WORD* target, DWORD offset, DWORD count) {
  return Decode<WORD, 32768>(in, Plain<WORD>{in}, n, start, target, offset, count);
}
int DecodeStoredWords(const BYTE* in, size_t n, DWORD start, WORD* target, DWORD offset, DWORD count) {
  return Decode<WORD, 32768>(in, HighFirst{in}, n, start, target, offset, count);
}
}  // namespace tagged
