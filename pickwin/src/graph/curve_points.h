#pragma once

// The arithmetic of the graph editor's curve, without widgets: support
// points in percent, the two-level threshold, and the two ways a run of
// points between set points is filled.

#include <array>
#include <cstdint>

#include "orv/wintypes.h"

namespace pickwin {

constexpr int kCurvePoints = 256;
using CurveValues = std::array<WORD, kCurvePoints>;
using CurveFlags = std::array<bool, kCurvePoints>;

constexpr int kSupportPoints = 11;
// Curve index of support point k (0 %, 10 %, ... 100 %).
constexpr int kSupportIndex[kSupportPoints] = {0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255};

// What a support-point edit shows for a curve value.
unsigned PercentOfLevel(WORD level);
// The typed number (atoi) made a percent: above 99 it is 100, below 0 it is 0.
unsigned PercentFromEntry(const char* text);
// The curve value a percent sets.
WORD LevelOfPercent(unsigned percent);
// The two-level threshold level of a percent (clamped to 100 first).
WORD ThresholdLevel(unsigned percent);

// The points strictly between a and b on the straight line from point(a) to
// point(b), rounded down, so a falling run ends within a step of point(b)
// as a rising one does.
void LinearFill(CurveValues& points, int a, int b);
// Fills each run between set points from a to b (a < b - 1) as the mouse
// drew it: the first filled point repeats the set point, the run then
// approaches the next set point one step late.
void MouseFill(CurveValues& points, const CurveFlags& set, int a, int b);

}  // namespace pickwin
