#include "params/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int64_t ParseLeadingInteger(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  bool saturated = false;
  for (; IsDigit(*p); ++p) {
    const int digit = *p - '0';
    if (!saturated && value > (kMax - digit) / 10) saturated = true;
    if (!saturated) value = value * 10 + digit;
  }
  if (saturated) return negative ? std::numeric_limits<int64_t>::min() : kMax;
  return negative ? -value : value;
}

double ParseLeadingDouble(const char* text) {
  if (!text) return 0.0;
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // The longest prefix of the form digits [. digits] [e [sign] digits].
  const char* start = p;
  const char* q = p;
  bool digits = false;
  while (IsDigit(*q)) ++q, digits = true;
  if (*q == '.') {
    ++q;
    while (IsDigit(*q)) ++q, digits = true;
  }
  if (!digits) return 0.0;
  bool negativeExponent = false;
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (*e == '+' || *e == '-') negativeExponent = *e++ == '-';
    if (IsDigit(*e)) {
      while (IsDigit(*e)) ++e;
      q = e;
    } else {
      negativeExponent = false;
    }
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(start, q, value, std::chars_format::general);
  (void)end;
  if (ec == std::errc::result_out_of_range)
    value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
  else if (ec != std::errc())
    value = 0.0;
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
