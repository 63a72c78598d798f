// The parameter computations: defaults, the reaction to a changed parameter
// (checked by its invariants) and the engraver check's marks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "faultbook/faultbook.h"
#include "orv/machine_records.h"
#include "params/kgv_parameter.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"
#include "units/speed_conversions.h"

namespace {

// Accurate to better than 1e-12, which is enough for the comparisons within 1e-9 below.
constexpr double kPi = 3.14159265359;

class ParamsCompute : public orvtest::HomeTest {
 protected:
  // A file of rows x pixels at the two resolutions, machine defaults set.
  static void MakeFile(CKGVParameter& set, DWORD rows, double resX, DWORD pixels, double resY,
                       DWORD drop = 0) {
    // X runs along the width and counts rows, Y runs around the circumference and counts the
    // pixels of a row. The size in mm follows from count / resolution: 2000 rows at 10 are 200 mm,
    // 3000 pixels at 20 are 150 mm.
    set.SetParameter(KGV_PIXEL_X, rows, 1);
    set.SetParameter(KGV_PIXEL_Y, pixels, 1);
    set.SetParameter(KGV_DROP, drop, 1);
    set.SetParameter(KGV_RES_X, resX, 1);
    set.SetParameter(KGV_RES_Y, resY, 1);
    set.CalcDefaultMaschineParameter();
  }
  // Reads the whole log file anew on each call, so it includes what the check has just written.
  static std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }
  // 300 x 200 mm, 2 repeats with offset 10 and start 5 on 400 mm: 15 mm too long.
  static void TooLongForTheCircumference(CKGVParameter& set) {
    // The sum is 5 + 2 * 200 + 10 = 415 mm on 400. The engraving values match the size of the
    // file, so the length is the one thing that does not fit.
    MakeFile(set, 3000, 10.0, 2000, 10.0);
    set.SetParameter(KGV_CIRCUMFERENCE, 400.0, 1);
    set.SetParameter(KGV_ENG_RES_Y, 10.0, 1);
    set.SetParameter(KGV_ENG_REPEAT_WIDTH, 300.0, 1);
    set.SetParameter(KGV_ENG_WIDTH, 300.0, 1);
    set.SetParameter(KGV_ENG_REPEAT_HEIGHT, 200.0, 1);
    set.SetParameter(KGV_ENG_REPEATS, DWORD{2}, 1);
    set.SetParameter(KGV_OFFSET_Y, 10.0, 1);
    set.SetParameter(KGV_START_Y, 5.0, 1);
  }

  const KGVFileContext sepOnEngraver{MASCHINENGRUPPE_ENGRAVER2, FT_SEP};
  const KGVFileContext sepOnFlexo6{MASCHINENGRUPPE_FLEXO6, FT_SEP};
};

TEST_F(ParamsCompute, DefaultEngravingOfASeparationFile) {
  CKGVParameter set;
  // A drop of 1500 out of 3000 pixels is half a row, which the engraving drop below has to keep.
  MakeFile(set, 2000, 10.0, 3000, 20.0, 1500);
  ASSERT_TRUE(set.CalcDefaultEngravingParameter(sepOnEngraver));
  EXPECT_EQ(set.Get<double>(KGV_CIRCUMFERENCE), 640.0);
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_REPEAT_WIDTH), 200.0);
  EXPECT_EQ(set.Get<DWORD>(KGV_ENG_REPEATS), 4u);  // 640 / 150 = 4.27
  // Four repeats are stretched from 150 to 640 / 4 = 160 mm, so that they close around the
  // cylinder. The 3000 pixels then spread over 160 mm, which gives the 18.75 below.
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_REPEAT_HEIGHT), 160.0);
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_DROP), 80.0);  // half the repeat, as the drop is half the row
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_RES_X), 10.0);
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_RES_Y), 18.75);
  EXPECT_EQ(set.Get<double>(KGV_ENG_WIDTH), 1600.0);
  EXPECT_EQ(set.Get<double>(KGV_ENG_MODE), 2.0);
  // 6.4 m/s on a circumference of 0.64 m are 10 turns a second, or 600 rpm.
  EXPECT_EQ(set.Get<double>(KGV_ENG_SPEED), 6.4);
  EXPECT_EQ(set.Get<double>(KGV_ENG_FOCUS), 125.0);
  EXPECT_EQ(set.Get<double>(KGV_ENG_LASER_POWER), 500.0);
  // The width of 1600 mm at 10 rows per mm takes 16000 turns, which is 1600 s or 26.7 minutes,
  // rounded to 27.
  EXPECT_EQ(set.Get<double>(KGV_ENG_TIME), 27.0);  // 16000 turns of 0.1 s
  EXPECT_EQ(set.GetText(KGV_REMARK), "No Remark");
  // Every index in this span must be marked valid, including those whose value is not checked
  // above. The loop relies on the engraving parameters being numbered without gaps.
  for (int i = KGV_ENG_REPEAT_WIDTH; i <= KGV_ENG_COUNT; ++i) EXPECT_EQ(set.GetValid(i), 1) << i;
}

TEST_F(ParamsCompute, DefaultEngravingOfOtherFilesAndOnFlexo6) {
  CKGVParameter colour;
  MakeFile(colour, 2000, 10.0, 3000, 20.0);
  colour.CalcDefaultEngravingParameter({MASCHINENGRUPPE_ENGRAVER2, FT_C08});
  // A colour file gets a resolution of its own here. The size of the file would give 2000 / 200 =
  // 10 across, as for the separation.
  EXPECT_DOUBLE_EQ(colour.Get<double>(KGV_ENG_RES_X), 13.33333333);
  EXPECT_EQ(colour.Get<double>(KGV_ENG_RES_Y), 30.0);
  EXPECT_EQ(colour.Get<double>(KGV_ENG_FOCUS), 94.0);

  CKGVParameter foreign;  // a 1-bit foreign image counts as a separation here
  // Same size as the separation in the test above, so the same 3000 / 160 = 18.75 must come out.
  MakeFile(foreign, 2000, 10.0, 3000, 20.0);
  foreign.CalcDefaultEngravingParameter({MASCHINENGRUPPE_ENGRAVER2, FT_FOREIGN_1BIT});
  EXPECT_DOUBLE_EQ(foreign.Get<double>(KGV_ENG_RES_Y), 18.75);

  CKGVParameter flexo;
  MakeFile(flexo, 2000, 10.0, 3000, 20.0);
  flexo.CalcDefaultEngravingParameter(sepOnFlexo6);
  // The flexo default keeps the file at its own size, 150 mm high and 200 mm wide, with one
  // repeat. It is not stretched to close around the cylinder.
  EXPECT_EQ(flexo.Get<DWORD>(KGV_ENG_REPEATS), 1u);
  EXPECT_DOUBLE_EQ(flexo.Get<double>(KGV_ENG_REPEAT_HEIGHT), 150.0);
  EXPECT_DOUBLE_EQ(flexo.Get<double>(KGV_ENG_WIDTH), 200.0);
  EXPECT_EQ(flexo.Get<double>(KGV_ENG_MODE), 1.0);
}

TEST_F(ParamsCompute, UnsetSetupCircumferenceFallsBackToTheDefault) {
  // A setup value of 0 is treated as not set, and the default of 640 takes its place.
  HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, 0.0);
  CKGVParameter set;
  MakeFile(set, 2000, 10.0, 3000, 20.0);
  set.CalcDefaultEngravingParameter(sepOnEngraver);
  EXPECT_EQ(set.Get<double>(KGV_CIRCUMFERENCE), 640.0);
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_REPEAT_HEIGHT), 160.0);
  // A circumference of 0 taken literally would give a repeat height of 0 and an infinite
  // resolution.
  EXPECT_TRUE(std::isfinite(set.Get<double>(KGV_ENG_RES_Y)));
  EXPECT_NE(Log().find("Setup value 71"), std::string::npos);

  // The reaction to a circumference change reads the setup value too.
  set.SetDefaultParameter(KGV_CIRCUMFERENCE, 800.0);
  // The setup value is still 0, so the 800 put in as the default must win over both the setup
  // value and the 640 from before. The repeats are then fitted to 800.
  set.CalcEngravingParameterReaktion(sepOnEngraver, KGV_CIRCUMFERENCE);
  EXPECT_EQ(set.Get<double>(KGV_CIRCUMFERENCE), 800.0);
  EXPECT_DOUBLE_EQ(set.Get<DWORD>(KGV_ENG_REPEATS) * set.Get<double>(KGV_ENG_REPEAT_HEIGHT), 800.0);
}

TEST_F(ParamsCompute, DefaultRaster) {
  CKGVParameter set;
  set.CalcDefaultRasterParameter();
  // Both start at values that differ from the expected ones, so an entry that is not written fails
  // the test. The curve falls: 0 maps to 255 and 255 to 0.
  WORD first = 0, last = 1;
  set.GetRastergraph(0, first);
  set.GetRastergraph(255, last);
  EXPECT_EQ(first, 255);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(set.Get<double>(KGV_RASTER_TYPE), 1.0);
  EXPECT_EQ(set.Get<double>(KGV_RASTER_THRESHOLD), 127.0);
  EXPECT_EQ(set.Get<double>(KGV_RASTER_WIDTH), 27.0);
  EXPECT_EQ(set.Get<double>(KGV_RASTER_ANGLE), 15.0);
  // Read as a number, this parameter gives the 256 entries of the curve, indexed 0 to 255.
  EXPECT_EQ(set.Get<double>(KGV_RASTERGRAPH), 256.0);
  EXPECT_EQ(set.GetValid(KGV_RASTERGRAPH), 1);
}

// On an engraver the repeat always fills the circumference a whole number of times.
TEST_F(ParamsCompute, EngraverReactionKeepsRepeatsTimesHeightOnTheCircumference) {
  // Covers heights that divide 640 badly and heights beyond it. For 900 and 5000 the quotient is
  // below 1, and there must still be one repeat.
  for (double height : {50.0, 100.0, 170.0, 333.3, 640.0, 900.0, 5000.0}) {
    SCOPED_TRACE(height);
    CKGVParameter set;
    MakeFile(set, 2000, 10.0, 3000, 20.0, 750);
    set.CalcDefaultEngravingParameter(sepOnEngraver);
    set.SetParameter(KGV_ENG_REPEAT_HEIGHT, height, 1);
    set.CalcEngravingParameterReaktion(sepOnEngraver, KGV_ENG_REPEAT_HEIGHT);
    // The number of repeats is whole, so the height has to give way: the requested value is a
    // wish, and r * h = 640 is the rule.
    const DWORD r = set.Get<DWORD>(KGV_ENG_REPEATS);
    const double h = set.Get<double>(KGV_ENG_REPEAT_HEIGHT);
    EXPECT_GE(r, 1u);
    EXPECT_NEAR(r * h, 640.0, 1e-9);
    // The drop is 750 of 3000 pixels, a quarter of the row, and stays a quarter of whatever height
    // results.
    EXPECT_NEAR(set.Get<double>(KGV_ENG_DROP), h * 0.25, 1e-9);
    // A repeat keeps its 3000 pixels, so a new height changes the resolution around.
    EXPECT_NEAR(set.Get<double>(KGV_ENG_RES_Y), 3000.0 / h, 1e-9);
  }
  // The other direction, where the count is given and the height follows. Three repeats give h =
  // 213.33 and, through the aspect, w = 284.44 and a resolution across of 7.03.
  for (DWORD repeats : {1u, 3u, 7u}) {
    CKGVParameter set;
    MakeFile(set, 2000, 10.0, 3000, 20.0);
    set.CalcDefaultEngravingParameter(sepOnEngraver);
    set.SetParameter(KGV_ENG_REPEATS, repeats, 1);
    set.CalcEngravingParameterReaktion(sepOnEngraver, KGV_ENG_REPEATS);
    const double h = set.Get<double>(KGV_ENG_REPEAT_HEIGHT);
    const double w = set.Get<double>(KGV_ENG_REPEAT_WIDTH);
    EXPECT_NEAR(repeats * h, 640.0, 1e-9);
    EXPECT_NEAR(w / h, 200.0 / 150.0, 1e-12);  // the file's aspect
    EXPECT_NEAR(set.Get<double>(KGV_ENG_RES_X), 2000.0 / w, 1e-9);
    // The focus must follow the new resolution across. Using the conversion function itself keeps
    // the test independent of its rounding.
    EXPECT_EQ(set.Get<double>(KGV_ENG_FOCUS), patternio::FocusFromResolution(2000.0 / w));
  }
}

TEST_F(ParamsCompute, EngraverReactionToCircumferenceWidthAndResolution) {
  CKGVParameter set;
  MakeFile(set, 2000, 10.0, 3000, 20.0);
  set.CalcDefaultEngravingParameter(sepOnEngraver);
  // Just the setup value is changed. The set still holds 640 until the reaction fetches the new
  // circumference.
  HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, 1000.0);
  set.CalcEngravingParameterReaktion(sepOnEngraver, KGV_CIRCUMFERENCE);
  EXPECT_EQ(set.Get<double>(KGV_CIRCUMFERENCE), 1000.0);
  EXPECT_EQ(set.Get<DWORD>(KGV_ENG_REPEATS), 6u);  // 1000 / 160 = 6.25
  EXPECT_NEAR(6 * set.Get<double>(KGV_ENG_REPEAT_HEIGHT), 1000.0, 1e-9);

  // Goes on with the set as the step before left it. 2000 rows on 400 mm are 5 per mm, and half
  // the resolution doubles the focus from 125 to 250.
  set.SetParameter(KGV_ENG_REPEAT_WIDTH, 400.0, 1);
  set.CalcEngravingParameterReaktion(sepOnEngraver, KGV_ENG_REPEAT_WIDTH);
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_RES_X), 5.0);
  EXPECT_EQ(set.Get<double>(KGV_ENG_FOCUS), 250.0);

  set.SetParameter(KGV_ENG_RES_X, 13.3333333, 1);
  set.CalcEngravingParameterReaktion(sepOnEngraver, KGV_ENG_RES_X);
  EXPECT_EQ(set.Get<double>(KGV_ENG_FOCUS), 94.0);

  // Not a separation: a width change leaves the resolution alone.
  CKGVParameter colour;
  MakeFile(colour, 2000, 10.0, 3000, 20.0);
  colour.CalcDefaultEngravingParameter({MASCHINENGRUPPE_ENGRAVER2, FT_C08});
  // Doubling the width would halve the resolution of a separation. Here the resolution must stay
  // at the colour default.
  colour.SetParameter(KGV_ENG_REPEAT_WIDTH, 400.0, 1);
  colour.CalcEngravingParameterReaktion({MASCHINENGRUPPE_ENGRAVER2, FT_C08}, KGV_ENG_REPEAT_WIDTH);
  EXPECT_DOUBLE_EQ(colour.Get<double>(KGV_ENG_RES_X), 13.33333333);
}

TEST_F(ParamsCompute, EngraverReactionLimitsSpeedAndRoundsAndTimes) {
  CKGVParameter set;
  MakeFile(set, 2000, 10.0, 3000, 20.0);
  set.CalcDefaultEngravingParameter(sepOnEngraver);
  // 640 mm at 300 .. 1200 rpm: 3.2 .. 12.8 m/s.
  struct Case {
    double speed, limited;
  } cases[] = {{50.0, 12.8}, {1.0, 3.2}, {6.4567, 6.457}};
  // The first two speeds lie outside the limits and are set to the nearest one: 0.64 m * 1200 / 60
  // = 12.8 and 0.64 m * 300 / 60 = 3.2. The third lies inside and is only rounded to three
  // decimals.
  for (const Case& c : cases) {
    set.SetParameter(KGV_ENG_SPEED, c.speed, 1);
    // Set again in each pass, because the reaction writes the rounded values back. Focus and power
    // go to whole numbers, the pulse extension to one decimal, although the speed is what is
    // reported as changed.
    set.SetParameter(KGV_ENG_FOCUS, 93.6, 1);
    set.SetParameter(KGV_ENG_LASER_POWER, 500.4, 1);
    set.SetParameter(KGV_ENG_PULSE_EXTENSION, 1.25, 1);
    set.CalcEngravingParameterReaktion(sepOnEngraver, KGV_ENG_SPEED);
    EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_SPEED), c.limited);
    EXPECT_EQ(set.Get<double>(KGV_ENG_FOCUS), 94.0);
    EXPECT_EQ(set.Get<double>(KGV_ENG_LASER_POWER), 500.0);
    EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_PULSE_EXTENSION), 1.3);
  }
  // Time from the limited speed and width x resolution pixels.
  set.SetParameter(KGV_ENG_SPEED, 6.4, 1);
  set.CalcEngravingParameterReaktion(sepOnEngraver, KGV_ENG_SPEED);
  EXPECT_EQ(set.Get<double>(KGV_ENG_TIME),
            patternio::EngravingTimeForGroup(MASCHINENGRUPPE_ENGRAVER2, 1600, 6.4, 640, 16000, 2));
  // The line above compares with the same conversion function the test relies on. The plain number
  // also pins the result of that function.
  EXPECT_EQ(set.Get<double>(KGV_ENG_TIME), 27.0);
}

// Flexo 6, endless: the repeat fills the circumference on the material
// (U + 2 pi t), and the zoom always matches the repeat height.
TEST_F(ParamsCompute, Flexo6EndlessReactionInvariants) {
  // The steps run one after another on the same set, so each starts from what the last one left,
  // such as the thickness of 1.7. Changing their order changes what is tested. The height of 1e6
  // checks that one repeat remains when nothing fits.
  struct Step {
    KGVINDEX changed;
    double value;
  } steps[] = {{KGV_ENG_REPEAT_HEIGHT, 200.0}, {KGV_ZOOM, 50.0},     {KGV_ENG_REPEATS, 5.0},
               {KGV_THICKNESS, 1.7},           {KGV_ENDLESS, 1.0},   {KGV_CIRCUMFERENCE, 0.0},
               {KGV_ENG_REPEAT_HEIGHT, 1e6},   {KGV_ZOOM, 333.0}};
  CKGVParameter set;
  MakeFile(set, 3000, 10.0, 2000, 10.0);  // the pattern is 200 mm high
  set.CalcDefaultEngravingParameter(sepOnFlexo6);
  set.SetParameter(KGV_ENDLESS, WORD{1}, 1);
  set.SetParameter(KGV_THICKNESS, 1.0, 1);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.changed);
    // The number of repeats is stored as a DWORD, the other values as double. For the
    // circumference nothing is set, as the reaction takes it from the setup, so the 0.0 in its
    // step is not used.
    if (s.changed == KGV_ENG_REPEATS)
      set.SetParameter(s.changed, static_cast<DWORD>(s.value), 1);
    else if (s.changed != KGV_CIRCUMFERENCE)
      set.SetParameter(s.changed, s.value, 1);
    set.CalcEngravingParameterReaktion(sepOnFlexo6, s.changed);
    const double outer = set.Get<double>(KGV_CIRCUMFERENCE) + 2 * kPi * set.Get<double>(KGV_THICKNESS);
    const DWORD r = set.Get<DWORD>(KGV_ENG_REPEATS);
    const double h = set.Get<double>(KGV_ENG_REPEAT_HEIGHT);
    EXPECT_GE(r, 1u);
    // With a thickness of 1 mm, for example, the outer circumference is 640 + 6.283 = 646.283.
    // Five repeats are then 129.257 mm high, at a zoom of 64.63.
    EXPECT_NEAR(r * h, outer, 1e-9);
    EXPECT_NEAR(set.Get<double>(KGV_ZOOM), h / 200.0 * 100.0, 1e-9);
    // A count asked for directly must survive. In the other steps it may change to make the height
    // fit.
    if (s.changed == KGV_ENG_REPEATS) {
      EXPECT_EQ(r, 5u);
    }
  }
  // The time uses the material's circumference and the run-out width.
  const double outer = 640.0 + 2 * kPi * 1.7;
  const double w = set.Get<double>(KGV_ENG_WIDTH);
  // Below 45 mm the width is tripled, from there on 90 mm are added. Both rules give 135 at 45 mm,
  // so there is no jump.
  const double runout = w < 45.0 ? 3 * w : w + 90.0;
  // 300 to 1200 rpm on 650.68 mm allow 3.25 to 13.01 m/s, so the 6.4 passes unchanged.
  const double speed = std::min(std::max(6.4, outer * 0.001 * 300 / 60), outer * 0.001 * 1200 / 60);
  EXPECT_EQ(set.Get<double>(KGV_ENG_TIME),
            patternio::EngravingTimeForGroup(MASCHINENGRUPPE_FLEXO6, w, speed, outer,
                                             static_cast<DWORD>(runout * set.Get<double>(KGV_ENG_RES_X)), 1));
}

TEST_F(ParamsCompute, Flexo6NotEndlessZoomAndHeightFollowEachOther) {
  CKGVParameter set;
  MakeFile(set, 3000, 10.0, 2000, 10.0);
  set.CalcDefaultEngravingParameter(sepOnFlexo6);
  set.SetParameter(KGV_ENDLESS, WORD{0}, 1);
  // Without endless the height is taken as given and not fitted to the circumference: 250 of 200
  // mm is a zoom of 125.
  set.SetParameter(KGV_ENG_REPEAT_HEIGHT, 250.0, 1);
  set.CalcEngravingParameterReaktion(sepOnFlexo6, KGV_ENG_REPEAT_HEIGHT);
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ZOOM), 125.0);
  EXPECT_EQ(set.Get<DWORD>(KGV_ENG_REPEATS), 1u);
  set.SetParameter(KGV_ZOOM, 80.0, 1);
  // The way back, from zoom to height: 80 % of 200 mm are 160.
  set.CalcEngravingParameterReaktion(sepOnFlexo6, KGV_ZOOM);
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_REPEAT_HEIGHT), 160.0);

  // Endless switched off: one repeat of the file's own size; a separation
  // engraves a third of its width.
  set.SetParameter(KGV_ENG_REPEATS, DWORD{3}, 1);
  // Endless is already 0 here, and the call reports it as the changed parameter. The three repeats
  // and the zoom of 80 have to go back to 1 and 100.
  set.CalcEngravingParameterReaktion(sepOnFlexo6, KGV_ENDLESS);
  EXPECT_EQ(set.Get<double>(KGV_ZOOM), 100.0);
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_REPEAT_HEIGHT), 200.0);
  EXPECT_EQ(set.Get<DWORD>(KGV_ENG_REPEATS), 1u);
  // The file is 300 mm wide, and a separation gets a third of it, 100.
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_REPEAT_WIDTH), 100.0);
  EXPECT_DOUBLE_EQ(set.Get<double>(KGV_ENG_WIDTH), 100.0);

  CKGVParameter colour;
  const KGVFileContext c08{MASCHINENGRUPPE_FLEXO6, FT_C08};
  MakeFile(colour, 3000, 10.0, 2000, 10.0);
  colour.CalcDefaultEngravingParameter(c08);
  // The same change on a colour file keeps the full 300 mm, so the division by three depends on
  // the file type.
  colour.CalcEngravingParameterReaktion(c08, KGV_ENDLESS);
  EXPECT_DOUBLE_EQ(colour.Get<double>(KGV_ENG_REPEAT_WIDTH), 300.0);
  EXPECT_DOUBLE_EQ(colour.Get<double>(KGV_ENG_WIDTH), 300.0);
}

TEST_F(ParamsCompute, Flexo6ThicknessOffClearsThicknessAndRefits) {
  CKGVParameter set;
  MakeFile(set, 3000, 10.0, 2000, 10.0);
  set.CalcDefaultEngravingParameter(sepOnFlexo6);
  set.SetParameter(KGV_ENDLESS, WORD{1}, 1);
  set.SetParameter(KGV_THICKNESS, 2.0, 1);
  set.SetParameter(KGV_ENG_REPEAT_HEIGHT, 200.0, 1);
  // This first fit uses the circumference on the material, 640 + 4 pi = 652.57 mm. Without it the
  // test could not show that the next reaction goes back to the bare 640.
  set.CalcEngravingParameterReaktion(sepOnFlexo6, KGV_ENG_REPEAT_HEIGHT);
  set.SetParameter(KGV_THICKNESS_OFF, WORD{1}, 1);
  set.CalcEngravingParameterReaktion(sepOnFlexo6, KGV_THICKNESS_OFF);
  EXPECT_EQ(set.Get<double>(KGV_THICKNESS), 0.0);
  EXPECT_NEAR(set.Get<DWORD>(KGV_ENG_REPEATS) * set.Get<double>(KGV_ENG_REPEAT_HEIGHT), 640.0, 1e-9);
  // The file is 200 mm high, so the zoom in percent is the height divided by 2.
  EXPECT_NEAR(set.Get<double>(KGV_ZOOM), set.Get<double>(KGV_ENG_REPEAT_HEIGHT) / 2.0, 1e-9);
}

TEST_F(ParamsCompute, EngraverCheckMarks) {
  struct Case {
    const char* what;
    int group;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    void (*change)(CKGVParameter&);
    // The index of the one parameter to be marked. Several cases name the same index twice, as a
    // value can get an error and a warning together.
    int errorAt, warningAt;  // -1: none expected there
  } cases[] = {
      {"consistent", MASCHINENGRUPPE_ENGRAVER2, [](CKGVParameter&) {}, -1, -1},
      {"too few pixels around", MASCHINENGRUPPE_ENGRAVER2,
       [](CKGVParameter& s) { s.SetParameter(KGV_ENG_RES_Y, 3.0, 1); }, KGV_ENG_RES_Y, KGV_ENG_RES_Y},
      {"near the upper bound", MASCHINENGRUPPE_ENGRAVER2,
       [](CKGVParameter& s) { s.SetParameter(KGV_ENG_RES_Y, 119950.0 / 640.0, 1); }, -1, KGV_ENG_RES_Y},
      {"multibeam allows more", MASCHINENGRUPPE_MULTIBEAM,
       [](CKGVParameter& s) { s.SetParameter(KGV_ENG_RES_Y, 119950.0 / 640.0, 1); }, -1, -1},
      {"resolution too low", MASCHINENGRUPPE_ENGRAVER2,
       [](CKGVParameter& s) { s.SetParameter(KGV_ENG_RES_X, 4.0, 1); }, KGV_ENG_RES_X, -1},
      {"begin beyond repeat", MASCHINENGRUPPE_ENGRAVER2,
       [](CKGVParameter& s) { s.SetParameter(KGV_ENG_BEGIN, 150.0, 1); }, KGV_ENG_BEGIN, KGV_ENG_BEGIN},
      {"repeat width", MASCHINENGRUPPE_ENGRAVER2,
       [](CKGVParameter& s) { s.SetParameter(KGV_ENG_REPEAT_WIDTH, 140.0, 1); }, -1, KGV_ENG_REPEAT_WIDTH},
      {"repeat height", MASCHINENGRUPPE_ENGRAVER2,
       [](CKGVParameter& s) { s.SetParameter(KGV_ENG_REPEAT_HEIGHT, 160.0, 1); }, -1, KGV_ENG_REPEAT_HEIGHT},
      {"drop", MASCHINENGRUPPE_ENGRAVER2,
       [](CKGVParameter& s) { s.SetParameter(KGV_ENG_DROP, 1.0, 1); }, -1, KGV_ENG_DROP},
      {"too many pixels in all repeats", MASCHINENGRUPPE_ENGRAVER2,
       [](CKGVParameter& s) { s.SetParameter(KGV_ENG_REPEATS, DWORD{43}, 1); }, KGV_ENG_REPEATS, -1},
  };
  // The base set has 640 * 18.75 = 12000 pixels around and passes without marks. Each case
  // disturbs one value: a resolution of 3 leaves 1920 pixels, 119950 / 640 brings it close to
  // 120000, and 43 repeats of 3000 pixels make 129000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKGVParameter set;
    // 2000 rows at 20/mm (100 mm), 3000 pixels at 20/mm (150 mm).
    MakeFile(set, 2000, 20.0, 3000, 20.0);
    set.SetParameter(KGV_CIRCUMFERENCE, 640.0, 1);
    set.SetParameter(KGV_ENG_RES_X, 20.0, 1);
    set.SetParameter(KGV_ENG_RES_Y, 18.75, 1);
    set.SetParameter(KGV_ENG_REPEAT_WIDTH, 100.0, 1);
    set.SetParameter(KGV_ENG_REPEAT_HEIGHT, 150.0, 1);
    set.SetParameter(KGV_ENG_REPEATS, DWORD{4}, 1);
    // These two marks belong to no case, so the loop below fails if the check does not clear old
    // marks before it sets new ones.
    set.SetFehlerFlag(KGV_ZOOM);  // stale marks go
    set.SetWarningFlag(KGV_PIXEL_X);
    c.change(set);
    set.EngravingParameterFehlermarkierung({c.group, FT_SEP});
    // Goes through indices 0 to 100, so a mark in the wrong place is noticed as well as one that
    // is absent.
    for (int i = 0; i < 101; ++i) {
      EXPECT_EQ(set.GetFehlerFlag(i), i == c.errorAt ? 1 : 0) << "error at " << i;
      EXPECT_EQ(set.GetWarningFlag(i), i == c.warningAt ? 1 : 0) << "warning at " << i;
    }
  }
}

TEST_F(ParamsCompute, Flexo6CheckMarksAPatternLongerThanTheCircumference) {
  // The pattern is too long in both modes: even without the offset, 5 + 2 * 200 = 405 mm do not
  // fit on 400.
  for (WORD endless : {WORD{0}, WORD{1}}) {
    SCOPED_TRACE(endless);
    CKGVParameter set;
    TooLongForTheCircumference(set);
    set.SetParameter(KGV_ENDLESS, endless, 1);
    set.EngravingParameterFehlermarkierung(sepOnFlexo6);
    // These values make up the length of the pattern or the room for it, so changing one of them
    // could make it fit, and all are marked.
    for (int i : {KGV_START_Y, KGV_ENG_REPEAT_HEIGHT, KGV_ENG_REPEATS, KGV_OFFSET_Y, KGV_THICKNESS, KGV_ZOOM})
      EXPECT_EQ(set.GetFehlerFlag(i), 1) << i;
    EXPECT_EQ(set.GetWarningFlag(KGV_ENG_REPEATS), 1);  // more than one repeat
    EXPECT_EQ(set.GetFehlerFlag(KGV_ENG_RES_Y), 0);     // 4000 pixels around
    // The logged top margin is the offset of 10 in the normal mode and 0 in endless mode. The rest
    // of the line is the same.
    const std::string line = endless ? "dStartY 5.00,  dRepeatHeight 200.00,  dTopMargin 0.00,  dCircumference 400.00 \n"
                                     : "dStartY 5.00,  dRepeatHeight 200.00,  dTopMargin 10.00,  dCircumference 400.00 \n";
    EXPECT_NE(Log().find(line), std::string::npos);

    // With the thickness switched off it is not marked; a fitting pattern has no marks.
    set.SetParameter(KGV_THICKNESS_OFF, WORD{1}, 1);
    set.EngravingParameterFehlermarkierung(sepOnFlexo6);
    EXPECT_EQ(set.GetFehlerFlag(KGV_THICKNESS), 0);
    // One repeat needs at most 5 + 200 + 10 = 215 of the 400 mm. The marks of the two checks
    // before must be gone as well.
    set.SetParameter(KGV_ENG_REPEATS, DWORD{1}, 1);
    set.EngravingParameterFehlermarkierung(sepOnFlexo6);
    for (int i = 0; i < 101; ++i) {
      EXPECT_EQ(set.GetFehlerFlag(i), 0) << i;
      EXPECT_EQ(set.GetWarningFlag(i), 0) << i;
    }
  }
}

TEST_F(ParamsCompute, AcceptedRangesAreWhatTheCheckAccepts) {
  auto engraverFile = [](CKGVParameter& set) {
    MakeFile(set, 2000, 20.0, 3000, 20.0);
    // A circumference of 3000 mm with 20 pixels per mm gives 60000 pixels around, well inside the
    // limits, so the bounds of each parameter can be reached by changing it alone.
    set.SetParameter(KGV_CIRCUMFERENCE, 3000.0, 1);
    set.SetParameter(KGV_ENG_RES_X, 20.0, 1);
    set.SetParameter(KGV_ENG_RES_Y, 20.0, 1);
    set.SetParameter(KGV_ENG_REPEAT_WIDTH, 100.0, 1);
    set.SetParameter(KGV_ENG_REPEAT_HEIGHT, 150.0, 1);
    set.SetParameter(KGV_ENG_REPEATS, DWORD{20}, 1);
  };
  auto flexoFile = [](CKGVParameter& set) { TooLongForTheCircumference(set); };
  // The flexo bounds follow from the 15 mm excess. The height may be (400 - 5 - 10) / 2 = 192.5.
  // The offset would have to be 400 - 400 - 5 = -5 and the start -10, so neither can fit. A
  // thickness of 15 / (2 pi) = 2.39 mm makes up the excess.
  struct Case {
    int group;
    void (*make)(CKGVParameter&);
    int index;
    // Pixel counts are judged after rounding, which is why half pixels appear: 120000.5 / 3000 is
    // the highest resolution on the engraver, 2499.5 / 400 the lowest on the flexo machine.
    double lo, hi;  // expected; lo above hi: nothing fits
  } cases[] = {
      {MASCHINENGRUPPE_ENGRAVER2, engraverFile, KGV_ENG_RES_Y, 5.0, 120000.5 / 3000},
      {MASCHINENGRUPPE_ENGRAVER2, engraverFile, KGV_ENG_RES_X, 5.0, 150.0},
      {MASCHINENGRUPPE_ENGRAVER2, engraverFile, KGV_ENG_BEGIN, 0.0, 100.0},
      {MASCHINENGRUPPE_ENGRAVER2, engraverFile, KGV_ENG_REPEATS, 1.0, 42.0},
      {MASCHINENGRUPPE_FLEXO6, flexoFile, KGV_ENG_REPEATS, 1.0, 1.0},
      {MASCHINENGRUPPE_FLEXO6, flexoFile, KGV_ENG_REPEAT_HEIGHT, 0.1, 192.5},
      {MASCHINENGRUPPE_FLEXO6, flexoFile, KGV_OFFSET_Y, 0.0, -5.0},
      {MASCHINENGRUPPE_FLEXO6, flexoFile, KGV_START_Y, 0.0, -10.0},
      {MASCHINENGRUPPE_FLEXO6, flexoFile, KGV_THICKNESS, 15.0 / (2 * kPi), 8.0},
      {MASCHINENGRUPPE_FLEXO6, flexoFile, KGV_ENG_RES_Y, 2499.5 / 400, 150.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const KGVFileContext file{c.group, FT_SEP};
    CKGVParameter set;
    c.make(set);
    double lo = 0, hi = 0;
    ASSERT_TRUE(set.AcceptedRange(file, c.index, lo, hi));
    EXPECT_NEAR(lo, c.lo, 1e-9);
    EXPECT_NEAR(hi, c.hi, 1e-9);
    // The check agrees inside and just outside (where the range lets the value be stored).
    const bool whole = CKGVParameter::GetTypeOf(c.index) != PT_DOUBLE;
    const double step = whole ? 1.0 : 1e-3;  // beyond the check's own tolerance
    // Builds a new set for every value, so that earlier probes leave nothing behind, and looks at
    // the mark of the tested parameter alone.
    auto errorAt = [&](double value) {
      CKGVParameter probe;
      c.make(probe);
      probe.SetParameter(c.index, value, 1);
      probe.EngravingParameterFehlermarkierung(file);
      return probe.GetFehlerFlag(c.index) != 0;
    };
    if (lo <= hi) {
      // Probes the lower end, the middle and a point just short of the upper end. For 5 to 150
      // these are 5, 77.5 and 149.855.
      for (double f : {0.0, 0.5, 0.999}) EXPECT_FALSE(errorAt(lo + (hi - lo) * f)) << lo + (hi - lo) * f;
    } else {
      // When nothing fits, even the smallest value that can be stored must be marked.
      EXPECT_TRUE(errorAt(CKGVParameter::GetMinimum(c.index)));
    }
    if (lo - step >= CKGVParameter::GetMinimum(c.index)) {
      EXPECT_TRUE(errorAt(lo - step));
    }
    if (lo <= hi && hi + step <= CKGVParameter::GetMaximum(c.index)) {
      EXPECT_TRUE(errorAt(hi + step));
    }
  }
  CKGVParameter set;
  flexoFile(set);
  double lo = 0, hi = 0;
  // A result of false means that the check sets no limit for this parameter on this machine, which
  // differs from a range in which nothing fits.
  EXPECT_FALSE(set.AcceptedRange(sepOnFlexo6, KGV_ENG_SPEED, lo, hi)) << "the check never marks the speed";
  EXPECT_FALSE(set.AcceptedRange(sepOnEngraver, KGV_OFFSET_Y, lo, hi)) << "nor the offset off the flexo machine";
}

TEST_F(ParamsCompute, Flexo6CheckMarksWidthAndHeightMismatches) {
  CKGVParameter set;
  MakeFile(set, 3000, 10.0, 2000, 10.0);
  set.SetParameter(KGV_CIRCUMFERENCE, 640.0, 1);
  set.SetParameter(KGV_ENG_RES_Y, 10.0, 1);
  set.SetParameter(KGV_ENG_REPEAT_WIDTH, 300.0, 1);
  set.SetParameter(KGV_ENG_WIDTH, 0.0, 1);
  // The file is 2000 / 10 = 200 mm high, so 210 is a mismatch, yet it fits the circumference
  // easily.
  set.SetParameter(KGV_ENG_REPEAT_HEIGHT, 210.0, 1);
  set.SetParameter(KGV_ENG_REPEATS, DWORD{1}, 1);
  set.SetParameter(KGV_ENG_BEGIN, 1.0, 1);
  // Replaces the resolution of 10 set above. 640 mm at 1 pixel per mm are 640 pixels around, too
  // few for the check.
  set.SetParameter(KGV_ENG_RES_Y, 1.0, 1);
  set.EngravingParameterFehlermarkierung(sepOnFlexo6);
  EXPECT_EQ(set.GetFehlerFlag(KGV_ENG_WIDTH), 1);
  EXPECT_EQ(set.GetWarningFlag(KGV_ENG_WIDTH), 1);
  EXPECT_EQ(set.GetWarningFlag(KGV_ENG_BEGIN), 1);
  EXPECT_EQ(set.GetFehlerFlag(KGV_ENG_RES_Y), 1);
  // One wrong height puts a warning on each of the four parameters that determine it.
  for (int i : {KGV_ENG_REPEAT_HEIGHT, KGV_THICKNESS, KGV_ENG_REPEATS, KGV_ZOOM})
    EXPECT_EQ(set.GetWarningFlag(i), 1) << i;
  // 3000 / 10 = 300 mm is the width of the file, so the repeat width must stay unmarked among all
  // the other marks.
  EXPECT_EQ(set.GetWarningFlag(KGV_ENG_REPEAT_WIDTH), 0);
}

}  // namespace
