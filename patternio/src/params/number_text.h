#pragma once

// Numbers in and out of parameter texts, always in the "C" locale whatever
// locale the application has set.

#include <cstdint>
#include <string>

// The integer a text starts with: leading blanks and one sign allowed, reading
// stops at the first other character; 0 when there is none. Saturates to the
// 64-bit range.
int64_t ParseLeadingInteger(const char* text);

// The decimal floating-point number a text starts with (blanks, sign, digits,
// point, exponent); 0.0 when there is none. Too large gives an infinity.
double ParseLeadingDouble(const char* text);

std::string FormatUnsigned(uint64_t value);
// Three decimals, as "%.3lf" gives them in the "C" locale.
std::string FormatFixed3(double value);
