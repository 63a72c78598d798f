#pragma once

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace orv {

// The one double-to-integer conversion: truncates toward zero, saturates to the
// target's range, and gives 0 for NaN, so no narrowing is ever undefined.
template <typename T>
constexpr T ToInt(double value) noexcept {
  static_assert(std::is_integral_v<T>);
  if (std::isnan(value)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  // max()+1 is exact as a double for every integer width; below it truncation fits.
  constexpr double hiExclusive = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
  if (value <= lo) return std::numeric_limits<T>::min();
  if (value >= hiExclusive) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

// Integer to a narrower integer, saturated.
template <typename T, typename U>
constexpr T Saturate(U value) noexcept {
  static_assert(std::is_integral_v<T> && std::is_integral_v<U>);
  if (std::cmp_less(value, std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (std::cmp_greater(value, std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

}  // namespace orv
