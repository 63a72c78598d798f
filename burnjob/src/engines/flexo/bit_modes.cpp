#include "engines/flexo/bit_modes.h"

#include <algorithm>

namespace burnjob {
namespace {

// The scale factors in the form the head's firmware was fitted with.
constexpr double kBy85 = 0.011764705882352941;
constexpr double kBy127 = 0.007874015748031496;
constexpr double kBy64 = 0.015625;

// A field value: made whole by adding 0.5 and truncating, clamped at max.
uint32_t Field(double max, double steps, double scale) {
  const double v = max * steps * scale + 0.5;
  return std::min(static_cast<uint32_t>(v), static_cast<uint32_t>(max));
}

struct Layout {
  const char* name;
  uint32_t midMax, lowMax;
  uint32_t highShift, midShift;
};

// Modes 2 to 7; mode 1 has a layout of its own.
constexpr Layout kLayouts[] = {
    {"754", 31, 15, 9, 4}, {"763", 63, 7, 9, 3}, {"772", 127, 3, 9, 2},
    {"844", 15, 15, 8, 4}, {"853", 31, 7, 8, 3}, {"862", 63, 3, 8, 2},
};

}  // namespace

const char* BitModeName(uint32_t mode) {
  if (mode == 1) return "664";
  if (mode < 2 || mode > kBitModeLast) return nullptr;
  return kLayouts[mode - 2].name;
}

bool BuildBitModeTables(uint32_t mode, BitModeTables& t) {
  if (mode < kBitModeFirst || mode > kBitModeLast) return false;
  for (int i = 0; i < 256; ++i) {
    if (mode == 1) {
      t.high[i] = Field(63, i, kBy85) << 10;
      t.mid[i] = i >= 85 ? Field(63, i - 85, kBy85) : 0;
      t.low[i] = (i >= 170 ? Field(15, i - 170, kBy85) : 0) << 6;
      continue;
    }
    const Layout& l = kLayouts[mode - 2];
    t.high[i] = Field(127, i, kBy127) << l.highShift;
    t.mid[i] = (i >= 127 ? Field(l.midMax, i - 127, kBy64) : 0) << l.midShift;
    t.low[i] = i >= 191 ? Field(l.lowMax, i - 191, kBy64) : 0;
  }
  return true;
}

}  // namespace burnjob
