#pragma once

#include <cstdint>

namespace rigcore {

// The lens controller reports step counts ("Ge", "Gr") as one to six decimal
// digits, perhaps padded with blanks. Anything else is a garbled answer:
// refused, never read as some number.
bool ReadStepAnswer(const char* answer, int32_t* steps);

}  // namespace rigcore
