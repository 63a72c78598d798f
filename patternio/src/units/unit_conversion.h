#pragma once

// Millimetre/inch conversion of the parameter set. Lengths are kept in
// millimetres and resolutions in pixels per millimetre; a file whose unit
// system is inch reads and writes them in inches and dots per inch.

#include "orv/export.h"
#include "orv/wintypes.h"

namespace patternio {

constexpr WORD UNITKIND_NONE = 0;
constexpr WORD UNITKIND_RESOLUTION = 1;
constexpr WORD UNITKIND_LENGTH = 2;

constexpr double kMmPerInch = 25.4;
constexpr double kInchPerMm = 0.03937007874015748;

// Direction of a conversion: into the set (from the caller's units) or out of it.
constexpr int UNIT_INTO_SET = 1;
constexpr int UNIT_OUT_OF_SET = 0;

// Unit kind of a parameter index 0 .. 100 (UNITKIND_NONE for any other index).
ORV_EXPORT WORD UnitKindOf(int index);

// Converts value by unit kind; only a unit word of exactly 1 (inch) converts.
ORV_EXPORT double ConvertUnitByKind(WORD unitKind, WORD resolutionUnit, WORD lengthUnit, double value,
                         int direction);

}  // namespace patternio

using patternio::ConvertUnitByKind;
using patternio::UnitKindOf;
