#pragma once

// Numbers in and out of parameter texts, always in the "C" locale whatever
// locale the application has set.

#include <cstdint>
#include <optional>
#include <string>

// What a text starts with, read as a number. Leading blanks and one sign are
// allowed and reading stops at the first character that does not fit; a text
// with no number reads as 0. A number the result type cannot hold gives no
// value: the caller refuses the text rather than store a substitute.
std::optional<int64_t> ParseLeadingInteger(const char* text);
// Decimal only (digits, point, exponent): no hexadecimal, no "inf" or "nan".
// Beyond the double range, either way, gives no value.
std::optional<double> ParseLeadingDouble(const char* text);

std::string FormatUnsigned(uint64_t value);
// Three decimals, as "%.3lf" gives them in the "C" locale.
std::string FormatFixed3(double value);
