#include "params/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Past blanks and one sign; tells whether the sign was a minus.
const char* SkipBlanksAndSign(const char* p, bool& negative) {
  while (IsBlank(*p)) ++p;
  negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  return p;
}

}  // namespace

std::optional<int64_t> ParseLeadingInteger(const char* text) {
  if (!text) return 0;
  bool negative = false;
  const char* p = SkipBlanksAndSign(text, negative);
  const char* end = p;
  while (IsDigit(*end)) ++end;
  if (end == p) return 0;
  // Read as unsigned so that the most negative value fits too.
  uint64_t magnitude = 0;
  if (std::from_chars(p, end, magnitude).ec != std::errc()) return std::nullopt;
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  if (!negative) return static_cast<int64_t>(magnitude);
  return magnitude == kMax + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
}

std::optional<double> ParseLeadingDouble(const char* text) {
  if (!text) return 0.0;
  bool negative = false;
  const char* p = SkipBlanksAndSign(text, negative);
  // from_chars takes the longest decimal prefix itself, but also "inf" and
  // "nan", which are no numbers here.
  if (!IsDigit(*p) && !(*p == '.' && IsDigit(p[1]))) return 0.0;
  const char* end = p + std::strlen(p);
  double value = 0.0;
  const auto [stop, ec] = std::from_chars(p, end, value, std::chars_format::general);
  (void)stop;
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::string FormatUnsigned(uint64_t value) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

std::string FormatFixed3(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[400];  // the largest double has 309 digits before the point
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  if (ec != std::errc()) return "0.000";
  return std::string(buffer, end);
}
