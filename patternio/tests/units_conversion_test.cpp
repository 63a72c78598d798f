// Unit conversion by unit kind, and the time, focus and rounding formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv/machine_records.h"
#include "units/speed_conversions.h"
#include "units/unit_conversion.h"

using namespace patternio;

namespace {

TEST(UnitsConversion, UnitKindsOfTheParameters) {
  const int resolutions[] = {5, 6, 20, 21, 37, 38, 57, 58};
  const int lengths[] = {7,  8,  9,  16, 17, 18, 22, 23, 34, 35, 36, 39, 40, 41, 43, 44,
                         54, 55, 56, 59, 60, 62, 63, 64, 79, 80, 81, 86, 87, 88, 89};
  int expected[101] = {};
  for (int i : resolutions) expected[i] = 1;
  for (int i : lengths) expected[i] = 2;
  for (int i = 0; i < 101; ++i) EXPECT_EQ(UnitKindOf(i), expected[i]) << "index " << i;
  // Thickness, top margin and end offset are millimetres whatever the units.
  EXPECT_EQ(UnitKindOf(95), 0);
  EXPECT_EQ(UnitKindOf(96), 0);
  EXPECT_EQ(UnitKindOf(98), 0);
  EXPECT_EQ(UnitKindOf(-1), 0);
  EXPECT_EQ(UnitKindOf(101), 0);
}

TEST(UnitsConversion, InchConvertsBothWaysAndRoundTrips) {
  struct Case {
    WORD kind, resUnit, lenUnit;
    double outside, inside;  // caller's value and the value in the set
  } cases[] = {
      {UNITKIND_LENGTH, 0, 1, 1.0, 25.4},          // 1 inch
      {UNITKIND_LENGTH, 1, 1, 10.0, 254.0},
      {UNITKIND_RESOLUTION, 1, 0, 254.0, 10.0},    // 254 dpi = 10 px/mm
      {UNITKIND_RESOLUTION, 1, 1, 25.4, 1.0},
      {UNITKIND_LENGTH, 1, 0, 7.5, 7.5},           // length unit metric
      {UNITKIND_RESOLUTION, 0, 1, 7.5, 7.5},       // resolution unit metric
      {UNITKIND_NONE, 1, 1, 7.5, 7.5},             // no conversion kind
      {UNITKIND_LENGTH, 2, 2, 7.5, 7.5},           // a unit word other than 1
      {UNITKIND_RESOLUTION, 2, 2, 7.5, 7.5},
  };
  for (const Case& c : cases) {
    const double in = ConvertUnitByKind(c.kind, c.resUnit, c.lenUnit, c.outside, UNIT_INTO_SET);
    EXPECT_NEAR(in, c.inside, 1e-9) << c.kind << " " << c.resUnit << " " << c.lenUnit;
    const double out = ConvertUnitByKind(c.kind, c.resUnit, c.lenUnit, in, UNIT_OUT_OF_SET);
    EXPECT_NEAR(out, c.outside, 1e-9);
  }
}

TEST(UnitsConversion, EngravingTimeOnEngraversAndFlexo6) {
  for (int group : {MASCHINENGRUPPE_ENGRAVER2, MASCHINENGRUPPE_FLEXO6}) {
    // One turn 0.1 s, 21333 turns: 2133.3 s = 35.6 min.
    EXPECT_EQ(EngravingTimeForGroup(group, 1600.0, 6.4, 640.0, 21333, 2), 36.0);
    EXPECT_EQ(EngravingTimeForGroup(group, 1600.0, 6.4, 640.0, 21333, 0), 89.0);  // x 2.5
    EXPECT_EQ(EngravingTimeForGroup(group, 1600.0, 6.4, 640.0, 21333, 3), 89.0);
    // Below 30 s counts as 30 s: one minute.
    EXPECT_EQ(EngravingTimeForGroup(group, 1600.0, 6.4, 640.0, 10, 2), 1.0);
  }
}

TEST(UnitsConversion, EngravingTimeOnMultibeamAndFlexo5) {
  const double u = 640.0, v = 6.4, w = 1600.0;
  const double turn = u / (v * 1000.0);
  struct Group {
    int id;
    double a, b, dk, e, f;
  } groups[] = {{MASCHINENGRUPPE_MULTIBEAM, 3.0, 2.0, 80.0, 1.0, 1.0},
                {MASCHINENGRUPPE_FLEXO5, 160.0, 0.4733, 17.0, 6.0, 1.25}};
  auto minutes = [](double seconds) { return std::floor(std::max(seconds, 30.0) / 60.0 + 0.5); };
  for (const Group& g : groups) {
    const double q = g.dk / g.b * w;
    const double interleaved = (q / (g.dk * g.a) * (turn + g.e) + q / g.a * turn) * g.f;
    const double single = (q / g.a * turn + g.dk * turn) * g.f;
    EXPECT_EQ(EngravingTimeForGroup(g.id, w, v, u, 1, 0), minutes(interleaved)) << g.id;
    EXPECT_EQ(EngravingTimeForGroup(g.id, w, v, u, 1, 3), minutes(interleaved)) << g.id;
    EXPECT_EQ(EngravingTimeForGroup(g.id, w, v, u, 1, 2), minutes(single)) << g.id;
    EXPECT_EQ(EngravingTimeForGroup(g.id, w, v, u, 1, 5), minutes(single)) << g.id;
    EXPECT_EQ(EngravingTimeForGroup(g.id, w, v, u, 1, 1), minutes(2 * single)) << g.id;
    EXPECT_EQ(EngravingTimeForGroup(g.id, w, v, u, 1, 4), minutes(2 * single)) << g.id;
    EXPECT_EQ(EngravingTimeForGroup(g.id, w, v, u, 1, 7), minutes(u * g.f)) << g.id;
  }
  // Mode 7 on flexo 5: (U x 1.25 / 60 + 0.5) truncated.
  EXPECT_EQ(EngravingTimeForGroup(MASCHINENGRUPPE_FLEXO5, w, v, 2000.0, 1, 7), 42.0);
}

TEST(UnitsConversion, TimesStayFiniteForZeroSpeed) {
  // A zero speed must not make an undefined conversion: the 16-bit minutes saturate.
  EXPECT_EQ(EngravingTimeForGroup(MASCHINENGRUPPE_ENGRAVER2, 1600.0, 0.0, 640.0, 100, 2), 65535.0);
  EXPECT_EQ(PlotTime(0.0, 640.0, 100, 1), 65535.0);
  EXPECT_EQ(EngravingTimeForGroup(MASCHINENGRUPPE_ENGRAVER2, 1600.0, 0.0, 0.0, 100, 2), 1.0);
}

TEST(UnitsConversion, PlotTime) {
  // 0.1 s a turn, 12000 turns: 1200 s = 20 min; flag 0 adds half: 30 min.
  EXPECT_EQ(PlotTime(6.4, 640.0, 12000, 1), 20.0);
  EXPECT_EQ(PlotTime(6.4, 640.0, 12000, 0), 30.0);
  EXPECT_EQ(PlotTime(6.4, 640.0, 1, 1), 1.0);
}

TEST(UnitsConversion, FocusFromResolution) {
  struct Case {
    double resolution, focus;
  } cases[] = {{13.3333333, 94}, {5, 250},  {150, 10},  {2, 500},
               {0.01, 500},       {1e-9, 500}, {0.0, 500}, {-3.0, 10}};
  for (const Case& c : cases) EXPECT_EQ(FocusFromResolution(c.resolution), c.focus) << c.resolution;
  // A resolution so small that the 16-bit focus would wrap still gives the bound.
  EXPECT_EQ(FocusFromResolution(1250.0 / 70000.0), 500.0);
  EXPECT_EQ(FocusFromResolution(std::numeric_limits<double>::quiet_NaN()), 10.0);
}

TEST(UnitsConversion, RoundToDecimals) {
  EXPECT_DOUBLE_EQ(RoundToDecimals(6.4567, 3), 6.457);
  EXPECT_DOUBLE_EQ(RoundToDecimals(99.5, 0), 100.0);
  EXPECT_DOUBLE_EQ(RoundToDecimals(0.04, 1), 0.0);
  EXPECT_DOUBLE_EQ(RoundToDecimals(12.25, 1), 12.3);
  EXPECT_DOUBLE_EQ(RoundToDecimals(-6.4567, 3), -6.457);  // symmetric below 0
  EXPECT_DOUBLE_EQ(RoundToDecimals(1e12, 3), 1e12);        // beyond 32 bits, not saturated
}

}  // namespace
