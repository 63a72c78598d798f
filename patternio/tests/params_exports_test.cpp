// The parameter exports through handles: clamping after every set, the unit
// forms, the file's machine group and type reaching the computations, the
// class's own check, the copy with its palette, and unknown handles.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/handle_table.h"
#include "faultbook/faultbook.h"
#include "file/file_io.h"
#include "orv/machine_records.h"
#include "patternio/patternio.h"
#include "test_home.h"

namespace {

using FC = patternio::FileClass;

// A file class with a palette and a check of its own, on a machine group the
// test chooses.
int g_group = MASCHINENGRUPPE_ENGRAVER2;
// Counts the calls of ParamFile's own check. The tests hold handles rather than objects, so a
// global is the way to see from outside that a call reached the override.
int g_checks = 0;

// Stands in for the real file class of all three kinds used here, so the exports run against an
// object whose group, palette and check the test controls.
class ParamFile : public CFileIO {
 public:
  // The group is read once, at construction. A test must therefore set g_group before it calls
  // Make; a later change leaves files that exist already as they are.
  explicit ParamFile(const char* name) : CFileIO(name) { m_nMachineGroup = g_group; }
  // The mask keeps the access inside the 256 entries by wrapping: index 256 reads entry 0.
  Srgb GetPalettenEintrag(WORD index) override { return m_palette[index & 0xFF]; }
  void SetPalettenEintrag(WORD index, const Srgb& entry) override { m_palette[index & 0xFF] = entry; }
  // Counts first and then hands on to the base class, so the result and the marks are still those
  // of the real check.
  int EngravingParameterFehlermarkierung() override {
    ++g_checks;
    return CFileIO::EngravingParameterFehlermarkierung();
  }
  Srgb m_palette[256];
};

// A plain function, because the override takes a factory pointer. It keeps no pointer to the new
// object, which belongs to the caller from here on.
CFileIO* MakeParamFile(const char* name) { return new ParamFile(name); }

class ParamsExports : public orvtest::HomeTest {
 protected:
  // The globals outlive a single test, so they are reset here. The factories must be in place
  // before the first Make, which holds because the fixture is built before the test body runs.
  ParamsExports() {
    g_group = MASCHINENGRUPPE_ENGRAVER2;
    g_checks = 0;
    for (FC c : {FC::Separation, FC::Colour, FC::MultiPart})
      patternio::OverrideFileClassForTests(c, MakeParamFile);
  }
  // Handles go first, then a null factory takes the place of the test's own, so that later tests
  // do not get ParamFile. The HomeTest part is destroyed after this body, so its set-up still
  // exists while the handles are deleted.
  ~ParamsExports() override {
    for (HORV h : handles_) ORVFILE_DeleteHandle(h);
    for (FC c : {FC::Separation, FC::Colour, FC::MultiPart}) patternio::OverrideFileClassForTests(c, nullptr);
  }
  // Handle 0 means failure. The handle is recorded for the destructor, so a test must not delete
  // it itself.
  HORV Make(const char* name) {
    HORV h = ORVFILE_GetHandle(name);
    EXPECT_NE(h, 0u) << name;
    handles_.push_back(h);
    return h;
  }
  // Starts from -1, a value no check through this helper expects, so a getter that refuses and
  // writes nothing shows up as a mismatch. The double form gives the stored number without
  // rounding.
  static double D(HORV h, KGVINDEX i) {
    double v = -1;
    ORVFILE_GetParameter(h, i, v);
    return v;
  }
  std::vector<HORV> handles_;
};

// The argument types select the setter overload, and each overload has to clamp on its own path.
// All of them are given valid 0, to show that the clamping step marks the value valid afterwards.
TEST_F(ParamsExports, EverySetClampsIntoTheRangeAndMarksValid) {
  HORV h = Make("a.sep");
  const WORD notValid = 0;
  ORVFILE_SetParameter(h, KGV_ENG_RES_X, 200.0, notValid);
  EXPECT_EQ(D(h, KGV_ENG_RES_X), 150.0);
  EXPECT_EQ(ORVFILE_GetValid(h, KGV_ENG_RES_X), 1);  // valid 0 still ends valid
  ORVFILE_SetParameter(h, KGV_PIXEL_X, 0.0, notValid);
  EXPECT_EQ(D(h, KGV_PIXEL_X), 1.0);
  // 7.5 has an exact float form, so the exact comparison after widening to double is sound. A
  // value such as 6.4f would not compare equal to 6.4.
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 7.5f, notValid);
  EXPECT_EQ(D(h, KGV_ENG_SPEED), 7.5);
  // Above the upper limit of 128000 for this parameter, though well inside what a DWORD holds:
  // range and storage type are separate limits.
  ORVFILE_SetParameter(h, KGV_PIXEL_Y, DWORD{500000}, notValid);
  EXPECT_EQ(D(h, KGV_PIXEL_Y), 128000.0);
  ORVFILE_SetParameter(h, KGV_START_X, -9000, notValid);
  EXPECT_EQ(D(h, KGV_START_X), -6000.0);
  ORVFILE_SetParameter(h, KGV_ENG_MODE, WORD{9}, notValid);
  EXPECT_EQ(D(h, KGV_ENG_MODE), 5.0);

  struct TextCase {
    KGVINDEX index;
    const char* text;
    double value;
  } texts[] = {{KGV_ENG_MODE, "12 lines", 5.0},  // 12, then clamped
               {KGV_ENG_COUNT, "65535", 65535.0},
               {KGV_ENG_REPEATS, "0", 1.0},
               {KGV_ENG_SPEED, "6,4", 6.0}};
  // A clamped text still counts as success. "0" repeats is stored as 1, the lower limit, and "6,4"
  // as 6 because the comma ends the number.
  for (const TextCase& c : texts) {
    EXPECT_EQ(ORVFILE_SetParameter(h, c.index, c.text, notValid), 1);
    EXPECT_EQ(D(h, c.index), c.value) << c.text;
  }
  // Out of the storage type's range: refused with its error, never clamped
  // to a bound of the parameter's range.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  // Two ways to fail for a double and two for a WORD: 1e999 is too large, tiny is about 1e-401 and
  // too small to represent, 70000 exceeds 65535, and -4 is negative.
  const TextCase refused[] = {
      {KGV_ENG_DROP, "1e999", 0}, {KGV_ENG_DROP, tiny.c_str(), 0}, {KGV_ENG_COUNT, "70000", 0}, {KGV_ENG_COUNT, "-4", 0}};
  for (const TextCase& c : refused) {
    // 2.0 lies within the range of both parameters, so it is stored unchanged and shows afterwards
    // that the refused text left the old value alone.
    ORVFILE_SetParameter(h, c.index, 2.0, notValid);
    // All cases expect the same error code. Without clearing, an error left by the previous case
    // would satisfy the check even if this call reported nothing.
    ORVERROR_ClearError();
    EXPECT_EQ(ORVFILE_SetParameter(h, c.index, c.text, notValid), 0) << c.text;
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_PARAMETER_TEXT) << c.text;
    EXPECT_EQ(D(h, c.index), 2.0) << c.text;
  }
  char out[1024];
  ORVFILE_SetParameter(h, KGV_REMARK, "first screen", WORD{1});
  ORVFILE_GetParameter(h, KGV_REMARK, out);
  EXPECT_STREQ(out, "first screen");
  // The last accepted text for the speed was "6,4", so the stored 6 comes back with the three
  // decimals of a double parameter.
  ORVFILE_GetParameter(h, KGV_ENG_SPEED, out);
  EXPECT_STREQ(out, "6.000");
  WORD w = 0;
  int i = 0;
  DWORD d = 0;
  float f = 0;
  // The fraction survives in the store although this is a WORD parameter. Rounding happens in the
  // integer getters, 2.5 to 3, while the float getter returns 2.5.
  ORVFILE_SetParameter(h, KGV_ENG_COUNT, 2.5, notValid);
  ORVFILE_GetParameter(h, KGV_ENG_COUNT, w);
  ORVFILE_GetParameter(h, KGV_ENG_COUNT, i);
  ORVFILE_GetParameter(h, KGV_ENG_COUNT, d);
  ORVFILE_GetParameter(h, KGV_ENG_COUNT, f);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(d, 3u);
  EXPECT_EQ(f, 2.5f);
}

// The unit forms convert on the way in and out, and the store stays in millimetres; D reads the
// stored number and so shows the conversion.
TEST_F(ParamsExports, UnitFormsUseTheFilesUnitSystem) {
  HORV h = Make("a.sep");
  HORV other = Make("b.sep");
  const WORD valid = 1;
  EXPECT_EQ(ORVFILE_SetUnitSystem(h, UNIT_INCH, UNIT_INCH), 1);
  ORVFILE_SetParameterUnit(h, KGV_ENG_REPEAT_HEIGHT, 1.0, valid);
  EXPECT_DOUBLE_EQ(D(h, KGV_ENG_REPEAT_HEIGHT), 25.4);
  double back = 0;
  ORVFILE_GetParameterUnit(h, KGV_ENG_REPEAT_HEIGHT, back);
  EXPECT_DOUBLE_EQ(back, 1.0);
  // A resolution is divided where a length is multiplied: 254 per inch / 25.4 = 10 per millimetre.
  ORVFILE_SetParameterUnit(h, KGV_RES_X, 254, valid);
  EXPECT_DOUBLE_EQ(D(h, KGV_RES_X), 10.0);
  // The text is read as a number first and then converted: 10 inch * 25.4 = 254 mm.
  ORVFILE_SetParameterUnit(h, KGV_ENG_WIDTH, "10", valid);
  EXPECT_DOUBLE_EQ(D(h, KGV_ENG_WIDTH), 254.0);
  char out[1024];
  ORVFILE_GetParameterUnit(h, KGV_ENG_WIDTH, out);
  EXPECT_STREQ(out, "10.000");
  // The clamp works on the stored millimetres: 300 inch is beyond 6000 mm.
  ORVFILE_SetParameterUnit(h, KGV_ENG_WIDTH, 300.0, valid);
  // 300 * 25.4 = 7620 mm, which is cut to the limit of 6000. A clamp before the conversion would
  // have let 300 pass.
  EXPECT_DOUBLE_EQ(D(h, KGV_ENG_WIDTH), 6000.0);
  ORVFILE_SetParameterUnit(h, KGV_THICKNESS, 1.0, valid);  // always millimetres
  EXPECT_EQ(D(h, KGV_THICKNESS), 1.0);
  // Another file keeps its own (metric) units.
  ORVFILE_SetParameterUnit(other, KGV_ENG_REPEAT_HEIGHT, 1.0, valid);
  EXPECT_EQ(D(other, KGV_ENG_REPEAT_HEIGHT), 1.0);
}

TEST_F(ParamsExports, ComputationsSeeTheFilesGroupAndType) {
  // Set before Make, since the file takes its group at construction; the next assignment then
  // applies to the two files made after it.
  g_group = MASCHINENGRUPPE_FLEXO6;
  HORV flexo = Make("f.sep");
  g_group = MASCHINENGRUPPE_ENGRAVER2;
  HORV sep = Make("e.sep");
  HORV colour = Make("c.c08");
  const WORD valid = 1;
  // All three files get the same picture, 2000 / 10 = 200 mm wide and 3000 / 20 = 150 mm high, so
  // differing results come from the group or the file type.
  for (HORV h : {flexo, sep, colour}) {
    ORVFILE_SetParameter(h, KGV_PIXEL_X, DWORD{2000}, valid);
    ORVFILE_SetParameter(h, KGV_PIXEL_Y, DWORD{3000}, valid);
    ORVFILE_SetParameter(h, KGV_RES_X, 10.0, valid);
    ORVFILE_SetParameter(h, KGV_RES_Y, 20.0, valid);
    EXPECT_EQ(ORVFILE_CalcDefaultEngravingParameter(h), 1);
  }
  EXPECT_EQ(D(flexo, KGV_ENG_MODE), 1.0);
  EXPECT_EQ(D(flexo, KGV_ENG_REPEATS), 1.0);
  EXPECT_EQ(D(sep, KGV_ENG_MODE), 2.0);
  EXPECT_DOUBLE_EQ(D(sep, KGV_ENG_RES_Y), 18.75);
  EXPECT_DOUBLE_EQ(D(colour, KGV_ENG_RES_Y), 30.0);

  // The reaction works from the stored value, so the set comes first and the call names the
  // parameter just changed. 640 / 300 is about 2.13, no whole number of repeats, hence the check
  // on the product rather than on the height.
  ORVFILE_SetParameter(sep, KGV_ENG_REPEAT_HEIGHT, 300.0, valid);
  EXPECT_EQ(ORVFILE_CalcEngravingParameterReaktion(sep, KGV_ENG_REPEAT_HEIGHT), 1);
  EXPECT_NEAR(D(sep, KGV_ENG_REPEATS) * D(sep, KGV_ENG_REPEAT_HEIGHT), 640.0, 1e-9);
  // The other direction: the repeats are given and the height follows, 640 / 5 = 128 mm.
  ORVFILE_SetParameter(sep, KGV_ENG_REPEATS, DWORD{5}, valid);
  EXPECT_EQ(ORVFILE_CalcWemingParameterReaktion(sep, KGV_ENG_REPEATS), 1);
  EXPECT_NEAR(D(sep, KGV_ENG_REPEAT_HEIGHT), 128.0, 1e-9);

  // With endless off and zoom 50, the height is half of the file's 150 mm.
  ORVFILE_SetParameter(flexo, KGV_ENDLESS, WORD{0}, valid);
  ORVFILE_SetParameter(flexo, KGV_ZOOM, 50.0, valid);
  ORVFILE_CalcEngravingParameterReaktion(flexo, KGV_ZOOM);
  EXPECT_DOUBLE_EQ(D(flexo, KGV_ENG_REPEAT_HEIGHT), 75.0);

  EXPECT_EQ(ORVFILE_EngravingParameterFehlermarkierung(sep), 1);
  EXPECT_EQ(ORVFILE_WemingParameterFehlermarkierung(flexo), 1);
  // One call came through each of the two exports above, so both reach the virtual method of the
  // file's class.
  EXPECT_EQ(g_checks, 2);  // the class's own check ran
  EXPECT_EQ(ORVFILE_GetWarningFlag(flexo, KGV_ENG_REPEAT_HEIGHT), 1);  // 75 mm for a 150 mm file

  EXPECT_EQ(ORVFILE_CalcDefaultRasterParameter(sep), 1);
  WORD g = 0;
  EXPECT_EQ(ORVFILE_GetRastergraph(sep, 0, g), 1);
  EXPECT_EQ(g, 255);
  // 255 is the last entry of the raster graph; 256 and 300 below are refused for reading and
  // writing alike.
  EXPECT_EQ(ORVFILE_SetRastergraph(sep, 255, 9, valid), 1);
  EXPECT_EQ(ORVFILE_GetRastergraph(sep, 255, g), 1);
  EXPECT_EQ(g, 9);
  EXPECT_EQ(ORVFILE_SetRastergraph(sep, 256, 9, valid), 0);
  EXPECT_EQ(ORVFILE_GetRastergraph(sep, 300, g), 0);
}

TEST_F(ParamsExports, MarksDefaultsAndClearing) {
  HORV h = Make("a.sep");
  ORVFILE_SetFehlerFlag(h, KGV_ZOOM);
  ORVFILE_SetWarningFlag(h, KGV_ZOOM);
  EXPECT_EQ(ORVFILE_GetFehlerFlag(h, KGV_ZOOM), 1);
  EXPECT_EQ(ORVFILE_GetWarningFlag(h, KGV_ZOOM), 1);
  ORVFILE_ClearFehlerFlag(h, KGV_ZOOM);
  ORVFILE_ClearWarningFlag(h, KGV_ZOOM);
  EXPECT_EQ(ORVFILE_GetFehlerFlag(h, KGV_ZOOM) + ORVFILE_GetWarningFlag(h, KGV_ZOOM), 0);
  ORVFILE_SetValid(h, KGV_ZOOM);
  EXPECT_EQ(ORVFILE_GetValid(h, KGV_ZOOM), 1);
  ORVFILE_ClearValid(h, KGV_ZOOM);
  EXPECT_EQ(ORVFILE_GetValid(h, KGV_ZOOM), 0);
  EXPECT_EQ(ORVFILE_GetType(h, KGV_REMARK), PT_STRING);
  EXPECT_EQ(ORVFILE_GetType(h, KGV_PIXEL_X), PT_DWORD);
  EXPECT_EQ(ORVFILE_SetDefaultParameter(h, KGV_ZOOM, 90.0), 1);
  EXPECT_EQ(ORVFILE_GetDefaultParameter(h, KGV_ZOOM), 90.0);
  // Changing the default does not touch the stored zoom, which is still 0. The range step
  // therefore raises it to the lower limit 0.1 and not to the new default 90.
  EXPECT_EQ(ORVFILE_MakeEngravingParameterInrange(h, KGV_ZOOM), 1);
  EXPECT_EQ(D(h, KGV_ZOOM), 0.1);

  const WORD valid = 1;
  // One parameter each from the position group, from no group, from the engraver group and from
  // the machine group, so that each clearing step below shows what it spares.
  ORVFILE_SetParameter(h, KGV_START_X, 12.0, valid);
  ORVFILE_SetParameter(h, KGV_REMARK, "remark", valid);
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 6.4, valid);
  ORVFILE_SetParameter(h, KGV_CIRCUMFERENCE, 700.0, valid);
  ORVFILE_ClearValidEngraver(h);
  EXPECT_EQ(D(h, KGV_ENG_SPEED), 0.0);
  EXPECT_EQ(D(h, KGV_CIRCUMFERENCE), 700.0);
  ORVFILE_ClearValidMaschine(h);
  EXPECT_EQ(D(h, KGV_CIRCUMFERENCE), 0.0);
  // No value is checked between these calls; what is read afterwards belongs to none of the three
  // groups.
  ORVFILE_ClearValidPlotter(h);
  ORVFILE_ClearValidScanner(h);
  ORVFILE_ClearValidRaster(h);
  ORVFILE_DebugParameter(h);
  // A cleared text reads "0.0" rather than being empty, and the start position keeps both value
  // and flag.
  ORVFILE_ClearValidAll(h);
  char out[1024];
  ORVFILE_GetParameter(h, KGV_REMARK, out);
  EXPECT_STREQ(out, "0.0");
  EXPECT_EQ(D(h, KGV_START_X), 12.0);
  EXPECT_EQ(ORVFILE_GetValid(h, KGV_START_X), 1);
}

TEST_F(ParamsExports, CopyTakesThePaletteOnlyFromAC08File) {
  HORV c08 = Make("src.c08");
  HORV sep = Make("src.sep");
  HORV target = Make("dst.c08");
  const WORD valid = 1;
  // The sources differ in speed (7 and 8) and in blue (3 and 4), so the target shows which file a
  // value came from.
  for (HORV h : {c08, sep}) {
    ORVFILE_SetParameter(h, KGV_ENG_SPEED, h == c08 ? 7.0 : 8.0, valid);
    ORVFILE_SetParameter(h, KGV_OPEN_AREA, 40.0, valid);
    ORVFILE_SetParameter(h, KGV_START_Y, 30.0, valid);
    ORVFILE_SetParameter(h, KGV_FILENAME, "source name", valid);
    ORVFILE_SetPalettenEintrag(h, 7, Srgb{1, 2, h == c08 ? BYTE{3} : BYTE{4}});
  }
  ORVFILE_SetParameter(target, KGV_FILENAME, "target name", valid);

  // The separation goes first, while the target's palette is still untouched. After the c08 copy,
  // blue would already be 3 and prove nothing.
  ORVFILE_CopyParameter(sep, target);
  EXPECT_EQ(D(target, KGV_ENG_SPEED), 8.0);
  EXPECT_EQ(ORVFILE_GetPalettenEintrag(target, 7).blue, 0);  // not from a separation

  ORVFILE_CopyParameter(c08, target);
  EXPECT_EQ(D(target, KGV_ENG_SPEED), 7.0);
  EXPECT_EQ(ORVFILE_GetPalettenEintrag(target, 7).blue, 3);
  // Both sources hold 40 and 30 here, so the zeros show that the copy leaves these parameters out,
  // like the file name below.
  EXPECT_EQ(D(target, KGV_OPEN_AREA), 0.0);
  EXPECT_EQ(D(target, KGV_START_Y), 0.0);
  char out[1024];
  ORVFILE_GetParameter(target, KGV_FILENAME, out);
  EXPECT_STREQ(out, "target name");

  ORVFILE_CopyParameter(c08, 0xBEEF);  // unknown target: nothing
  ORVFILE_CopyParameter(0xBEEF, target);
  EXPECT_EQ(D(target, KGV_ENG_SPEED), 7.0);
}

TEST_F(ParamsExports, IndicesOutsideTheTableAreRefused) {
  HORV h = Make("a.sep");
  const WORD valid = 1;
  // One below the table, the first index past its end, and one far outside.
  for (int i : {-1, KGV_COUNT, 1000}) {
    SCOPED_TRACE(i);
    const KGVINDEX index = static_cast<KGVINDEX>(i);
    EXPECT_EQ(ORVFILE_SetParameter(h, index, WORD{1}, valid), 0);
    EXPECT_EQ(ORVFILE_SetParameter(h, index, 1, valid), 0);
    EXPECT_EQ(ORVFILE_SetParameter(h, index, DWORD{1}, valid), 0);
    EXPECT_EQ(ORVFILE_SetParameter(h, index, 1.0, valid), 0);
    EXPECT_EQ(ORVFILE_SetParameter(h, index, 1.0f, valid), 0);
    EXPECT_EQ(ORVFILE_SetParameter(h, index, "1", valid), 0);
    EXPECT_EQ(ORVFILE_SetParameterUnit(h, index, 1.0, valid), 0);
    EXPECT_EQ(ORVFILE_SetParameterUnit(h, index, "1", valid), 0);
    EXPECT_EQ(ORVFILE_MakeParameterInrange(h, index), 0);
    EXPECT_EQ(ORVFILE_SetDefaultParameter(h, index, 1.0), 0);
  }
}

TEST_F(ParamsExports, UnknownHandlesChangeNothing) {
  // No file is made in this test, so the number belongs to no handle it opened.
  const HORV h = 0xBEEF;
  const WORD valid = 1;
  EXPECT_EQ(ORVFILE_SetParameter(h, KGV_ZOOM, 1.0, valid), 0);
  EXPECT_EQ(ORVFILE_SetParameter(h, KGV_ZOOM, "1", valid), 0);
  EXPECT_EQ(ORVFILE_SetParameterUnit(h, KGV_ZOOM, 1, valid), 0);
  // 5 and "keep" are markers: a refused getter must leave the caller's variable as it was.
  double v = 5;
  char text[8] = "keep";
  EXPECT_EQ(ORVFILE_GetParameter(h, KGV_ZOOM, v), 0);
  EXPECT_EQ(ORVFILE_GetParameterUnit(h, KGV_ZOOM, text), 0);
  EXPECT_EQ(v, 5.0);
  EXPECT_STREQ(text, "keep");
  WORD g = 4;
  EXPECT_EQ(ORVFILE_SetRastergraph(h, 1, 1, valid), 0);
  EXPECT_EQ(ORVFILE_GetRastergraph(h, 1, g), 0);
  EXPECT_EQ(g, 4);
  ORVFILE_SetValid(h, KGV_ZOOM);
  // 0 is also the answer for a cleared flag, so the flag getters alone do not tell a caller that
  // the handle is unknown.
  EXPECT_EQ(ORVFILE_GetValid(h, KGV_ZOOM), 0);
  EXPECT_EQ(ORVFILE_GetFehlerFlag(h, KGV_ZOOM), 0);
  EXPECT_EQ(ORVFILE_GetWarningFlag(h, KGV_ZOOM), 0);
  EXPECT_EQ(ORVFILE_GetType(h, KGV_ZOOM), 0);
  ORVFILE_ClearValidAll(h);
  EXPECT_EQ(ORVFILE_CalcEngravingParameterReaktion(h, KGV_ZOOM), 0);
  EXPECT_EQ(ORVFILE_CalcDefaultEngravingParameter(h), 0);
  EXPECT_EQ(ORVFILE_CalcDefaultRasterParameter(h), 0);
  EXPECT_EQ(ORVFILE_MakeParameterInrange(h, KGV_ZOOM), 0);
  EXPECT_EQ(ORVFILE_EngravingParameterFehlermarkierung(h), 0);
  EXPECT_EQ(ORVFILE_SetDefaultParameter(h, KGV_ZOOM, 1.0), 0);
  EXPECT_EQ(ORVFILE_GetDefaultParameter(h, KGV_ZOOM), 0.0);
  EXPECT_EQ(ORVFILE_SetUnitSystem(h, UNIT_INCH, UNIT_INCH), 0);
}

}  // namespace
