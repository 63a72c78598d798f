#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace orv {

// Bounded copy into a fixed char[N] field: always terminated, never past N bytes.
inline void CopyText(char* dst, size_t dstSize, std::string_view src) noexcept {
  if (dstSize == 0) return;
  size_t n = src.size() < dstSize - 1 ? src.size() : dstSize - 1;
  if (n) std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

template <size_t N>
inline void CopyText(char (&dst)[N], std::string_view src) noexcept {
  CopyText(dst, N, src);
}

// Length of a fixed field's text, bounded by the field.
inline size_t FieldLength(const char* field, size_t fieldSize) noexcept {
  const void* nul = std::memchr(field, '\0', fieldSize);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : fieldSize;
}

// ASCII case-insensitive comparison, as the system compares names upper-cased.
inline bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace orv
