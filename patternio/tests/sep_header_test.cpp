// The separation header: byte layout, the check that mends it, and the copies
// between it and the parameter set.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "faultbook/faultbook.h"
#include "orv/machine_records.h"
#include "rigsetup/rigsetup.h"
#include "sep/sep_header_mapping.h"
#include "sep/ssepheader.h"
#include "test_home.h"

namespace {

// Test-side layout writer: puts values at the offsets of the record.
void Put32(BYTE* b, size_t off, uint32_t v) {
  // Low byte goes first whatever the host's byte order, so 1500 (0x05DC) is stored as DC 05 00 00.
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<BYTE>(v >> (8 * i));
}
void Put16(BYTE* b, size_t off, uint16_t v) {
  b[off] = static_cast<BYTE>(v);
  b[off + 1] = static_cast<BYTE>(v >> 8);
}
// Copies the bit pattern through an integer, so the float reaches the record bit for bit and in
// the same low-byte-first order as the counts.
void PutF(BYTE* b, size_t off, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  Put32(b, off, bits);
}
uint32_t Get32(const BYTE* b, size_t off) {
  // The top byte is widened to uint32_t before the shift because a value of 0x80 or more shifted
  // by 24 would not fit an int. The other three shifts stay within 0xFF0000.
  return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
float GetF(const BYTE* b, size_t off) {
  uint32_t bits = Get32(b, off);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Opens the log anew on each call, so a search sees what has been logged up to that moment,
// including messages from earlier cases of the same test.
std::string LogText() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }

// A float with all 32 bits set is a NaN by its bits, but CheckTheFloat reports it with a message
// of its own, so it is needed beside std::nanf. No literal gives this pattern, hence the copy.
float AllOnes() {
  uint32_t bits = 0xFFFFFFFFu;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// A header that passes the check.
Ssepheader GoodHeader() {
  // lData and dwOverviewPos both contain 2 * dwPixelX and come to 25756 and 3256, which the write
  // test expects. The mapping tests build on the sizes: 1500 / 10 is 150 mm and 1000 / 10 is 100
  // mm. Changing a count or resolution here shifts the expected numbers in many tests.
  Ssepheader h;
  h.lData = 22756 + 2 * 1500;
  h.fRevnr = 4.0f;
  h.dwPixelX = 1500;
  h.dwPixelY = 1000;
  h.fResx = 10.0f;
  h.fResy = 10.0f;
  h.wSepFlags = Ssepheader::kFlagOverview;
  h.dwOverviewPos = 256 + 2 * 1500;
  return h;
}

class SepHeaderTest : public orvtest::HomeTest {};

TEST_F(SepHeaderTest, ReadsEveryFieldAtItsOffset) {
  BYTE b[256];
  for (int i = 0; i < 256; ++i) b[i] = static_cast<BYTE>(0xA0 + i);  // reserved bytes must survive
  // A negative length shows that lData is read as a signed value.
  Put32(b, 0, static_cast<uint32_t>(-7));
  PutF(b, 4, 4.0f);
  // Nine bytes include the terminator. The rest of the field keeps the 0xA0 pattern, and the final
  // memcmp needs it back, so the text fields must be carried whole and not just up to the
  // terminator.
  std::memcpy(b + 8, "Customer", 9);
  std::memcpy(b + 28, "1999-01-02", 11);
  Put32(b, 48, 1500);
  Put32(b, 52, 1000);
  Put32(b, 56, 333);
  PutF(b, 60, 10.0f);
  PutF(b, 64, 20.0f);
  PutF(b, 68, 45.5f);
  Put16(b, 72, 0x000B);
  Put16(b, 76, 3);
  Put16(b, 78, 4);
  Put16(b, 80, 1);
  Put16(b, 82, 0);
  Put32(b, 84, 5);
  PutF(b, 88, 640.0f);
  // Seven floats in a row at offsets 92 to 116 get 100 to 106. Only the first and last are checked
  // by name; a wrong offset in between would have to show in the byte comparison at the end.
  for (int i = 0; i < 7; ++i) PutF(b, 92 + 4 * i, 100.0f + i);  // fBas .. fEngrfokus
  PutF(b, 120, 500.0f);
  Put16(b, 124, 2);
  Put16(b, 126, 36);
  // Nine floats at offsets 128 to 160 get 200 to 208, so fPlotspeed, the last, must read 208.
  for (int i = 0; i < 9; ++i) PutF(b, 128 + 4 * i, 200.0f + i);  // fHaf .. fPlotspeed
  Put16(b, 164, 1);
  Put16(b, 166, 7);
  std::memcpy(b + 168, "Remark", 7);
  Put32(b, 196, 3256);
  PutF(b, 204, -5.0f);
  PutF(b, 208, 2.5f);
  PutF(b, 212, 12.0f);

  Ssepheader h;
  h.FromBytes(b);
  EXPECT_EQ(h.lData, -7);
  EXPECT_EQ(h.fRevnr, 4.0f);
  EXPECT_STREQ(h.szCustomer, "Customer");
  EXPECT_STREQ(h.szDate, "1999-01-02");
  EXPECT_EQ(h.dwPixelX, 1500u);
  EXPECT_EQ(h.dwPixelY, 1000u);
  EXPECT_EQ(h.dwDrop, 333u);
  EXPECT_EQ(h.fResy, 20.0f);
  EXPECT_EQ(h.fOparea, 45.5f);
  EXPECT_EQ(h.wSepFlags, 0x000B);
  EXPECT_EQ(h.wEngraveCount, 3);
  EXPECT_EQ(h.wPlotCount, 4);
  EXPECT_EQ(h.wEngraverValid, 1);
  EXPECT_EQ(h.dwRepeats, 5u);
  EXPECT_EQ(h.fSumfang, 640.0f);
  EXPECT_EQ(h.fBas, 100.0f);
  EXPECT_EQ(h.fEngrfokus, 106.0f);
  EXPECT_EQ(h.fLaserpower, 500.0f);
  EXPECT_EQ(h.wEngraveMode, 2);
  EXPECT_EQ(h.wEngraveTime, 36);
  EXPECT_EQ(h.fHaf, 200.0f);
  EXPECT_EQ(h.fPlotspeed, 208.0f);
  EXPECT_EQ(h.wPlotMode, 1);
  EXPECT_EQ(h.wPlotTime, 7);
  EXPECT_STREQ(h.szRemark, "Remark");
  EXPECT_EQ(h.dwOverviewPos, 3256u);
  EXPECT_EQ(h.sep4data.fStartDeltaX, -5.0f);
  EXPECT_EQ(h.sep4data.fStartDeltaY, 2.5f);
  EXPECT_EQ(h.sep4data.fPulsverlaeng, 12.0f);

  BYTE out[256];
  h.ToBytes(out);
  // Compares the whole record, so bytes without a named check, such as 74 and 75 or 216 to 255,
  // must also pass through FromBytes and ToBytes unchanged.
  EXPECT_EQ(0, std::memcmp(b, out, 256));
}

TEST_F(SepHeaderTest, WritesFieldsAtTheirOffsets) {
  Ssepheader h = GoodHeader();
  // fCutspeed (112) and fPlotfokus (152) lie inside the two float runs of which the read test
  // names only the ends. They pin the inner order, which a round trip alone would miss if reading
  // and writing were swapped alike.
  h.fCutspeed = 6.4f;
  h.fPlotfokus = 40.0f;
  h.wPlotterValid = 1;
  h.sep4data.fPulsverlaeng = 3.0f;
  BYTE b[256];
  // The filler makes any byte that ToBytes skips show up as 0xEE.
  std::memset(b, 0xEE, sizeof b);
  h.ToBytes(b);
  EXPECT_EQ(Get32(b, 0), 22756u + 3000u);
  EXPECT_EQ(GetF(b, 4), 4.0f);
  EXPECT_EQ(Get32(b, 48), 1500u);
  EXPECT_EQ(GetF(b, 60), 10.0f);
  EXPECT_EQ(b[72], Ssepheader::kFlagOverview);
  EXPECT_EQ(b[82], 1);
  EXPECT_EQ(GetF(b, 112), 6.4f);
  EXPECT_EQ(GetF(b, 152), 40.0f);
  EXPECT_EQ(Get32(b, 196), 3256u);
  EXPECT_EQ(GetF(b, 212), 3.0f);
  // Reserved bytes are zero for a header that was not read from a record. One that was read gives
  // back the bytes it came with, as the test above shows.
  for (size_t off : {74, 200, 216, 240, 255}) EXPECT_EQ(b[off], 0) << off;
}

TEST_F(SepHeaderTest, CheckTheFloatMendsAndFails) {
  struct Case {
    float in;
    float min, max;
    float out;
    BOOL result;
    const char* logged;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Both kinds of outcome are covered: a value inside the range, bounds included, returns TRUE
  // untouched, while a changed one returns FALSE and is logged. 5.0 with a minimum of 5.0 passes;
  // 3.0 is raised to 5.0 and 151.0 lowered to 150.0.
  const Case cases[] = {
      {1.5f, 0.0f, 2.0f, 1.5f, TRUE, nullptr},
      {5.0f, 5.0f, 150.0f, 5.0f, TRUE, nullptr},
      {3.0f, 5.0f, 150.0f, 5.0f, FALSE, "Parameter f in CheckTheFloat was 3.000000, changed to 5.000000"},
      {151.0f, 5.0f, 150.0f, 150.0f, FALSE, "was 151.000000, changed to 150.000000"},
      {std::nanf(""), -FLT_MAX, FLT_MAX, 0.0f, FALSE, "Illegal Float: "},
      {inf, -FLT_MAX, FLT_MAX, 0.0f, FALSE, "Illegal Float: inf found in CheckTheFloat"},
      {-inf, -FLT_MAX, FLT_MAX, 0.0f, FALSE, "Illegal Float: -inf found"},
      {AllOnes(), -FLT_MAX, FLT_MAX, 0.0f, FALSE, "Parameter f in CheckTheFloat was illegal 0xffffffff, changed to 0"},
      // a NaN cleared to 0 is still clamped into a range that excludes 0
      {std::nanf(""), 5.0f, 150.0f, 5.0f, FALSE, "changed to 5.000000"},
  };
  for (const Case& c : cases) {
    // CheckTheFloat mends its argument in place, so it gets a copy of the table value.
    float v = c.in;
    EXPECT_EQ(CheckTheFloat("f", v, c.min, c.max), c.result) << c.in;
    EXPECT_EQ(v, c.out) << c.in;
    // A null text means the case has no expected message; the log is then not searched.
    if (c.logged) {
      EXPECT_NE(LogText().find(c.logged), std::string::npos) << c.logged;
    }
  }
}

TEST_F(SepHeaderTest, CheckRefusesBadSeparationValues) {
  struct Case {
    const char* what;
    void (*spoil)(Ssepheader&);
    const char* logged;
  };
  // Each case spoils one field of a good header, so the refusal can be traced to that field. The
  // lambdas capture nothing, which lets them convert to the plain function pointer in Case.
  const Case cases[] = {
      {"lData", [](Ssepheader& h) { h.lData = -1; }, "pSep->lData out of range"},
      {"no rows", [](Ssepheader& h) { h.dwPixelX = 0; }, "pSep->dwPixelX 0 out of range"},
      {"too many rows", [](Ssepheader& h) { h.dwPixelX = 384001; }, "pSep->dwPixelX 384001 out of range"},
      {"no pixels", [](Ssepheader& h) { h.dwPixelY = 0; }, "pSep->dwPixelY 0 out of range"},
      {"too many pixels", [](Ssepheader& h) { h.dwPixelY = 128001; }, "pSep->dwPixelY 128001 out of range"},
      {"drop", [](Ssepheader& h) { h.dwDrop = 1001; }, "pSep->dwDrop 1001 out of range"},
      {"resolution 0", [](Ssepheader& h) { h.fResx = 0.0f; }, "Parameter fResx in CheckTheFloat was 0.000000"},
      {"resolution NaN", [](Ssepheader& h) { h.fResy = std::nanf(""); }, "Illegal Float"},
      {"open area", [](Ssepheader& h) { h.fOparea = 101.0f; }, "Parameter fOparea"},
  };
  for (const Case& c : cases) {
    Ssepheader h = GoodHeader();
    c.spoil(h);
    // Taken after the spoiling, so the comparison below shows that the bad count itself is left
    // standing, not that it is restored.
    const Ssepheader before = h;
    EXPECT_EQ(CheckSepHeader(h, FT_SEP), 0) << c.what;
    EXPECT_NE(LogText().find(c.logged), std::string::npos) << c.what;
    // counts are reported, never changed
    EXPECT_EQ(h.dwPixelX, before.dwPixelX) << c.what;
    EXPECT_EQ(h.dwDrop, before.dwDrop) << c.what;
  }
  // The counts belong to the separation file; a colour file's block is not tested on them.
  Ssepheader block = GoodHeader();
  // Both values are refused for FT_SEP in the table above; with FT_GRT the same check returns 1.
  block.lData = -1;
  block.dwPixelX = 0;
  EXPECT_EQ(CheckSepHeader(block, FT_GRT), 1);
}

TEST_F(SepHeaderTest, CheckMendsGroupsWithoutFailing) {
  Ssepheader h = GoodHeader();
  h.wEngraverValid = 1;
  h.wPlotterValid = 1;
  // One bad float in the plotter group is set to 0 and costs that group its valid word. The header
  // still passes, and the engraver group keeps its own valid word.
  h.fPlotfokus = std::nanf("");
  // A negative start delta is a legal value and must come through the check unchanged.
  h.sep4data.fStartDeltaX = -5.0f;
  h.fRevnr = -1.0f;  // mended, does not count
  // Fills the text to its last byte, leaving no terminator. The check has to put one in the last
  // place, which gives 19 characters from 20 bytes here and 27 from 28 for szRemark; without it
  // the strlen calls below would run past the field.
  std::memset(h.szCustomer, 'x', sizeof h.szCustomer);
  std::memset(h.szRemark, 'r', sizeof h.szRemark);
  EXPECT_EQ(CheckSepHeader(h, FT_SEP), 1);
  EXPECT_EQ(h.fPlotfokus, 0.0f);
  EXPECT_EQ(h.wPlotterValid, 0);
  EXPECT_EQ(h.wEngraverValid, 1);
  EXPECT_EQ(h.sep4data.fStartDeltaX, -5.0f);
  EXPECT_EQ(h.fRevnr, 0.0f);
  EXPECT_EQ(std::strlen(h.szCustomer), 19u);
  EXPECT_EQ(std::strlen(h.szRemark), 27u);
  EXPECT_NE(LogText().find("Illegal Float"), std::string::npos);

  Ssepheader e = GoodHeader();
  e.wEngraverValid = 1;
  // The all-ones pattern takes the other message path but has the same effect on its group: the
  // engraver valid word is cleared and the header passes.
  e.fLaserpower = AllOnes();
  EXPECT_EQ(CheckSepHeader(e, FT_SEP), 1);
  EXPECT_EQ(e.wEngraverValid, 0);
  EXPECT_NE(LogText().find("Parameter fLaserpower in CheckTheFloat was illegal 0xffffffff"), std::string::npos);
}

// ---- Mapping ------------------------------------------------------------------

class SepMappingTest : public orvtest::HomeTest {
 protected:
  KGVFileContext Sep() const { return KGVFileContext{2, FT_SEP}; }
  // Reads any numeric parameter as a double, counts included. The return value is ignored and v
  // starts at 0, so an expected 0 alone does not prove that the parameter was set.
  double D(int index) const {
    double v = 0;
    kgv.GetParameter(index, v);
    return v;
  }
  // Each test gets a fresh set, but calls within one test share it, so values from an earlier
  // mapping remain unless they are overwritten.
  CKGVParameter kgv;
};

TEST_F(SepMappingTest, RepeatWidthIsAThirdOfTheLengthAndFBasThreeTimesIt) {
  Ssepheader h = GoodHeader();
  h.wEngraverValid = 1;
  // A deliberately wrong width: the mapping must ignore it and work from the counts. 1500 / 10
  // gives 150 mm, a third of that is the 50 mm repeat width, and writing back gives fBas = 3 * 50
  // = 150.
  h.fBas = 999.0f;
  h.fHas = 160.0f;
  h.fSumfang = 640.0f;
  h.dwRepeats = 4;
  ASSERT_EQ(SepHeaderToKGV(h, kgv, Sep(), "/data/a.SEP", PARSET_ENGRAVER), 1);
  EXPECT_DOUBLE_EQ(D(KGV_WIDTH), 150.0);
  EXPECT_DOUBLE_EQ(D(KGV_ENG_REPEAT_WIDTH), 50.0);
  EXPECT_EQ(kgv.GetText(KGV_FILENAME), "/data/a.SEP");
  EXPECT_DOUBLE_EQ(D(KGV_COLOUR_COUNT), 1.0);
  EXPECT_DOUBLE_EQ(D(KGV_ENG_VALID), 1.0);
  EXPECT_DOUBLE_EQ(D(KGV_ENG_RES_Y), 1000.0 / 160.0);

  Ssepheader back;
  ASSERT_EQ(SepKGVToHeader(back, kgv, PARSET_ENGRAVER), 1);
  EXPECT_FLOAT_EQ(back.fBas, 150.0f);
  EXPECT_EQ(back.dwPixelX, 1500u);
  EXPECT_EQ(back.dwPixelY, 1000u);
  EXPECT_FLOAT_EQ(back.fHas, 160.0f);
  EXPECT_EQ(back.dwRepeats, 4u);
  // The header written back carries this flag although GoodHeader did not set it.
  EXPECT_TRUE(back.wSepFlags & Ssepheader::kFlagSep4Data);
}

TEST_F(SepMappingTest, DropAsFraction) {
  struct Case {
    DWORD drop;
    double dropMm;
  };
  // 1000 pixels at 10 per mm: 100 mm high
  const Case cases[] = {{333, 100.0 / 3.0}, {335, 33.5}, {500, 50.0}, {250, 25.0}, {667, 200.0 / 3.0}, {0, 0.0}};
  // A drop near a simple fraction is taken as that fraction: 333 of 1000 counts as 1/3 and gives
  // 33.33... mm, not 33.3. For 335 no fraction is found, so the pixels are converted directly to
  // 33.5 mm.
  for (const Case& c : cases) {
    Ssepheader h = GoodHeader();
    h.dwDrop = c.drop;
    SepHeaderToKGV(h, kgv, Sep(), "a.SEP", PARSET_ENGRAVER);
    EXPECT_DOUBLE_EQ(D(KGV_DROP_MM), c.dropMm) << c.drop;
  }
  // The total comes first, then the drop. The result is optional, and an empty one would compare
  // unequal to 1/3.
  EXPECT_EQ(FindDropFraction(1000, 333), 1.0 / 3.0);
  EXPECT_FALSE(FindDropFraction(1000, 335).has_value());
}

TEST_F(SepMappingTest, DropIsRecomputedFromTheRepeatAndWrittenBack) {
  Ssepheader h = GoodHeader();
  SepHeaderToKGV(h, kgv, Sep(), "a.SEP", PARSET_ENGRAVER);
  // Writing back derives the drop from these two lengths: 40 / 160 of 1000 pixels is 250. The
  // result goes into the header and also into KGV_DROP of the set.
  kgv.SetParameter(KGV_ENG_REPEAT_HEIGHT, 160.0, 1);
  kgv.SetParameter(KGV_ENG_DROP, 40.0, 1);  // a quarter
  Ssepheader back;
  ASSERT_EQ(SepKGVToHeader(back, kgv, PARSET_ENGRAVER), 1);
  EXPECT_EQ(back.dwDrop, 250u);
  DWORD drop = 0;
  kgv.GetParameter(KGV_DROP, drop);
  EXPECT_EQ(drop, 250u);

  // a drop of a whole repeat folds to 0
  kgv.SetParameter(KGV_ENG_DROP, 160.0, 1);
  // 160 / 160 gives 1000 pixels, and modulo the 1000 pixels of dwPixelY that leaves 0.
  SepKGVToHeader(back, kgv, PARSET_ENGRAVER);
  EXPECT_EQ(back.dwDrop, 0u);
}

TEST_F(SepMappingTest, IncompleteBasicBlockLeavesTheHeader) {
  Ssepheader h = GoodHeader();
  SepHeaderToKGV(h, kgv, Sep(), "a.SEP", PARSET_ENGRAVER);
  kgv.ClearValid(KGV_WIDTH);
  Ssepheader back = GoodHeader();
  // Differs from the 1500 in the set, so a header partly filled before the refusal would fail the
  // byte comparison.
  back.dwPixelX = 77;
  BYTE before[256], after[256];
  back.ToBytes(before);
  EXPECT_EQ(SepKGVToHeader(back, kgv, PARSET_ENGRAVER), 0);
  back.ToBytes(after);
  EXPECT_EQ(0, std::memcmp(before, after, 256));
  EXPECT_NE(LogText().find("KGV Parameterblock unvollstaendig"), std::string::npos);
}

TEST_F(SepMappingTest, GroupsAreCompletedIndependently) {
  Ssepheader h = GoodHeader();
  SepHeaderToKGV(h, kgv, Sep(), "a.SEP", PARSET_ENGRAVER);
  // Marks the plotter group complete by running over its indices, so it relies on them being
  // consecutive from the first name to the last.
  for (int i = KGV_PLOT_REPEAT_WIDTH; i <= KGV_PLOT_COUNT; ++i) kgv.SetValid(i);
  kgv.SetParameter(KGV_PLOT_COUNT, WORD{9}, 1);
  // One missing value makes the engraver group incomplete. Its valid word and count are written as
  // 0, while the plotter group is still written and the call still returns 1.
  kgv.ClearValid(KGV_ENG_FOCUS);
  Ssepheader back;
  ASSERT_EQ(SepKGVToHeader(back, kgv, PARSET_ENGRAVER), 1);
  EXPECT_EQ(back.wEngraverValid, 0);
  EXPECT_EQ(back.wEngraveCount, 0);
  EXPECT_EQ(back.wPlotterValid, 1);
  EXPECT_EQ(back.wPlotCount, 9);
}

TEST_F(SepMappingTest, PlotterGroupReadForThePlotterSet) {
  Ssepheader h = GoodHeader();
  h.wPlotterValid = 1;
  h.wSepFlags |= Ssepheader::kFlagSep4Data;
  // With PARSET_PLOTTER the repeat height comes from fHaf: 1000 / 200 gives 5 pixels per mm, and
  // the drop of 500 out of 1000 is half of 200, so 100 mm.
  h.fHaf = 200.0f;
  h.fPlhres = 40.0f;
  // 100 mm at 40 per mm gives the 4000 pixels used for the plot time below.
  h.fPlotbreite = 100.0f;
  h.fPlotspeed = 18.0f;
  h.fPlotfokus = 40.0f;
  h.sep4data.fStartDeltaX = -5.0f;
  h.dwDrop = 500;
  h.wPlotCount = 2;
  SepHeaderToKGV(h, kgv, Sep(), "a.SEP", PARSET_PLOTTER);
  EXPECT_DOUBLE_EQ(D(KGV_PLOT_DROP), 100.0);
  EXPECT_DOUBLE_EQ(D(KGV_PLOT_RES_Y), 5.0);
  EXPECT_DOUBLE_EQ(D(KGV_PLOT_START_DELTA_X), -5.0);
  EXPECT_DOUBLE_EQ(D(KGV_PLOT_VALID), 1.0);
  EXPECT_DOUBLE_EQ(D(KGV_PLOT_COUNT), 2.0);
  EXPECT_DOUBLE_EQ(D(KGV_PLOT_CIRCUMFERENCE), 1207.5);
  // 4000 pixels at 18 m/s on 1207.5 mm, plot mode 0 adds half: 402 s, seven minutes
  EXPECT_DOUBLE_EQ(D(KGV_PLOT_TIME), 7.0);
  EXPECT_DOUBLE_EQ(D(KGV_ENG_VALID), 0.0);  // engraver fields untouched: defaults
}

TEST_F(SepMappingTest, ScannerSetTakesScanResolutionsAndClearsGroups) {
  Ssepheader h = GoodHeader();
  SepHeaderToKGV(h, kgv, Sep(), "a.SEP", PARSET_ENGRAVER);
  // The engraver group is made complete on purpose, so the cleared valid word below is due to the
  // scanner set and not to a missing value.
  for (int i = KGV_ENG_REPEAT_WIDTH; i <= KGV_ENG_COUNT; ++i) kgv.SetValid(i);
  kgv.SetParameter(KGV_SCAN_RES_X, 20.0, 1);
  kgv.SetParameter(KGV_SCAN_RES_Y, 25.0, 1);
  kgv.SetParameter(KGV_SCAN_REPEAT_HEIGHT, 100.0, 1);
  // 50 / 100 of 1000 pixels gives the 500 expected in the header.
  kgv.SetParameter(KGV_SCAN_DROP, 50.0, 1);
  Ssepheader back;
  ASSERT_EQ(SepKGVToHeader(back, kgv, PARSET_SCANNER), 1);
  EXPECT_EQ(back.dwDrop, 500u);
  EXPECT_EQ(back.wEngraverValid, 0);
  EXPECT_EQ(back.fResx, 20.0f);
  EXPECT_EQ(back.fResy, 25.0f);
  // Starts at 1 so that a read which left the variable alone could not pass for the expected 0.
  DWORD drop = 1;
  kgv.GetParameter(KGV_DROP, drop);
  EXPECT_EQ(drop, 0u);  // the set keeps its drop
  // a set without scan resolutions leaves the header's own
  CKGVParameter fresh;
  // back still holds 20 and 25 from the call above, so reading 10 shows that both resolutions were
  // written again.
  SepHeaderToKGV(GoodHeader(), fresh, Sep(), "a.SEP", PARSET_SCANNER);
  ASSERT_EQ(SepKGVToHeader(back, fresh, PARSET_SCANNER), 1);
  EXPECT_EQ(back.fResx, 10.0f);
  EXPECT_EQ(back.fResy, 10.0f);
  // The scanner set gives way to the second argument; the engraver set is returned as it is.
  EXPECT_EQ(EffectiveHeaderSet(PARSET_SCANNER, PARSET_PLOTTER), PARSET_PLOTTER);
  EXPECT_EQ(EffectiveHeaderSet(PARSET_ENGRAVER, PARSET_PLOTTER), PARSET_ENGRAVER);
}

TEST_F(SepMappingTest, ZeroCountsAndResolutionsGiveNoInfinities) {
  Ssepheader h;  // all zero, as a damaged file may hold
  h.wEngraverValid = 1;
  h.wPlotterValid = 1;
  ASSERT_EQ(SepHeaderToKGV(h, kgv, Sep(), "a.SEP", PARSET_ENGRAVER), 1);
  // These values come from divisions by a count, a resolution or a height that is zero here.
  for (int i : {KGV_WIDTH, KGV_HEIGHT, KGV_DROP_MM, KGV_ENG_DROP, KGV_ENG_RES_Y, KGV_ENG_REPEAT_WIDTH})
    EXPECT_TRUE(std::isfinite(D(i))) << i;
  SepHeaderToKGV(h, kgv, Sep(), "a.SEP", PARSET_PLOTTER);
  EXPECT_TRUE(std::isfinite(D(KGV_PLOT_RES_Y)));
  EXPECT_TRUE(std::isfinite(D(KGV_PLOT_DROP)));

  // no pixels per row: the drop's modulo has nothing to fold into
  Ssepheader back;
  for (PARAMETERSET s : {PARSET_ENGRAVER, PARSET_PLOTTER, PARSET_SCANNER}) {
    ASSERT_EQ(SepKGVToHeader(back, kgv, s), 1);
    EXPECT_EQ(back.dwDrop, 0u);
  }
  kgv.SetParameter(KGV_PIXEL_Y, DWORD{1000}, 1);
  kgv.SetParameter(KGV_DROP, DWORD{123}, 1);
  // With a height of 0 the drop cannot be derived as a fraction of the repeat, so KGV_DROP is
  // written as it stands.
  kgv.SetParameter(KGV_ENG_REPEAT_HEIGHT, 0.0, 1);
  SepKGVToHeader(back, kgv, PARSET_ENGRAVER);
  EXPECT_EQ(back.dwDrop, 123u);  // no repeat height: the drop stays
}

TEST_F(SepMappingTest, ColourBlockVariant) {
  Ssepheader block = GoodHeader();
  block.wEngraverValid = 1;
  block.fOparea = 30.0f;
  block.fHas = 100.0f;
  block.dwDrop = 0;
  block.fResx = 12.0f;
  KGVFileContext grt{2, FT_GRT};
  // Set to 0 beforehand so that the 30 expected below must come from the block.
  kgv.SetParameter(KGV_OPEN_AREA, 0.0, 1);
  // the fraction comes from the colour header's counts, not the block's
  SepBlockToKGV(block, kgv, grt, PARSET_ENGRAVER, 1000, 500, true);
  EXPECT_DOUBLE_EQ(D(KGV_ENG_DROP), 50.0);
  EXPECT_DOUBLE_EQ(D(KGV_OPEN_AREA), 30.0);
  EXPECT_DOUBLE_EQ(D(KGV_ENG_REPEAT_WIDTH), 125.0);  // 1500 / 12, no third
  EXPECT_DOUBLE_EQ(D(KGV_ENG_RES_X), 12.0);

  // a valid word other than 1 is not taken
  CKGVParameter other;
  // SepBlockToKGV tests for exactly 1, so 2 counts as not valid. A separate set is used because
  // kgv already holds a valid engraver group.
  block.wEngraverValid = 2;
  SepBlockToKGV(block, other, grt, PARSET_ENGRAVER, 1000, 500, false);
  double v = 0;
  other.GetParameter(KGV_ENG_VALID, v);
  EXPECT_EQ(v, 0.0);

  // written back: fBas without the factor 3, completeness reported
  kgv.SetParameter(KGV_PIXEL_X, DWORD{1500}, 1);
  kgv.SetParameter(KGV_PIXEL_Y, DWORD{1000}, 1);
  kgv.SetParameter(KGV_ENG_REPEAT_WIDTH, 125.0, 1);
  kgv.SetParameter(KGV_ENG_REPEAT_HEIGHT, 100.0, 1);
  kgv.SetParameter(KGV_ENG_DROP, 25.0, 1);
  Ssepheader out;
  // Unlike SepKGVToHeader, this reports completeness per group. The repeat width of 125 goes into
  // fBas unchanged, and 25 / 100 of 1000 pixels gives the drop of 250. No plotter value is set in
  // this test, so that group stays incomplete.
  SSepBlockGroups g = KGVToSepBlock(out, kgv, PARSET_ENGRAVER);
  EXPECT_FLOAT_EQ(out.fBas, 125.0f);
  EXPECT_EQ(out.dwDrop, 250u);
  EXPECT_TRUE(g.engraverComplete);
  EXPECT_EQ(out.wEngraverValid, 1);
  EXPECT_FALSE(g.plotterComplete);
}

}  // namespace
