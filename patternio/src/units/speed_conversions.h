#pragma once

// Times and focus derived from the engraving parameters. The constants of the
// engraving time depend on the machine group, so every caller (the parameter
// computations and the header copies) gets the same numbers from here.

#include "orv/export.h"
#include "orv/wintypes.h"

namespace patternio {

// Engraving time in whole minutes (at least one: anything below 30 s counts
// as 30 s). speed in m/s, circumference in mm, pixels the pixel count along
// the drum axis, mode the engrave mode; engWidth is the file's KGV_ENG_WIDTH,
// used by the multi-beam and flexo-5 formulas.
ORV_EXPORT double EngravingTimeForGroup(int32_t machineGroup, double engWidth, double speed,
                             double circumference, DWORD pixels, WORD mode);

// Plot (and scan) time in whole minutes; flag 0 adds half again.
ORV_EXPORT double PlotTime(double speed, double circumference, DWORD pixels, WORD flag);

// Focus in micrometres for a resolution in pixels per mm, within 10 .. 500.
ORV_EXPORT double FocusFromResolution(double resolution);

// value rounded half away from zero to the given number of decimals.
ORV_EXPORT double RoundToDecimals(double value, WORD decimals);

}  // namespace patternio

// The library's own code uses the plain names.
using patternio::EngravingTimeForGroup;
using patternio::FocusFromResolution;
using patternio::PlotTime;
using patternio::RoundToDecimals;
