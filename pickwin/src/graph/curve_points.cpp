/*
 * Converts between curve levels and percents and fills gaps between curve points in place. The
 * conversions round by adding 0.5 and truncating. Both fills clamp their ends to the curve and
 * leave the set points themselves unchanged.
 */
#include "curve_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "orv/convert.h"

namespace pickwin {

unsigned PercentOfLevel(WORD level) { return orv::ToInt<unsigned>(std::trunc(level * 100.0 / 255 + 0.5)); }

unsigned PercentFromEntry(const char* text) {
  const int value = text ? std::atoi(text) : 0;
  return static_cast<unsigned>(std::clamp(value, 0, 100));
}

WORD LevelOfPercent(unsigned percent) {
  // 10 percent gives 25.5 and so 26, matching kSupportIndex[1].
  return orv::ToInt<WORD>(std::trunc(std::min(percent, 100u) * 255 * 0.01 + 0.5));
}

WORD ThresholdLevel(unsigned percent) {
  return orv::ToInt<WORD>(std::trunc(std::min(percent, 100u) * 2.5500000000000003 + 0.5));
}

void LinearFill(CurveValues& points, int a, int b) {
  a = std::clamp(a, 0, kCurvePoints - 1);
  b = std::clamp(b, 0, kCurvePoints - 1);
  if (b - a < 2) return;
  const int from = points[static_cast<size_t>(a)];
  const int rise = points[static_cast<size_t>(b)] - from;
  const int run = b - a;
  // Whole steps plus the accumulated fraction, exact in integers: the floor
  // of the line at every point.
  for (int j = a + 1; j < b; ++j) {
    const int num = (j - a) * rise;
    int step = num / run;
    // Integer division truncates toward zero, so a falling line needs one less for the floor: -5 /
    // 3 gives -1 and becomes -2.
    if (num % run != 0 && num < 0) --step;
    points[static_cast<size_t>(j)] = static_cast<WORD>(from + step);
  }
}

void MouseFill(CurveValues& points, const CurveFlags& set, int a, int b) {
  a = std::clamp(a, 0, kCurvePoints - 1);
  b = std::clamp(b, 0, kCurvePoints - 1);
  if (a >= b - 1) return;
  // Point a counts as set without looking at its flag. Points after the last set one are left
  // alone.
  int s = a;
  for (int i = a + 1; i <= b; ++i) {
    if (!set[static_cast<size_t>(i)]) continue;
    const double slope = (static_cast<double>(points[static_cast<size_t>(i)]) - points[static_cast<size_t>(s)]) / (i - s);
    // Each point adds the whole part gathered before it, hence the delay: from 0 to 4 over four
    // steps the curve reads 0, 0, 1, 2, 4.
    double accumulator = 0;
    for (int j = s + 1; j < i; ++j) {
      const double whole = std::trunc(accumulator);
      accumulator -= whole;
      points[static_cast<size_t>(j)] =
          static_cast<WORD>(points[static_cast<size_t>(j - 1)] + static_cast<int>(whole));
      accumulator += slope;
    }
    s = i;
  }
}

}  // namespace pickwin
