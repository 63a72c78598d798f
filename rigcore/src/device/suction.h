#pragma once

#include "orv/export.h"
#include "orv/wintypes.h"

namespace rigcore {

// The flexo machine's suction: the measured value and its two limits, each
// three decimal digits as the controller sends them.
struct SuctionReading {
  int measured = 0;
  int upper = 0;
  int lower = 0;
};

// What the operator sees: 10 at the upper limit, 90 at the lower one (0 to
// 100), and the level 0 good, 1 near a limit, 2 beyond it.
struct SuctionDisplay {
  WORD value = 0;
  WORD level = 0;
};

// The first three characters as a decimal number; false unless all three are digits.
ORV_EXPORT bool ThreeDigits(const char* answer, int* number);

// The display of a reading; false for values outside 0 to 999, which no
// three-digit answer gives.
ORV_EXPORT bool SuctionToDisplay(const SuctionReading& reading, SuctionDisplay* display);

}  // namespace rigcore
