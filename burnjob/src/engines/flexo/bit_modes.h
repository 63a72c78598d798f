#pragma once

// The bit modes of the flexo head: how the grey values of three channels make
// one 16-bit word per pixel. Channel 2 fills the high field over the lower
// part of the grey range, channel 1 the middle field, channel 0 the low field.

#include <cstdint>

#include "orv/export.h"

namespace burnjob {

constexpr uint32_t kBitModeFirst = 1;
constexpr uint32_t kBitModeLast = 7;

struct BitModeTables {
  uint32_t high[256] = {};  // by the byte of channel 2
  uint32_t mid[256] = {};   // by the byte of channel 1
  uint32_t low[256] = {};   // by the byte of channel 0
};

// "664", "754", ... "862"; null outside 1..7.
ORV_EXPORT const char* BitModeName(uint32_t mode);

// Fills the three tables of the mode; false (tables untouched) outside 1..7.
ORV_EXPORT bool BuildBitModeTables(uint32_t mode, BitModeTables& tables);

}  // namespace burnjob
