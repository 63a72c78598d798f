// The fixed parameter table (type, range, default, unit kind) and the groups
// of the clearing operations, checked against the parameter list.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "params/kgv_parameter.h"

namespace {

// A NaN is unequal even to itself, so the tests must look for it with std::isnan and not with a
// comparison.
constexpr double kNone = NAN;  // the list sets no default
// The same value as kNone, told apart by the column it stands in. The ranges left out this way are
// checked in the open range test below.
constexpr double kOpen = NAN;  // the list leaves the range to us

// One expected table entry. The unit kind is 0 for numbers that are not converted, 1 for
// resolutions and 2 for lengths; the group names the clearing operation that covers the parameter
// and is empty if it has none of its own.
struct Row {
  KGVINDEX index;
  PARTYPE type;
  double minimum, maximum, defaultValue;
  WORD unitKind;
  const char* group;
};

// A row's place must equal its parameter index, since the tests read kRows[i] directly. A default
// may lie outside its own range: the engraving repeats start at 1 but default to 0, so taking over
// a default does not by itself give a value in range.
const Row kRows[] = {
    {KGV_RESERVED_0, PT_WORD, 0, 0, kNone, 0, ""},
    {KGV_FILENAME, PT_STRING, 0, 1, 0, 0, ""},
    {KGV_PIXEL_X, PT_DWORD, 1, 256000, 1000, 0, ""},
    {KGV_PIXEL_Y, PT_DWORD, 1, 128000, 1000, 0, ""},
    {KGV_DROP, PT_DWORD, 0, 128000, 0, 0, ""},
    {KGV_RES_X, PT_DOUBLE, 0.01, 150, 10, 1, ""},
    {KGV_RES_Y, PT_DOUBLE, 0.01, 150, 10, 1, ""},
    {KGV_WIDTH, PT_DOUBLE, 0, 99999, kNone, 2, ""},
    {KGV_HEIGHT, PT_DOUBLE, 0, 99999, kNone, 2, ""},
    {KGV_DROP_MM, PT_DOUBLE, 0, 99999, kNone, 2, ""},
    {KGV_ROWS_COMPRESSED, PT_WORD, 0, 1, 0, 0, ""},
    {KGV_OPEN_AREA, PT_DOUBLE, 0, 100, 0, 0, ""},
    {KGV_REMARK, PT_STRING, 0, 1, 0, 0, ""},
    {KGV_COLOUR_COUNT, PT_WORD, 0, 32768, 200, 0, ""},
    {KGV_RESERVED_14, PT_WORD, 0, 0, kNone, 0, ""},
    {KGV_RESERVED_15, PT_WORD, 0, 0, kNone, 0, "engraver"},
    {KGV_ENG_REPEAT_WIDTH, PT_DOUBLE, 0.1, 6000, 0, 2, "engraver"},
    {KGV_ENG_REPEAT_HEIGHT, PT_DOUBLE, 0.1, 3000, 0, 2, "engraver"},
    {KGV_ENG_DROP, PT_DOUBLE, 0, 3000, 0, 2, "engraver"},
    {KGV_ENG_REPEATS, PT_DWORD, 1, 9999, 0, 0, "engraver"},
    {KGV_ENG_RES_X, PT_DOUBLE, 5, 150, 13.3333333, 1, "engraver"},
    {KGV_ENG_RES_Y, PT_DOUBLE, 5, 150, 30, 1, "engraver"},
    {KGV_ENG_BEGIN, PT_DOUBLE, 0, 6000, 0, 2, "engraver"},
    {KGV_ENG_WIDTH, PT_DOUBLE, 0, 6000, 1600, 2, "engraver"},
    {KGV_ENG_MODE, PT_WORD, 0, 5, 2, 0, "engraver"},
    {KGV_ENG_SPEED, PT_DOUBLE, 0.05, 50, 6.4, 0, "engraver"},
    {KGV_ENG_FOCUS, PT_DOUBLE, 10, 500, 100, 0, "engraver"},
    {KGV_ENG_LASER_POWER, PT_DOUBLE, 1, 1000, 500, 0, "engraver"},
    {KGV_ENG_PULSE_EXTENSION, PT_DOUBLE, 0, 300, 0, 0, "engraver"},
    {KGV_ENG_TIME, PT_DOUBLE, 0, 99999, 0, 0, "engraver"},
    {KGV_ENG_VALID, PT_WORD, 0, 1, 0, 0, "engraver"},
    {KGV_ENG_COUNT, PT_WORD, 0, 65535, 0, 0, "engraver"},
    {KGV_RESERVED_32, PT_WORD, 0, 0, kNone, 0, "engraver"},
    {KGV_RESERVED_33, PT_WORD, 0, 0, kNone, 0, "plotter"},
    {KGV_PLOT_REPEAT_WIDTH, PT_DOUBLE, 0.1, 6000, 100, 2, "plotter"},
    {KGV_PLOT_REPEAT_HEIGHT, PT_DOUBLE, 0.1, 3000, 100, 2, "plotter"},
    {KGV_PLOT_DROP, PT_DOUBLE, 0, 3000, 0, 2, "plotter"},
    {KGV_PLOT_RES_X, PT_DOUBLE, 5, 150, 40, 1, "plotter"},
    {KGV_PLOT_RES_Y, PT_DOUBLE, 5, 150, 40, 1, "plotter"},
    {KGV_PLOT_WIDTH, PT_DOUBLE, 0, 6000, 100, 2, "plotter"},
    {KGV_PLOT_HEIGHT, PT_DOUBLE, 0, 6000, 100, 2, "plotter"},
    {KGV_PLOT_BEGIN, PT_DOUBLE, 0, 6000, 0, 2, "plotter"},
    {KGV_PLOT_MODE, PT_WORD, 0, 3, 1, 0, "plotter"},
    {KGV_PLOT_START_DELTA_X, PT_DOUBLE, -2000, 2000, 0, 2, "plotter"},
    {KGV_PLOT_START_DELTA_Y, PT_DOUBLE, 0, 1000, 0, 2, "plotter"},
    {KGV_PLOT_POWER, PT_DOUBLE, 0, 255, 100, 0, "plotter"},
    {KGV_PLOT_SPEED, PT_DOUBLE, 1, 25, 18, 0, "plotter"},
    {KGV_PLOT_FOCUS, PT_DOUBLE, kOpen, kOpen, 40, 0, "plotter"},
    {KGV_PLOT_TIME, PT_DOUBLE, 0, 99999, 5, 0, "plotter"},
    {KGV_PLOT_VALID, PT_WORD, 0, 1, 0, 0, "plotter"},
    {KGV_PLOT_COUNT, PT_WORD, 0, 65535, 0, 0, "plotter"},
    {KGV_RESERVED_51, PT_WORD, 0, 0, kNone, 0, "plotter"},
    {KGV_RESERVED_52, PT_WORD, 0, 0, kNone, 0, "scanner"},
    {KGV_SCAN_MODE, PT_WORD, kOpen, kOpen, 0, 0, "scanner"},
    {KGV_SCAN_REPEAT_WIDTH, PT_DOUBLE, 1, 3000, 100, 2, "scanner"},
    {KGV_SCAN_REPEAT_HEIGHT, PT_DOUBLE, 1, 2000, 100, 2, "scanner"},
    {KGV_SCAN_DROP, PT_DOUBLE, 0, 2000, 0, 2, "scanner"},
    {KGV_SCAN_RES_X, PT_DOUBLE, 5, 80, 5, 1, "scanner"},
    {KGV_SCAN_RES_Y, PT_DOUBLE, 5, 80, 5, 1, "scanner"},
    {KGV_SCAN_START_DELTA_X, PT_DOUBLE, 0, 3000, 5, 2, "scanner"},
    {KGV_SCAN_START_DELTA_Y, PT_DOUBLE, 0, 2000, 5, 2, "scanner"},
    {KGV_SCAN_SWITCH, PT_WORD, 0, 1, 0, 0, "scanner"},
    {KGV_SCAN_LENGTH_1, PT_DOUBLE, 0.1, 3000, 100, 2, "scanner"},
    {KGV_SCAN_LENGTH_2, PT_DOUBLE, 0.1, 2000, 100, 2, "scanner"},
    {KGV_SCAN_LENGTH_3, PT_DOUBLE, 0, 3000, 0, 2, "scanner"},
    {KGV_SCAN_FOCUS, PT_DOUBLE, 30, 2400, 300, 0, "scanner"},
    {KGV_SCAN_SPEED, PT_DOUBLE, 0, 2000, 900, 0, "scanner"},
    {KGV_SCAN_FACTOR, PT_DOUBLE, 0, 10, 1.1, 0, "scanner"},
    {KGV_SCAN_TIME, PT_DOUBLE, 0, 1000, 0, 0, "scanner"},
    {KGV_RESERVED_69, PT_WORD, 0, 0, kNone, 0, "scanner"},
    {KGV_RESERVED_70, PT_WORD, 0, 0, kNone, 0, "raster"},
    {KGV_RASTER_TYPE, PT_WORD, 0, 9, 1, 0, "raster"},
    {KGV_RASTER_THRESHOLD, PT_WORD, 0, 255, 127, 0, "raster"},
    {KGV_RASTER_WIDTH, PT_DOUBLE, 0.001, 100, 27, 0, "raster"},
    {KGV_RASTER_ANGLE, PT_DOUBLE, 0, 90, 15, 0, "raster"},
    {KGV_RASTERGRAPH, PT_WORD, 0, 0, 0, 0, "raster"},
    {KGV_RASTER_FILENAME, PT_STRING, 0, 1, 0, 0, "raster"},
    {KGV_RESERVED_77, PT_WORD, 0, 0, kNone, 0, "raster"},
    {KGV_RESERVED_78, PT_WORD, 0, 0, kNone, 0, "machine"},
    {KGV_CIRCUMFERENCE, PT_DOUBLE, 100, 3000, 640, 2, "machine"},
    {KGV_PLOT_CIRCUMFERENCE, PT_DOUBLE, 700, 2000, 1207.5, 2, "machine"},
    {KGV_MACHINE_LENGTH, PT_DOUBLE, 100, 6000, 1140, 2, "machine"},
    {KGV_DRUM_RPM_MIN, PT_DOUBLE, 0, 3000, 300, 0, "machine"},
    {KGV_DRUM_RPM_MAX, PT_DOUBLE, 0, 3000, 1200, 0, "machine"},
    {KGV_RESERVED_84, PT_WORD, 0, 0, kNone, 0, "machine"},
    {KGV_RESERVED_85, PT_WORD, 0, 0, kNone, 0, "position"},
    {KGV_START_X, PT_DOUBLE, -6000, 6000, 0, 2, "position"},
    {KGV_START_Y, PT_DOUBLE, 0, 3000, 0, 2, "position"},
    {KGV_POSITION_88, PT_DOUBLE, 0.1, 1.9, 1, 2, "position"},
    {KGV_POSITION_89, PT_DOUBLE, 0, 3000, 0, 2, "position"},
    {KGV_RESERVED_90, PT_WORD, 0, 0, kNone, 0, "position"},
    {KGV_RESERVED_91, PT_WORD, 0, 0, kNone, 0, ""},
    {KGV_LONG_REMARK, PT_STRING, 0, 1, 0, 0, ""},
    {KGV_POWER_FACTOR, PT_DOUBLE, 1, 100, 100, 0, ""},
    {KGV_ZOOM, PT_DOUBLE, 0.1, 10000, 100, 0, ""},
    {KGV_THICKNESS, PT_DOUBLE, 0, 8, 1, 0, ""},
    {KGV_OFFSET_Y, PT_DOUBLE, 0, 3000, 0, 0, ""},
    {KGV_ENDLESS, PT_WORD, 0, 1, 1, 0, ""},
    {KGV_END_OFFSET_X, PT_DOUBLE, -9999, 9999, 0, 0, ""},
    {KGV_THICKNESS_OFF, PT_WORD, 0, 1, 0, 0, ""},
    {KGV_RESERVED_100, PT_WORD, kOpen, kOpen, kNone, 0, ""},
};

TEST(ParamsTable, EveryParameterHasItsTypeRangeDefaultAndUnitKind) {
  // Stops the build if a row is added or lost; the loop below would otherwise read past the array
  // or skip parameters.
  static_assert(sizeof(kRows) / sizeof(kRows[0]) == 101);
  CKGVParameter set;
  for (int i = 0; i < 101; ++i) {
    const Row& r = kRows[i];
    SCOPED_TRACE("index " + std::to_string(i));
    // Catches swapped rows, which the size check cannot see. It ends the test, because further
    // comparisons would be made against the wrong parameter.
    ASSERT_EQ(r.index, i);
    EXPECT_EQ(CKGVParameter::GetTypeOf(i), r.type);
    // The type can be asked from the class or from a set, and both must agree.
    EXPECT_EQ(set.GetType(i), r.type);
    EXPECT_EQ(CKGVParameter::GetUnitKind(i), r.unitKind);
    // Testing the minimum is enough, because the rows with an open range leave both limits open.
    if (!std::isnan(r.minimum)) {
      EXPECT_EQ(CKGVParameter::GetMinimum(i), r.minimum);
      EXPECT_EQ(CKGVParameter::GetMaximum(i), r.maximum);
    }
    if (!std::isnan(r.defaultValue)) {
      EXPECT_DOUBLE_EQ(set.GetDefaultParameter(i), r.defaultValue);
    }
    // A new set: value 0, empty text, no flags.
    double v = -1.0;
    // Starts at -1, so the 0 expected next must have been written by the getter.
    ASSERT_TRUE(set.GetParameter(i, v));
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(set.GetValid(i) + set.GetFehlerFlag(i) + set.GetWarningFlag(i), 0);
    // Limited to the string parameters, since the text getter forms a number for the other types.
    if (r.type == PT_STRING) {
      EXPECT_EQ(set.GetText(i), "");
    }
  }
}

TEST(ParamsTable, OpenRangesHoldTheirDefaultAndKeepASetValue) {
  // Plot focus keeps its default 40, scan mode any WORD, parameter 100 is a spare.
  EXPECT_EQ(CKGVParameter::GetMinimum(KGV_PLOT_FOCUS), 0.0);
  EXPECT_EQ(CKGVParameter::GetMaximum(KGV_PLOT_FOCUS), 500.0);
  EXPECT_EQ(CKGVParameter::GetMinimum(KGV_SCAN_MODE), 0.0);
  EXPECT_EQ(CKGVParameter::GetMaximum(KGV_SCAN_MODE), 65535.0);
  EXPECT_EQ(CKGVParameter::GetMinimum(KGV_RESERVED_100), 0.0);
  // A range from 0 to 0 means the spare parameter comes out of the range step as 0, whatever was
  // stored.
  EXPECT_EQ(CKGVParameter::GetMaximum(KGV_RESERVED_100), 0.0);
  CKGVParameter set;
  // 40 lies between 0 and 500 and must pass the range step unchanged.
  set.SetParameter(KGV_PLOT_FOCUS, 40.0, 1);
  set.MakeParameterInrange(KGV_PLOT_FOCUS);
  double focus = 0;
  set.GetParameter(KGV_PLOT_FOCUS, focus);
  EXPECT_EQ(focus, 40.0);
  // The range covers every WORD, so the range step cannot alter a mode set through this overload.
  set.SetParameter(KGV_SCAN_MODE, WORD{3}, 1);
  set.MakeParameterInrange(KGV_SCAN_MODE);
  WORD mode = 0;
  set.GetParameter(KGV_SCAN_MODE, mode);
  EXPECT_EQ(mode, 3);
}

TEST(ParamsTable, OutsideIndicesAreRefused) {
  CKGVParameter set;
  // 101 is the first index past the table, whose last entry is 100.
  for (int i : {-1, 101, 1000}) {
    EXPECT_EQ(CKGVParameter::GetTypeOf(i), 0);
    EXPECT_FALSE(set.SetParameter(i, 1.0, 1));
    // 7 and "keep" are markers that a refused getter must leave in place.
    double v = 7.0;
    EXPECT_FALSE(set.GetParameter(i, v));
    EXPECT_EQ(v, 7.0);
    char text[8] = "keep";
    EXPECT_FALSE(set.GetParameter(i, text));
    EXPECT_STREQ(text, "keep");
    EXPECT_FALSE(set.MakeParameterInrange(i));
    // SetValid reports nothing here, so the test reads the flag back; outside the table it has to
    // read 0.
    set.SetValid(i);
    EXPECT_EQ(set.GetValid(i), 0);
  }
  // The raster graph has an index range of its own, 0 to 255, independent of the parameter table.
  WORD g = 9;
  EXPECT_FALSE(set.SetRastergraph(256, 1, 1));
  EXPECT_FALSE(set.GetRastergraph(256, g));
  EXPECT_EQ(g, 9);
}

// Each clearing operation clears exactly its group.
TEST(ParamsTable, ClearingOperationsClearTheirGroup) {
  // Pairs a group name from kRows with the method that clears it. The star in "*all" keeps it
  // apart from the group names, as it follows a rule of its own.
  struct Op {
    const char* group;
    void (CKGVParameter::*clear)();
  } ops[] = {{"engraver", &CKGVParameter::ClearValidEngraver},
             {"plotter", &CKGVParameter::ClearValidPlotter},
             {"scanner", &CKGVParameter::ClearValidScanner},
             {"raster", &CKGVParameter::ClearValidRaster},
             {"machine", &CKGVParameter::ClearValidMaschine},
             {"*all", &CKGVParameter::ClearValidAll}};
  for (const Op& op : ops) {
    SCOPED_TRACE(op.group);
    // A new set for each operation, so that nothing cleared by the previous one can hide a
    // mistake.
    CKGVParameter set;
    for (int i = 0; i < 101; ++i) {
      set.SetParameter(i, 7.0, 1);
      // A string parameter gets its text in a second call, because the number stored above does
      // not fill it.
      if (kRows[i].type == PT_STRING) set.SetParameter(i, "text", 1);
    }
    (set.*op.clear)();
    for (int i = 0; i < 101; ++i) {
      const bool all = std::string(op.group) == "*all";
      // The full clear covers everything except the position group, including rows with an empty
      // group name, which no single group operation reaches.
      const bool inGroup = all ? std::string(kRows[i].group) != "position" : std::string(kRows[i].group) == op.group;
      double v = 0;
      set.GetParameter(i, v);
      // Checked in both directions: members of the group lose the flag, and the rest must still
      // have it, so an operation that clears too much fails as well.
      EXPECT_EQ(set.GetValid(i), inGroup ? 0 : 1) << i;
      // Strings are judged by their text, which turns into "0.0" when cleared; for the other types
      // the number itself must drop from 7 to 0.
      if (kRows[i].type == PT_STRING)
        EXPECT_EQ(set.GetText(i), inGroup ? "0.0" : "text") << i;
      else
        EXPECT_EQ(v, inGroup ? 0.0 : 7.0) << i;
    }
  }
}

}  // namespace
