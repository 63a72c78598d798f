#pragma once

#include <cstdint>

#include "orv/export.h"

namespace rigcore {

// The one source of the emulated displays' and LEDs' random values; tests
// seed it to know what an emulated machine shows.
ORV_EXPORT void SeedEmulatedValues(uint32_t seed);
// A value in [0, count).
int EmulatedRandom(int count);

}  // namespace rigcore
