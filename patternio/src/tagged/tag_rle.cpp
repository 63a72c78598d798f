#include "tagged/tag_rle.h"

#include <algorithm>

namespace tagged {
namespace {
template <typename Unit, Unit kTop>
int Decode(const Unit* in, size_t n, DWORD start, Unit* target, DWORD offset, DWORD count) {
  if (!in || !target) return kDecodeMissing;
  Unit* out = target + offset;
  if (n == 0 || count == 0) return 0;
  if (in[0] == 0) {
    if (n > 1) std::fill_n(out, count, in[1]);
    return 0;
  }
  if (in[0] == kTop) {
    if (n > 1 + size_t{start}) std::copy_n(in + 1 + start, std::min<size_t>(count, n - 1 - start), out);
    return 0;
  }
  const uint64_t end = uint64_t{start} + count;
  uint64_t pixel = 0;  // first pixel the packet covers
  size_t i = 0;
  while (pixel < end && i < n) {
    const Unit c = in[i];
    const bool run = c < kTop;
    const uint64_t len = run ? c : c - kTop;
    const size_t units = run ? 2 : 1 + static_cast<size_t>(len);
    const uint64_t from = std::max<uint64_t>(pixel, start), to = std::min(pixel + len, end);
    for (uint64_t p = from; p < to; ++p) {
      const size_t src = run ? i + 1 : i + 1 + static_cast<size_t>(p - pixel);
      if (src >= n) return 0;
      out[p - start] = in[src];
    }
    pixel += len;
    i += units;
  }
  return 0;
}
}  // namespace

int DecodeBytes(const BYTE* in, size_t n, DWORD start, BYTE* target, DWORD offset, DWORD count) {
  return Decode<BYTE, 128>(in, n, start, target, offset, count);
}
int DecodeWords(const WORD* in, size_t n, DWORD start, WORD* target, DWORD offset, DWORD count) {
  return Decode<WORD, 32768>(in, n, start, target, offset, count);
}
}  // namespace tagged
