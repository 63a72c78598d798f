// The parameter store: typed setters and getters, the text forms, the unit
// switch, the marks, the raster graph, clamping and the copy.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "params/kgv_parameter.h"

namespace {

// Reads through the double getter, which neither rounds nor converts units. For an index outside
// the table the getter writes nothing and the result is 0.
double ValueOf(const CKGVParameter& set, int index) {
  double v = 0;
  set.GetParameter(index, v);
  return v;
}

// The parameter's range ends at 5, yet 70000.4 is stored as given: the plain setter does not
// clamp, that is left to MakeParameterInrange.
TEST(ParamsStore, IntegerGettersRoundToNearest) {
  CKGVParameter set;
  // One stored number and what each integer getter makes of it. 70000.4 becomes 70000 as int and
  // DWORD but stops at 65535 as WORD; -3 becomes 0 in the unsigned forms.
  struct Case {
    double stored;
    WORD asWord;
    int asInt;
    DWORD asDword;
  } cases[] = {{2.5, 3, 3, 3}, {2.4, 2, 2, 2}, {0.0, 0, 0, 0}, {70000.4, 65535, 70000, 70000},
               {-3.0, 0, -2, 0},  // value + 0.5 truncated toward zero
               {1e30, 65535, std::numeric_limits<int>::max(), 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    set.SetParameter(KGV_ENG_MODE, c.stored, 1);
    // The results start at 1, which no case expects, so a getter that writes nothing is noticed.
    WORD w = 1;
    int i = 1;
    DWORD d = 1;
    set.GetParameter(KGV_ENG_MODE, w);
    set.GetParameter(KGV_ENG_MODE, i);
    set.GetParameter(KGV_ENG_MODE, d);
    EXPECT_EQ(w, c.asWord) << c.stored;
    EXPECT_EQ(i, c.asInt) << c.stored;
    EXPECT_EQ(d, c.asDword) << c.stored;
  }
  // Converting a NaN to an integer is undefined in C++, so the getter has to catch it before the
  // cast; it yields 0.
  set.SetParameter(KGV_ENG_MODE, std::numeric_limits<double>::quiet_NaN(), 1);
  WORD w = 1;
  set.GetParameter(KGV_ENG_MODE, w);
  EXPECT_EQ(w, 0);
}

TEST(ParamsStore, ValidFlagFollowsTheSetterAndMarksAreIndependent) {
  CKGVParameter set;
  set.SetParameter(KGV_ENG_SPEED, 6.4, 1);
  EXPECT_EQ(set.GetValid(KGV_ENG_SPEED), 1);
  set.SetFehlerFlag(KGV_ENG_SPEED);
  set.SetWarningFlag(KGV_ENG_SPEED);
  // Setting a value with valid 0 takes the valid flag away but leaves the error and warning marks,
  // which need their own clear calls.
  set.SetParameter(KGV_ENG_SPEED, 6.5, 0);
  EXPECT_EQ(set.GetValid(KGV_ENG_SPEED), 0);
  EXPECT_EQ(set.GetFehlerFlag(KGV_ENG_SPEED), 1);
  EXPECT_EQ(set.GetWarningFlag(KGV_ENG_SPEED), 1);
  set.ClearFehlerFlag(KGV_ENG_SPEED);
  EXPECT_EQ(set.GetFehlerFlag(KGV_ENG_SPEED), 0);
  EXPECT_EQ(set.GetWarningFlag(KGV_ENG_SPEED), 1);
  set.ClearWarningFlag(KGV_ENG_SPEED);
  set.SetValid(KGV_ENG_SPEED);
  EXPECT_EQ(set.GetValid(KGV_ENG_SPEED), 1);
  set.ClearValid(KGV_ENG_SPEED);
  EXPECT_EQ(set.GetValid(KGV_ENG_SPEED) + set.GetFehlerFlag(KGV_ENG_SPEED) +
                set.GetWarningFlag(KGV_ENG_SPEED),
            0);
  // Typed setters all store the same number.
  set.SetParameter(KGV_PIXEL_X, WORD{7}, 1);
  EXPECT_EQ(ValueOf(set, KGV_PIXEL_X), 7.0);
  // A negative number in a DWORD parameter stays negative, because the setter stores a double and
  // applies neither the storage type nor the range.
  set.SetParameter(KGV_PIXEL_X, -7, 1);
  EXPECT_EQ(ValueOf(set, KGV_PIXEL_X), -7.0);
  // Above the largest int, so the number must not pass through a signed int on its way to the
  // store.
  set.SetParameter(KGV_PIXEL_X, DWORD{4000000000u}, 1);
  EXPECT_EQ(ValueOf(set, KGV_PIXEL_X), 4000000000.0);
  set.SetParameter(KGV_PIXEL_X, 2.5f, 1);
  EXPECT_EQ(ValueOf(set, KGV_PIXEL_X), 2.5);
}

TEST(ParamsStore, TextSetterByStorageType) {
  CKGVParameter set;
  // About 1e-401, far below the smallest double, so it cannot be told from zero once read.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const std::string overlong = "1." + std::string(1200, '5');  // cut at 1023 characters, still a number
  // The text is a std::string because two of the cases are built at run time.
  struct Case {
    KGVINDEX index;
    std::string text;
    double value;
  } cases[] = {
      {KGV_ENG_MODE, "12abc", 12.0},  // reading stops at the letters
      {KGV_ENG_MODE, "65535", 65535.0},
      {KGV_ENG_COUNT, "+41x", 41.0},
      {KGV_ENG_COUNT, "abc", 0.0},
      {KGV_PIXEL_X, "4294967295", 4294967295.0},
      {KGV_PIXEL_X, "123456", 123456.0},
      {KGV_ENG_SPEED, " 6.25 m/s", 6.25},
      {KGV_ENG_SPEED, "-1.5e2x", -150.0},
      {KGV_ENG_SPEED, "1e", 1.0},
      {KGV_ENG_SPEED, "2E+2", 200.0},
      {KGV_ENG_SPEED, "25e-1", 2.5},
      {KGV_ENG_SPEED, ".5", 0.5},
      {KGV_ENG_SPEED, "6,4", 6.0},  // a comma ends the number
      {KGV_ENG_SPEED, "1e308", 1e308},
      {KGV_ENG_SPEED, "", 0.0},
      {KGV_ENG_SPEED, "0x10", 0.0},  // no hexadecimal
      {KGV_ENG_SPEED, "inf", 0.0},   // no number at all
      {KGV_ENG_SPEED, overlong, 1.5555555555555556},
  };
  // 99 with valid 1 is stored first and the text is set with valid 0, so both a value and a flag
  // left unchanged would show. Text without a number, such as "abc", is accepted and stores 0.
  for (const Case& c : cases) {
    set.SetParameter(c.index, 99.0, 1);
    EXPECT_TRUE(set.SetParameter(c.index, c.text.c_str(), 0)) << c.text;
    EXPECT_DOUBLE_EQ(ValueOf(set, c.index), c.value) << c.text;
    EXPECT_EQ(set.GetValid(c.index), 0) << c.text;
  }
  // A number its storage type cannot hold is refused whole: value, text and
  // flag stay as they were, where an infinity or a saturated integer used to
  // reach the range clamp.
  const Case refused[] = {
      {KGV_ENG_SPEED, "1e999", 0},      {KGV_ENG_SPEED, "-1e999", 0}, {KGV_ENG_SPEED, tiny, 0},
      {KGV_ENG_SPEED, "1e-400", 0},     {KGV_ENG_MODE, "70000", 0},   {KGV_ENG_MODE, "  -3", 0},
      {KGV_PIXEL_X, "99999999999", 0},  {KGV_PIXEL_X, "-1", 0},
      {KGV_PIXEL_X, "123456789012345678901234567890", 0},
  };
  // The reverse of the loop above: 7 with valid 1 must survive a refused call made with valid 0.
  for (const Case& c : refused) {
    set.SetParameter(c.index, "7", 1);
    // Taken from the store instead of written out, because the same 7 prints differently for a
    // double and for an integer parameter.
    const std::string shown = set.GetText(c.index);
    EXPECT_FALSE(set.SetParameter(c.index, c.text.c_str(), 0)) << c.text;
    EXPECT_EQ(ValueOf(set, c.index), 7.0) << c.text;
    EXPECT_EQ(set.GetText(c.index), shown) << c.text;
    EXPECT_EQ(set.GetValid(c.index), 1) << c.text;
  }
  // A text parameter keeps its text and its value.
  set.SetParameter(KGV_REMARK, 5.0, 1);
  // Text and number are kept side by side: "12 screens" is not read as 12, and the 5 stored before
  // remains.
  set.SetParameter(KGV_REMARK, "12 screens", 1);
  EXPECT_EQ(set.GetText(KGV_REMARK), "12 screens");
  EXPECT_EQ(ValueOf(set, KGV_REMARK), 5.0);
  EXPECT_EQ(set.GetValid(KGV_REMARK), 1);
}

// The cut happens when the text is stored, so later reads see the shortened text.
TEST(ParamsStore, TextsKeepAtMost1023Characters) {
  CKGVParameter set;
  const std::string longText(3000, 'x');
  set.SetParameter(KGV_LONG_REMARK, longText.c_str(), 1);
  EXPECT_EQ(set.GetText(KGV_LONG_REMARK), std::string(1023, 'x'));
  // Larger than the 1024 bytes the getter may fill, and preset with 'z', so that a write beyond
  // the terminating zero at index 1023 is visible. The getter takes no size, so a caller must
  // provide the full 1024 bytes.
  char out[1100];
  std::memset(out, 'z', sizeof out);
  set.GetParameter(KGV_LONG_REMARK, out);
  EXPECT_EQ(std::strlen(out), 1023u);
  EXPECT_EQ(out[1024], 'z');  // nothing written past the terminating zero
  // A null text is taken as an empty one and replaces what was there.
  set.SetParameter(KGV_REMARK, static_cast<const char*>(nullptr), 1);
  EXPECT_EQ(set.GetText(KGV_REMARK), "");
}

// The storage type decides the form: three decimals for a double, a rounded whole number for WORD
// and DWORD, the text itself for a string. A small negative number keeps its sign, as "-0.000".
TEST(ParamsStore, TextGetterByStorageType) {
  CKGVParameter set;
  set.SetParameter(KGV_ENG_SPEED, 6.4, 1);
  set.SetParameter(KGV_PIXEL_X, 1000.0, 1);
  set.SetParameter(KGV_ENG_MODE, 2.5, 1);
  set.SetParameter(KGV_REMARK, "No Remark", 1);
  set.SetParameter(KGV_ENG_BEGIN, -0.0004, 1);
  struct Case {
    KGVINDEX index;
    const char* text;
  } cases[] = {{KGV_ENG_SPEED, "6.400"}, {KGV_PIXEL_X, "1000"}, {KGV_ENG_MODE, "3"},
               {KGV_REMARK, "No Remark"}, {KGV_ENG_BEGIN, "-0.000"}};
  // The numbers do not follow the application's locale.
  const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (const Case& c : cases) {
    char out[1024] = {};
    ASSERT_TRUE(set.GetParameter(c.index, out));
    EXPECT_STREQ(out, c.text);
  }
  if (old) std::setlocale(LC_NUMERIC, "C");
}

TEST(ParamsStore, UnitSwitchConvertsLengthsAndResolutionsOnly) {
  CKGVParameter set;
  set.SetUnitSystem(UNIT_INCH, UNIT_INCH);
  // The last argument switches the conversion on. Calls without it, such as the one in ValueOf,
  // work on the stored millimetres even after SetUnitSystem.
  set.SetParameter(KGV_ENG_REPEAT_HEIGHT, 1.0, 1, 1);
  EXPECT_DOUBLE_EQ(ValueOf(set, KGV_ENG_REPEAT_HEIGHT), 25.4);
  double back = 0;
  set.GetParameter(KGV_ENG_REPEAT_HEIGHT, back, 1);
  EXPECT_DOUBLE_EQ(back, 1.0);
  // Lengths are multiplied by 25.4 and resolutions divided by it: 254 / 25.4 = 10.
  set.SetParameter(KGV_RES_X, 254.0, 1, 1);
  EXPECT_DOUBLE_EQ(ValueOf(set, KGV_RES_X), 10.0);
  float f = 0;
  set.GetParameter(KGV_RES_X, f, 1);
  EXPECT_FLOAT_EQ(f, 254.0f);
  // Thickness and top margin are never converted.
  set.SetParameter(KGV_THICKNESS, 1.0, 1, 1);
  set.SetParameter(KGV_OFFSET_Y, 2.0, 1, 1);
  EXPECT_EQ(ValueOf(set, KGV_THICKNESS), 1.0);
  EXPECT_EQ(ValueOf(set, KGV_OFFSET_Y), 2.0);
  // Text forms go through the same conversion.
  set.SetParameter(KGV_ENG_WIDTH, "2", 1, 1);
  EXPECT_DOUBLE_EQ(ValueOf(set, KGV_ENG_WIDTH), 50.8);
  EXPECT_EQ(set.GetText(KGV_ENG_WIDTH, 1), "2.000");
  EXPECT_EQ(set.GetText(KGV_ENG_WIDTH, 0), "50.800");
  // Integer getters: rounded first, then converted and truncated (no second rounding).
  set.SetParameter(KGV_ENG_BEGIN, 50.6, 1);  // rounds to 51 mm = 2.0079 inch
  WORD w = 0;
  // The order of steps shows in the result: 50.6 / 25.4 is 1.992 and would truncate to 1 if the
  // millimetres were not rounded to 51 first.
  set.GetParameter(KGV_ENG_BEGIN, w, 1);
  EXPECT_EQ(w, 2);
  set.SetParameter(KGV_ENG_BEGIN, 76.0, 1);  // 2.992 inch truncates to 2
  DWORD d = 0;
  set.GetParameter(KGV_ENG_BEGIN, d, 1);
  EXPECT_EQ(d, 2u);
  // With the unit word 2 nothing converts.
  set.SetUnitSystem(2, 2);
  set.SetParameter(KGV_ENG_REPEAT_HEIGHT, 1.0, 1, 1);
  EXPECT_EQ(ValueOf(set, KGV_ENG_REPEAT_HEIGHT), 1.0);
  EXPECT_EQ(set.GetResolutionUnit(), 2);
  EXPECT_EQ(set.GetLengthUnit(), 2);
}

// A NaN compares false with both limits, so a plain pair of comparisons would let it through; it
// must end at the lower limit, 0.1 for the zoom. Values exactly on a limit stay as they are.
TEST(ParamsStore, MakeParameterInrangeClampsAndMarksValid) {
  CKGVParameter set;
  struct Case {
    KGVINDEX index;
    double stored, clamped;
  } cases[] = {{KGV_ENG_RES_X, 200.0, 150.0},   {KGV_ENG_RES_X, 4.0, 5.0},
               {KGV_ENG_RES_X, 150.0, 150.0},   {KGV_PIXEL_X, 0.0, 1.0},
               {KGV_ENG_MODE, 12.0, 5.0},       {KGV_START_X, -7000.0, -6000.0},
               {KGV_ZOOM, std::numeric_limits<double>::quiet_NaN(), 0.1},
               {KGV_ENG_COUNT, 65535.0, 65535.0}};
  for (const Case& c : cases) {
    // Stored with valid 0, so the flag found afterwards comes from the range step.
    set.SetParameter(c.index, c.stored, 0);
    EXPECT_TRUE(set.MakeParameterInrange(c.index));
    EXPECT_EQ(ValueOf(set, c.index), c.clamped) << c.index << " " << c.stored;
    EXPECT_EQ(set.GetValid(c.index), 1);
  }
}

// The entries are WORDs and are not limited to a byte: 300 is kept.
TEST(ParamsStore, RastergraphAndItsValidFlag) {
  CKGVParameter set;
  EXPECT_TRUE(set.SetRastergraph(0, 17, 1));
  EXPECT_TRUE(set.SetRastergraph(255, 300, 1));
  WORD v = 0;
  set.GetRastergraph(0, v);
  EXPECT_EQ(v, 17);
  set.GetRastergraph(255, v);
  EXPECT_EQ(v, 300);
  EXPECT_EQ(set.GetValid(KGV_RASTERGRAPH), 1);
  // The whole graph shares one valid flag, so writing a single entry with valid 0 clears it for
  // all 256.
  set.SetRastergraph(3, 1, 0);
  EXPECT_EQ(set.GetValid(KGV_RASTERGRAPH), 0);
}

TEST(ParamsStore, DefaultsCanBeReplaced) {
  CKGVParameter set;
  EXPECT_EQ(set.GetDefaultParameter(KGV_CIRCUMFERENCE), 640.0);
  set.SetDefaultParameter(KGV_CIRCUMFERENCE, 800.0);
  EXPECT_EQ(set.GetDefaultParameter(KGV_CIRCUMFERENCE), 800.0);
  // Takes the defaults held by this set, so the circumference becomes the replaced 800 and not the
  // 640 it began with.
  set.CalcDefaultMaschineParameter();
  EXPECT_EQ(ValueOf(set, KGV_CIRCUMFERENCE), 800.0);
  // Relies on the five machine parameters having consecutive indices; one inserted between them
  // would be checked here too.
  for (int i = KGV_CIRCUMFERENCE; i <= KGV_DRUM_RPM_MAX; ++i) EXPECT_EQ(set.GetValid(i), 1);
  EXPECT_EQ(ValueOf(set, KGV_PLOT_CIRCUMFERENCE), 1207.5);
  EXPECT_EQ(ValueOf(set, KGV_MACHINE_LENGTH), 1140.0);
  EXPECT_EQ(ValueOf(set, KGV_DRUM_RPM_MIN), 300.0);
  EXPECT_EQ(ValueOf(set, KGV_DRUM_RPM_MAX), 1200.0);
}

TEST(ParamsStore, ClearValidAllKeepsTheStartPosition) {
  CKGVParameter set;
  // 101 is the size of the table, reserved entries included, so nothing is zero merely because it
  // was never set.
  for (int i = 0; i < 101; ++i) set.SetParameter(i, 3.0, 1);
  set.SetParameter(KGV_REMARK, "remark", 1);
  // Differs from the 3 stored everywhere else, so a start position that was cleared or refilled
  // would be noticed.
  set.SetParameter(KGV_START_X, 12.5, 1);
  set.ClearValidAll();
  EXPECT_EQ(set.GetText(KGV_REMARK), "0.0");
  EXPECT_EQ(ValueOf(set, KGV_START_X), 12.5);
  EXPECT_EQ(set.GetValid(KGV_START_X), 1);
  EXPECT_EQ(ValueOf(set, KGV_ENG_SPEED), 0.0);
  EXPECT_EQ(set.GetValid(KGV_ENG_SPEED), 0);
  EXPECT_EQ(ValueOf(set, KGV_THICKNESS_OFF), 0.0);
  EXPECT_EQ(set.GetValid(KGV_RESERVED_100), 0);
}

TEST(ParamsStore, CopyTakesTheListedParametersRoundedByType) {
  CKGVParameter source, target;
  // 2.6 separates the types after the copy: a double stays 2.6, a WORD or DWORD becomes 3. The
  // source flags are 0, so valid flags in the target are set by the copy itself.
  for (int i = 0; i < 101; ++i) source.SetParameter(i, 2.6, 0);
  source.SetParameter(KGV_REMARK, "from source", 0);
  source.SetParameter(KGV_RASTER_FILENAME, "raster.pgm", 0);
  source.SetParameter(KGV_FILENAME, "/a/b.sep", 0);
  // Doubling the index makes each entry different and takes the upper half beyond 255; entry 255
  // holds 510, which a byte could not carry.
  for (int g = 0; g < 256; ++g) source.SetRastergraph(static_cast<WORD>(g), static_cast<WORD>(g * 2), 0);
  target.SetParameter(KGV_FILENAME, "/t/target.sep", 0);
  target.CopyParametersFrom(source);

  // Mostly the reserved entries and the position group (86 to 89). The others are the file name
  // (1), 10, 11, the raster graph (75), the long remark (92), 97 and 99. A parameter added to the
  // copy must leave this list.
  const int notCopied[] = {0,  1,  10, 11, 14, 15, 32, 33, 51, 52, 69, 70, 75, 77, 78,
                           84, 85, 86, 87, 88, 89, 90, 91, 92, 97, 99, 100};
  for (int i = 0; i < 101; ++i) {
    bool skipped = false;
    for (int n : notCopied) skipped |= n == i;
    SCOPED_TRACE("index " + std::to_string(i));
    const PARTYPE type = CKGVParameter::GetTypeOf(i);
    if (skipped) {
      if (i != KGV_RASTERGRAPH) {  // the graph copy marks it
        EXPECT_EQ(target.GetValid(i), 0);
      }
      if (type != PT_STRING) {
        EXPECT_EQ(ValueOf(target, i), 0.0);
      }
      continue;
    }
    // Set although the source held 0: the copy marks what it takes as valid.
    EXPECT_EQ(target.GetValid(i), 1);
    if (type == PT_DOUBLE) {
      EXPECT_EQ(ValueOf(target, i), 2.6);
    }
    if (type == PT_WORD || type == PT_DWORD) {
      EXPECT_EQ(ValueOf(target, i), 3.0);
    }
  }
  EXPECT_EQ(target.GetText(KGV_REMARK), "from source");
  EXPECT_EQ(target.GetText(KGV_RASTER_FILENAME), "raster.pgm");
  EXPECT_EQ(target.GetText(KGV_FILENAME), "/t/target.sep");
  WORD v = 0;
  target.GetRastergraph(255, v);
  EXPECT_EQ(v, 510);
  EXPECT_EQ(target.GetValid(KGV_RASTERGRAPH), 1);
}

}  // namespace
