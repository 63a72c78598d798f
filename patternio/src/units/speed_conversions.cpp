#include "units/speed_conversions.h"

#include <cmath>
#include <cstdint>

#include "orv/convert.h"
#include "orv/machine_records.h"

namespace {

// Seconds to whole minutes, with the 30 s floor every time has.
double WholeMinutes(double seconds) {
  if (std::isnan(seconds) || seconds < 30.0) seconds = 30.0;
  return orv::ToInt<WORD>(seconds / 60.0 + 0.5);
}

struct GroupConstants {
  double a, b, dk, e, f;
};

}  // namespace

namespace patternio {

double EngravingTimeForGroup(int32_t machineGroup, double engWidth, double speed,
                             double circumference, DWORD pixels, WORD mode) {
  const double turn = circumference / (speed * 1000.0);  // seconds per drum turn
  double t;
  if (machineGroup != MASCHINENGRUPPE_MULTIBEAM && machineGroup != MASCHINENGRUPPE_FLEXO5) {
    t = pixels * turn;
    if (mode == 0 || mode == 3) t *= 2.5;
  } else {
    const GroupConstants c = machineGroup == MASCHINENGRUPPE_MULTIBEAM
                                 ? GroupConstants{3.0, 2.0, 80.0, 1.0, 1.0}
                                 : GroupConstants{160.0, 0.4733, 17.0, 6.0, 1.25};
    const double q = c.dk / c.b * engWidth;
    if (mode == 0 || mode == 3) {
      t = q / (c.dk * c.a) * (turn + c.e) + q / c.a * turn;
    } else if (mode <= 5) {
      t = q / c.a * turn + c.dk * turn;
      if (mode == 1 || mode == 4) t *= 2.0;
    } else {
      t = circumference;
    }
    t *= c.f;
  }
  return WholeMinutes(t);
}

double PlotTime(double speed, double circumference, DWORD pixels, WORD flag) {
  double t = circumference / (speed * 1000.0) * pixels;
  if (flag == 0) t *= 1.5;
  return WholeMinutes(t);
}

double FocusFromResolution(double resolution) {
  // Clamped while still a double: a tiny resolution must give 500, not a
  // wrapped 16-bit number.
  double f = std::trunc(1250.0 / resolution + 0.5);
  if (!(f > 10.0)) f = 10.0;  // also NaN and negative resolutions
  if (f > 500.0) f = 500.0;
  return orv::ToInt<WORD>(f);
}

double RoundToDecimals(double value, WORD decimals) {
  const double p = std::pow(10.0, decimals);
  if (value < 0.0) return -RoundToDecimals(-value, decimals);
  const double scaled = value * p + 0.5;
  // Beyond what an integer holds exactly the value has no finer digits left.
  if (!(scaled < 9.0e15)) return value;
  return static_cast<double>(orv::ToInt<int64_t>(scaled)) / p;
}

}  // namespace patternio
