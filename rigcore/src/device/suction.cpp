#include "device/suction.h"

#include <algorithm>
#include <cctype>

namespace rigcore {

bool ThreeDigits(const char* answer, int* number) {
  if (!answer || !number) return false;
  for (int i = 0; i < 3; ++i)
    if (!std::isdigit(static_cast<unsigned char>(answer[i]))) return false;
  *number = 100 * (answer[0] - '0') + 10 * (answer[1] - '0') + (answer[2] - '0');
  return true;
}

bool SuctionToDisplay(const SuctionReading& reading, SuctionDisplay* display) {
  const int m = reading.measured, u = reading.upper, l = reading.lower;
  auto inRange = [](int v) { return v >= 0 && v <= 999; };
  if (!display || !inRange(m) || !inRange(u) || !inRange(l)) return false;
  // Integer steps throughout; with values of 0 to 999 no branch reached can
  // divide by zero (each divisor is positive wherever its branch applies).
  const int g = (u - l) / 5;
  const int t = u >= 255 ? 255 : u > 10 ? u : 10;
  int p = 0;
  WORD level = 0;
  if (m < l) {
    level = 2;
    p = 10 * m / l;
  } else if (m < l + g) {
    level = 1;
    p = 10 + (m - l) * 10 / g;
  } else if (m < u - g) {
    level = 0;
    p = 20 + (m - l - g) * 80 / (u - 2 * g);
  } else if (m < u) {
    level = 1;
    p = 80 + (m - u + g) * 10 / g;
  } else {
    level = 2;
    p = 90 + (m - u) * 10 / t;
  }
  // Readings far beyond a limit stay on the scale.
  display->value = static_cast<WORD>(std::clamp(100 - p, 0, 100));
  display->level = level;
  return true;
}

}  // namespace rigcore
