#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace orv {

// Numbers stored as text (setup and profile values): the whole text, blanks
// around it aside, must be the number. "12abc", "", "1e999" and "nan" are not
// numbers, so a damaged value is never taken for a different one. The "C"
// locale's form whatever the process locale is.
inline std::string_view TrimBlanks(std::string_view text) noexcept {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

template <typename T>
std::optional<T> ParseNumber(std::string_view text) noexcept {
  text = TrimBlanks(text);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

}  // namespace orv
