/*
 * Sorts the 101 parameter indices into lengths, resolutions and the rest through a table built at
 * compile time, and converts a value between metric and inch by that kind.
 */
#include "units/unit_conversion.h"

#include <initializer_list>

namespace patternio {
namespace {

constexpr int kParameterCount = 101;

struct UnitKindTable {
  WORD kind[kParameterCount] = {};
  constexpr UnitKindTable() {
    for (int i : {5, 6, 20, 21, 37, 38, 57, 58}) kind[i] = UNITKIND_RESOLUTION;
    for (int i : {7,  8,  9,  16, 17, 18, 22, 23, 34, 35, 36, 39, 40, 41, 43, 44,
                  54, 55, 56, 59, 60, 62, 63, 64, 79, 80, 81, 86, 87, 88, 89})
      kind[i] = UNITKIND_LENGTH;
  }
};

constexpr UnitKindTable kUnitKinds;

}  // namespace

WORD UnitKindOf(int index) {
  if (index < 0 || index >= kParameterCount) return UNITKIND_NONE;
  return kUnitKinds.kind[index];
}

double ConvertUnitByKind(WORD unitKind, WORD resolutionUnit, WORD lengthUnit, double value,
                         int direction) {
  const bool into = direction == UNIT_INTO_SET;
  // A resolution counts per length, so its factor is the inverse of a length's: 254 dpi goes in as
  // 10 pixels per mm, 1 inch as 25.4 mm.
  if (unitKind == UNITKIND_RESOLUTION && resolutionUnit == 1)
    return into ? value * kInchPerMm : value * kMmPerInch;  // dpi <-> pixels per mm
  if (unitKind == UNITKIND_LENGTH && lengthUnit == 1)
    return into ? value * kMmPerInch : value * kInchPerMm;  // inch <-> mm
  return value;
}

}  // namespace patternio
