// The single-beam engine on the emulated machine seen as an engraver: the
// preparation of a file against hand values, its refusals, the mode table,
// the speed check, the read cache, the QORMirl variant, and whole runs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "engines/eng_the_files_qormirl.h"
#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "winsys/winsys.h"

namespace {

using enginetest::EngineTest;
using Bytes = std::vector<BYTE>;
using Params = std::map<KGVINDEX, double>;

// An engine whose file values the test reads.
class Probe : public CEngTheFiles {
 public:
  using CEngTheFiles::m_dbMinimumVresForMax;
  using CEngTheFiles::m_dbResX;
  using CEngTheFiles::m_dbResY;
  using CEngTheFiles::m_dbStartY;
  using CEngTheFiles::m_dwModeFlagA;
  using CEngTheFiles::m_dwModeFlagB;
  using CEngTheFiles::m_dwPulsesPerTurn;
  using CEngTheFiles::m_dwRepeatOffset;
  using CEngTheFiles::m_dwRowPixels;
  using CEngTheFiles::m_OnFlyData;
  using CEngTheFiles::m_wEngMode;
  using CEngTheFiles::m_wRowPixels;
  using CEngTheFiles::m_CacheInfo;
  using CEngTheFiles::m_dwPixelX;

  // Picks the current file directly, so a test can call SetLokalVariablen alone, without a setup
  // record or the machine steps of PrepareEngraving.
  void Use(HORV h) { m_hCurrentFile = h; }
  BOOL IsThreePlaneFile() override { return threePlane; }
  // Three valves here are what the mode table expects as wValveCount in modes 2 and 5; the other
  // accepted modes expect one.
  DWORD GetValveCount() override { return 3; }
  // EnableReadCache sizes the cache from this row count, so a test must set cacheRows before that
  // call.
  DWORD GetReadCacheRows() override { return cacheRows; }
  BOOL threePlane = FALSE;
  DWORD cacheRows = 100;
};

// 16 rows of 64 pixels on 4 x 2 mm; engraved at 8 x 32 pixels per mm with two
// repeats over 3 mm: 24 rows, the source row of engraved row k is k / 2.
Params SepValues() {
  // The values fit together: 64 pixels on 2 mm are 32 per mm, equal to both y resolutions, so a
  // bit row keeps its 64 pixels and two repeats make 128 pulses a turn. A case that changes one
  // value shifts these results.
  return {{KGV_PIXEL_X, 16},         {KGV_PIXEL_Y, 64},          {KGV_RES_X, 4},        {KGV_RES_Y, 32},
          {KGV_WIDTH, 4},            {KGV_HEIGHT, 2},            {KGV_ENG_REPEAT_WIDTH, 4}, {KGV_ENG_REPEAT_HEIGHT, 2},
          {KGV_ENG_REPEATS, 2},      {KGV_ENG_RES_X, 8},         {KGV_ENG_RES_Y, 32},   {KGV_ENG_WIDTH, 3},
          {KGV_ENG_SPEED, 1.0},      {KGV_ENG_MODE, 0},          {KGV_ENDLESS, 0}};
}

// With threshold 127 the grey value 200 counts as set and 0 does not, which is how the whole-run
// test counts its pixels.
Params GreyValues() {
  Params p = SepValues();
  p[KGV_RASTER_TYPE] = 0;
  p[KGV_RASTER_THRESHOLD] = 127;
  p[KGV_RASTER_WIDTH] = 27;
  p[KGV_RASTER_ANGLE] = 0;
  return p;
}

std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }

// Compares the whole command text, and sees what was recorded since the last ClearRecords; a test
// about one run has to clear first.
bool Sent(const std::string& text) {
  for (const auto& c : iocards::sim::Commands())
    if (c.text == text) return true;
  return false;
}

// What the status windows showed.
class InfoRecorder : public rigstatus::StatusSink {
 public:
  // Pairs of text id and text in the order shown; the speed test looks at the first pair.
  std::vector<std::pair<DWORD, std::string>> shown;
  void InfoOpened(DWORD) override {}
  void InfoShown(DWORD, DWORD id, const std::string& text) override { shown.emplace_back(id, text); }
  void InfoHidden(DWORD) override {}
  void InfoFinished() override {}
  void AllRemoved() override {}
  void StatusBoxShown(DWORD, const std::string&) override {}
  void StatusBoxHidden() override {}
};

class SingleBeamTest : public EngineTest {
 protected:
  SingleBeamTest() {
    // Passes the address of the member type_. Its initialiser has run before this body although it
    // is declared last, so the values are already set here.
    ORVDEVIC_OverrideMaschinenTypeForTests(&type_);
    rigsetup::SetDefaultPath(home_.Path() + "/");
    // Tests that drive a Probe directly never hand over a setup record, so the shared one gets
    // usable values here.
    CEngraveSetup* s = burnjob::EngineSetup();
    *s = Record({});
  }

  CEngraveSetup Record(const std::vector<HORV>& files) const {
    CEngraveSetup s = MakeSetup(files);
    // An identity curve: entry i holds i, so the table leaves a value it maps unchanged.
    for (int i = 0; i < 256; ++i) s.DeviceGraph[i] = static_cast<BYTE>(i);
    s.dbCalibCircum = 640.0;  // the lens is calibrated
    s.lCalibSteps = 7777;
    return s;
  }

  // A handle with parameters only: no file behind it (a grey file needs no
  // row table).
  HORV Values(const std::string& name, const Params& values) {
    // The extension in the name matters: .grt files are prepared as grey files, .sep files as bit
    // files.
    HORV h = ORVFILE_GetHandle(home_.File(name).c_str());
    EXPECT_NE(h, 0u);
    for (const auto& [index, value] : values) ORVFILE_SetParameter(h, index, value, WORD{1});
    // The fixture keeps the handle in handles_; a test that deletes one itself must also take it
    // off this list.
    handles_.push_back(h);
    return h;
  }

  // A pattern file written through the pattern library (patch may change its
  // bytes), opened for engraving, then given the parameters.
  HORV Written(const std::string& name, const std::vector<Bytes>& rows, DWORD pixels, const Params& values,
               const std::function<void(std::string&)>& patch = {}) {
    const std::string path = home_.File(name);
    {
      // The writing handle lives in this inner block and is deleted before the file is patched or
      // opened again.
      HORV w = ORVFILE_CreateORVEx(path.c_str(), static_cast<DWORD>(rows.size()), pixels, 0, PUB_GREY8);
      EXPECT_NE(w, 0u);
      CBuffer b(128150);
      for (size_t r = 0; r < rows.size(); ++r) {
        // The buffer is reused and not cleared between rows; the row length passed to WriteRow
        // keeps bytes of an earlier row out of the file.
        std::copy(rows[r].begin(), rows[r].end(), b.GetData());
        EXPECT_EQ(ORVFILE_WriteRow(w, static_cast<DWORD>(r), b, static_cast<DWORD>(rows[r].size())), 1) << r;
      }
      // Bit files need this row table when they are engraved, so it is written after the last row
      // and before the file is closed.
      EXPECT_EQ(ORVFILE_WriteRowlenInfo(w), 1);
      EXPECT_EQ(ORVFILE_CloseORV(w), 1);
      ORVFILE_DeleteHandle(w);
    }
    // Patching comes between closing and reopening: the file is then complete on disk, and the
    // open below reads the changed header.
    if (patch) {
      std::string bytes = orvtest::ReadFile(path);
      patch(bytes);
      orvtest::WriteFile(path, bytes);
    }
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER), 1);
    // Set after the open, so these values replace what came from the file. A key missing from the
    // map keeps the file's own value, which the mode 6 case relies on.
    for (const auto& [index, value] : values) ORVFILE_SetParameter(h, index, value, WORD{1});
    handles_.push_back(h);
    return h;
  }

  // Folds the error state into one number, with 0 for no error, so that one comparison checks both
  // whether and which.
  static DWORD Error() { return ORVERROR_IsError() ? ORVERROR_GetLastError() : 0; }

  SMASCHINENTYPE type_{2, 0, MASCHINENGRUPPE_ENGRAVER2, 1};
};

// Bit rows of the separation file: row r sets bits by a pattern of r; every
// fourth row is empty.
std::vector<Bytes> SepRows() {
  std::vector<Bytes> rows(16, Bytes(8, 0));
  // Rows 3, 7, 11 and 15 stay empty. Rows 0 to 7 keep just the upper four bits of each byte: row
  // 1, byte 0 is 37 = 0x25 and becomes 0x20.
  for (int r = 0; r < 16; ++r)
    if (r % 4 != 3)
      for (int j = 0; j < 8; ++j) rows[r][j] = static_cast<BYTE>((r * 37 + j * 11) & (r < 8 ? 0xF0 : 0xFF));
  return rows;
}

// Grey rows: pixels 0 or 200 by a pattern of r; every fourth row is white.
std::vector<Bytes> GreyRows() {
  std::vector<Bytes> rows(16, Bytes(64, 0));
  // Rows 1, 5, 9 and 13 stay 0. In the others two of five neighbouring pixels are 200: in row 0, y
  // = 0 gives 0 and is set, y = 1 gives 2 and is not.
  for (int r = 0; r < 16; ++r)
    if (r % 4 != 1)
      for (int y = 0; y < 64; ++y) rows[r][y] = (y * 7 + r * 3) % 5 < 2 ? 200 : 0;
  return rows;
}

TEST_F(SingleBeamTest, ModeFlagsFollowTheTable) {
  struct Case {
    WORD mode;
    int operatorMode;
    BOOL lacquer, threePlane;
    DWORD raster, a, b;
    WORD valves;  // 0: refused with 2135
  };
  // Columns follow the struct: mode, operator mode, lacquer, three-plane, then the raster flag,
  // flags A and B, and the valves. In mode 0 flag B is set when exactly one of lacquer and
  // three-plane is.
  const Case cases[] = {
      {0, 2, 0, 0, 1, 1, 0, 1}, {0, 2, 1, 0, 1, 1, 1, 1}, {0, 2, 0, 1, 1, 1, 1, 1}, {0, 2, 1, 1, 1, 1, 0, 1},
      {1, 2, 0, 0, 0, 0, 0, 1}, {2, 2, 0, 0, 1, 1, 0, 3}, {2, 2, 1, 0, 1, 1, 1, 3}, {3, 2, 0, 0, 1, 1, 1, 1},
      {3, 1, 0, 0, 1, 1, 0, 1},  // below operator mode 2, mode 3 is mode 0
      {4, 2, 1, 0, 0, 0, 0, 1}, {4, 1, 1, 0, 0, 0, 1, 1}, {5, 2, 0, 1, 1, 1, 0, 3}, {5, 1, 1, 0, 1, 1, 0, 3},
      {6, 2, 0, 0, 0, 0, 0, 0}, {6, 1, 1, 1, 0, 0, 0, 0},
  };
  // Mode 6 cannot be set as a parameter; it comes from the file's header
  // (engraver block valid at 80, mode at 124).
  Params values = SepValues();
  // Without this key the call to Written leaves the header's mode in place; a mode from the map
  // would be set over the patched byte.
  values.erase(KGV_ENG_MODE);
  const HORV six = Written("six.sep", SepRows(), 64, values, [](std::string& b) {
    b[80] = 1;  // the engraver block is valid
    b[124] = 6;
  });
  const HORV sep = Written("m.sep", SepRows(), 64, SepValues());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " operator " << c.operatorMode << " lacquer "
                                    << c.lacquer << " three-plane " << c.threePlane);
    rigsetup::SetOperatorMode(c.operatorMode);
    burnjob::EngineSetup()->bLacquerScreen = c.lacquer;
    // All cases but mode 6 share this handle, and a parameter stays on it, so the mode is set anew
    // for each case.
    ORVFILE_SetParameter(sep, KGV_ENG_MODE, c.mode, WORD{1});
    Probe e;
    e.threePlane = c.threePlane;
    e.Use(c.mode == 6 ? six : sep);
    // A refused case leaves its error pending; without clearing, the next case would report it.
    ORVERROR_ClearError();
    if (c.valves == 0) {
      EXPECT_FALSE(e.SetLokalVariablen());
      EXPECT_EQ(Error(), 2135u);
      continue;
    }
    ASSERT_TRUE(e.SetLokalVariablen()) << Error();
    EXPECT_EQ(e.m_OnFlyData.dwRasterFlag, c.raster);
    EXPECT_EQ(e.m_dwModeFlagA, c.a);
    EXPECT_EQ(e.m_dwModeFlagB, c.b);
    EXPECT_EQ(e.m_OnFlyData.wValveCount, c.valves);
  }
}

TEST_F(SingleBeamTest, PreparationGivesTheHandValues) {
  struct Case {
    const char* name;
    Params changes;
    const char* command;  // "Is" below three times the drum's minimum rpm
    DWORD rowPixels, pulses;
    double resY;
  };
  // Pulses of bit files are row pixels times the two repeats: 64 x 2 = 128, 48 x 2 = 96, and in
  // the last case 64 x 32 / 16 = 128, times 2 = 256. The grey row already spans the whole turn, so
  // its 128 pixels are also its pulses.
  const Case cases[] = {
      {"a.sep", {}, "Ia", 64, 128, 32.0},
      // 0.3 m/s on 640 mm: 28 rpm, below 3 x 10; 12 p/mm raised to 24: 64 x 24 / 32 pixels
      {"b.sep", {{KGV_ENG_SPEED, 0.3}, {KGV_ENG_RES_Y, 12}}, "Is", 48, 96, 24.0},
      // grey: the raster engine's pixels, one turn of them
      {"c.grt", {}, "Ia", 128, 128, 32.0},
      // the file's pixels at 16 p/mm give the engraved 32 p/mm: twice the pixels
      {"d.sep", {{KGV_RES_Y, 16}}, "Ia", 128, 256, 32.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool grey = std::string(c.name).ends_with(".grt");
    Params p = grey ? GreyValues() : SepValues();
    for (const auto& [k, v] : c.changes) p[k] = v;
    const HORV h = grey ? Values(c.name, p) : Written(c.name, SepRows(), 64, p);
    *burnjob::EngineSetup() = Record({h});
    // Records and errors are cleared for each case because Sent would otherwise find the drum
    // command of an earlier one.
    iocards::sim::ClearRecords();
    burnjob::ResetSpeeds();
    ORVERROR_ClearError();
    Probe e;
    ASSERT_TRUE(e.PrepareEngraving()) << Error();
    EXPECT_TRUE(Sent(c.command));
    // The other start command must be absent, which shows that the drum range was chosen once and
    // not corrected afterwards.
    EXPECT_FALSE(Sent(std::string(c.command) == "Is" ? "Ia" : "Is"));
    EXPECT_EQ(e.m_dwRowPixels, c.rowPixels);
    EXPECT_EQ(e.m_wRowPixels, c.rowPixels);
    EXPECT_EQ(e.m_dwPulsesPerTurn, c.pulses);
    EXPECT_TRUE(TraceHas("FLCTarn_SetFLCPulses " + std::to_string(c.pulses)));
    EXPECT_DOUBLE_EQ(e.m_dbResX, 8.0);
    EXPECT_DOUBLE_EQ(e.m_dbResY, c.resY);
    // One turn is 0.64 m, so 1 m/s takes 0.64 s and 0.3 m/s takes about 2.13 s.
    EXPECT_DOUBLE_EQ(burnjob::HostState()->m_dbSecondsPerTurn, 0.64 / p[KGV_ENG_SPEED]);
    e.GravurBeenden();
  }
}

TEST_F(SingleBeamTest, StartYIsARepeatOffsetForEndlessPatterns) {
  struct Case {
    double offsetY;
    DWORD pulses;  // of start Y + top margin at 32 p/mm, rounded
  };
  // (2.0 + 0.5) x 32 is 80. The second offset is exact in binary, so (2.0 + 0.515625) x 32 is
  // exactly 80.5 and tests that a half rounds up.
  for (const Case c : {Case{0.5, 80}, Case{0.515625, 81}})
    for (const int endless : {0, 1}) {
      Params p = SepValues();
      p[KGV_START_Y] = 2.0;
      p[KGV_OFFSET_Y] = c.offsetY;  // 80.5 pulses: 81
      p[KGV_ENDLESS] = endless;
      Probe e;
      e.Use(Written("e.sep", SepRows(), 64, p));
      ASSERT_TRUE(e.SetLokalVariablen()) << Error();
      // An endless pattern has no place on the drum where it begins, so the start becomes a shift
      // inside the repeat, in pulses. Otherwise the shift is 0 and the start stays a distance in
      // mm, 2.5 in the first case.
      EXPECT_EQ(e.m_dwRepeatOffset, endless ? c.pulses : 0u);
      EXPECT_DOUBLE_EQ(e.m_dbStartY, endless ? 0.0 : 2.0 + c.offsetY);
    }
}

TEST_F(SingleBeamTest, TaggedFilesNeedFiveRowsPerMillimetre) {
  // The limit itself is allowed: 4.9 is refused with 4004, 5.0 passes.
  for (const double resY : {4.9, 5.0}) {
    Params p = GreyValues();
    p[KGV_RES_Y] = resY;
    Probe e;
    e.Use(Values("t.G08", p));
    ORVERROR_ClearError();
    EXPECT_EQ(e.SetLokalVariablen(), resY >= 5.0) << resY;
    EXPECT_EQ(Error(), resY >= 5.0 ? 0u : 4004u);
    e.GravurBeenden();
  }
}

TEST_F(SingleBeamTest, MinimumVerticalResolutionComesFromTheSetup) {
  struct Case {
    double setup, minimum, written;
  };
  for (const Case c : {Case{0.0, 24.0, 24.0}, Case{30.0, 30.0, 30.0}}) {
    // The setup value has to be stored before the Probe is built, since its constructor reads it.
    // A stored 0 is replaced by 24 both in the engine and in the setup; 30 is taken as it is.
    HDWSETUP_SetSetupValue(38, c.setup);
    Probe e;
    EXPECT_DOUBLE_EQ(e.m_dbMinimumVresForMax, c.minimum);
    EXPECT_DOUBLE_EQ(HDWSETUP_GetSetupValue(38), c.written);
  }
  // A negative minimum is not replaced by the default; it shows up as a refusal when the file
  // values are prepared.
  HDWSETUP_SetSetupValue(38, -1.0);
  Probe e;
  e.Use(Values("v.grt", GreyValues()));
  EXPECT_FALSE(e.SetLokalVariablen());
  EXPECT_EQ(Error(), 2109u);
}

// Each bad value ends the file before anything is engraved: no machine
// preparation, the shutter never opened.
TEST_F(SingleBeamTest, BadFileValuesAreRefusedBeforeAnyRow) {
  orvtest::WriteFile(home_.File("tile.pgm"), "P2\n2 2\n255\n0 64\n128 255\n");
  std::filesystem::create_directories(home_.File("sub"));
  // A real tile lies in the subfolder, so the refusal of sub/tile.pgm comes from its path and not
  // from a missing file.
  orvtest::WriteFile(home_.File("sub/tile.pgm"), "P2\n2 2\n255\n0 64\n128 255\n");
  struct Case {
    const char* what;
    const char* name;
    std::function<void(Params&)> change;
    // Mostly 640 mm; one case passes 199 to fall below the minimum. Among the limits tried, 64
    // pixels x 32 / 0.01 are 204800, more than a WORD holds, and 2003 repeats of 64 grey pixels
    // are 128192.
    double circumference;
    DWORD error;
  };
  // Leaves the key out of the map. This suits the grey handles, which have no file behind them
  // that could supply the value.
  const auto unset = [](KGVINDEX i) { return [i](Params& p) { p.erase(i); }; };
  const auto set = [](KGVINDEX i, double v) { return [i, v](Params& p) { p[i] = v; }; };
  // Grey files by their parameters alone; bit files need their row table.
  const Case cases[] = {
      {"no rows in the file", "a.grt", unset(KGV_PIXEL_X), 640, 2109},
      {"no pixels per row", "a.grt", unset(KGV_PIXEL_Y), 640, 2109},
      {"file resolution y 0", "a.grt", unset(KGV_RES_Y), 640, 2109},
      {"height 0", "a.grt", unset(KGV_HEIGHT), 640, 2109},
      {"repeat height and height 0 (NaN)", "a.sep",
       [](Params& p) { p[KGV_HEIGHT] = 0, p[KGV_ENG_REPEAT_HEIGHT] = 0; }, 640, 2109},
      {"repeat width 0", "a.grt", unset(KGV_ENG_REPEAT_WIDTH), 640, 2109},
      {"resolution x 0", "a.grt", unset(KGV_ENG_RES_X), 640, 2109},
      {"engraving width 0: no rows", "a.grt", unset(KGV_ENG_WIDTH), 640, 2109},
      {"no repeats", "a.grt", unset(KGV_ENG_REPEATS), 640, 2109},
      {"speed 0", "a.grt", unset(KGV_ENG_SPEED), 640, 2109},
      {"bit row pixels beyond a WORD", "a.sep", [](Params& p) { p[KGV_RES_Y] = 0.01; }, 640, 2109},
      {"grey repeats beyond the row buffer", "a.grt", set(KGV_ENG_REPEATS, 2003), 640, 2109},
      {"circumference below the minimum", "a.sep", [](Params&) {}, 199, 2109},
      {"raster tile outside the folder", "a.grt", set(KGV_RASTER_TYPE, 7), 640, 2109},
      {"raster tile above the folder", "a.grt", set(KGV_RASTER_TYPE, 7), 640, 2109},
  };
  // The two tile cases stand in this order in the table; the counter below hands the first name to
  // the first and the second to the next.
  const char* tileNames[] = {"sub/tile.pgm", "../tile.pgm"};
  int tile = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Params p = std::string(c.name).ends_with(".grt") ? GreyValues() : SepValues();
    c.change(p);
    const HORV h = std::string(c.name).ends_with(".grt") ? Values(c.name, p) : Written(c.name, SepRows(), 64, p);
    // The count is asked first because operator[] would insert a missing key, and the .sep cases
    // have no raster type.
    if (p.count(KGV_RASTER_TYPE) && p[KGV_RASTER_TYPE] == 7)
      ORVFILE_SetParameter(h, KGV_RASTER_FILENAME, tileNames[tile++ % 2], WORD{1});
    CEngraveSetup setup = Record({h});
    setup.dbUmfang = c.circumference;
    iocards::sim::ClearRecords();
    ORVERROR_ClearError();
    EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 0), FALSE);
    EXPECT_EQ(Error(), c.error);
    // The refusal has to come early enough that the machine has not been prepared; the loop below
    // makes the same check for the shutter.
    EXPECT_FALSE(TraceHas("MBUTarn_GravurVorbereiten"));
    for (const auto& command : iocards::sim::Commands()) EXPECT_NE(command.text, "Bo") << "shutter opened";
    // Cases share the names a.grt and a.sep, so each handle is deleted before the next case asks
    // for one. It also leaves handles_, so the fixture does not keep a deleted handle.
    ORVFILE_DeleteHandle(h);
    handles_.pop_back();
  }
  // The plain name in the folder is taken.
  Params p = GreyValues();
  p[KGV_RASTER_TYPE] = 7;
  Probe e;
  e.Use(Values("c.grt", p));
  ORVFILE_SetParameter(e.GetCurrentFile(), KGV_RASTER_FILENAME, "tile.pgm", WORD{1});
  ORVERROR_ClearError();
  EXPECT_TRUE(e.SetLokalVariablen()) << Error();
  // The engine stores the full path, built from the pattern's folder and the plain name.
  EXPECT_EQ(std::string(e.m_OnFlyData.szRasterPath), home_.File("tile.pgm"));
  e.GravurBeenden();
}

TEST_F(SingleBeamTest, SpeedIsBroughtIntoTheDrumsRange) {
  // 640 mm: 10 .. 1000 rpm are 0.1067 .. 10.667 m/s.
  struct Case {
    double wanted;
    BOOL result;
    double speed;
    bool shown;
  };
  // Speed in m/s is rpm x circumference in mm / 60000. 20 m/s would be 1875 rpm and is cut to
  // 1000; 0.05 m/s would be under 5 rpm and is raised to 10. Both are still successes; NaN is
  // refused and stays as it was.
  const Case cases[] = {
      {1.0, TRUE, 1.0, false},
      {20.0, TRUE, 1000 * 640 / 60000.0, true},
      {0.05, TRUE, 10 * 640 / 60000.0, true},
      {NAN, FALSE, NAN, false},
  };
  InfoRecorder recorder;
  // The recorder is a local object, so the sink is reset before the test returns. The loop between
  // uses EXPECT and no ASSERT, so a failed check cannot skip that reset.
  rigstatus::SetStatusSink(&recorder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    recorder.shown.clear();
    ORVERROR_ClearError();
    burnjob::CurrentSpeedMS() = c.wanted;
    Probe e;
    const uint64_t before = winsys::NowMs();
    EXPECT_EQ(e.AdjustSpeed(640.0, 128), c.result);
    // NaN is not equal to itself, so it needs its own check instead of a comparison.
    if (std::isnan(c.speed))
      EXPECT_TRUE(std::isnan(burnjob::CurrentSpeedMS()));
    else
      EXPECT_NEAR(burnjob::CurrentSpeedMS(), c.speed, 1e-9);
    EXPECT_EQ(Error(), c.result ? 0u : 2109u);
    const bool speedShown = !recorder.shown.empty() && recorder.shown[0].first == 3016;
    // The range is shown with one decimal: 0.1067 becomes 0.1 and 10.667 becomes 10.7. When
    // another message or none came first, speedShown is false.
    EXPECT_EQ(speedShown && recorder.shown[0].second.ends_with(" 0.1 - 10.7 m/s "), c.shown);
    // The operator reads each message for 4 s.
    EXPECT_GE(winsys::NowMs() - before, c.shown || !c.result ? 4000u : 0u);
  }
  rigstatus::SetStatusSink(nullptr);
  EXPECT_NE(Log().find("Speed reduced from 20.00 to 10.67 m/s"), std::string::npos);
  EXPECT_NE(Log().find("Speed too slow, out of FLC-range, wanted RPM 0 necessary 10 RPM"), std::string::npos);
}

TEST_F(SingleBeamTest, ReadCacheIsSizedFromTheLongestRowAndAnswersForItsWindow) {
  const HORV sep = Written("c.sep", SepRows(), 64, SepValues());
  const HORV grey = Written("c.grt", GreyRows(), 64, GreyValues());
  struct Case {
    HORV file;
    DWORD rows;
    DWORD size;  // granted
  };
  // Size is rows times the longest row in bytes: 100 x 8 = 800 for bits, 100 x 64 = 6400 for grey,
  // 5 x 8 = 40. The row count is not cut to the file's 16 rows.
  for (const Case c : {Case{sep, 100, 800}, Case{grey, 100, 6400}, Case{sep, 5, 40}}) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows of file " << c.file);
    Probe e;
    e.Use(c.file);
    ASSERT_TRUE(e.SetLokalVariablen()) << Error();
    // Set after the file values are prepared, and still in time, because the cache is sized in the
    // next call.
    e.cacheRows = c.rows;
    ASSERT_TRUE(e.EnableReadCache());
    EXPECT_EQ(e.m_CacheInfo.dwCacheSize, c.size);
    ASSERT_TRUE(e.RefreshCache(13));
    // Five rows from 13 wrap to row 1.
    for (DWORD row = 0; row < 16; ++row) {
      // With five rows the window holds 13, 14, 15, 0 and 1, so rows 2 to 12 must be reported as
      // absent. A hundred rows cover the whole file.
      const bool inWindow = c.rows == 5 ? row >= 13 || row <= 1 : true;
      EXPECT_EQ(e.IsRowInCache(row), inWindow ? TRUE : FALSE) << row;
    }
    e.GravurBeenden();
    // Ending the engraving gives the cache back, and the size of 0 shows it.
    EXPECT_EQ(e.m_CacheInfo.dwCacheSize, 0u);
  }
  // Nothing granted: no cache, every row counts as in it.
  Probe e;
  e.Use(Values("none.grt", GreyValues()));
  ASSERT_TRUE(e.SetLokalVariablen());
  // Getting no cache is not a failure: the call still returns TRUE, and reading goes on without
  // one.
  ASSERT_TRUE(e.EnableReadCache());
  EXPECT_EQ(e.m_CacheInfo.dwCacheSize, 0u);
  EXPECT_TRUE(e.IsRowInCache(7));
}

TEST_F(SingleBeamTest, QorMirlChecksEverySensorAndStartsBehindTheMachinesOffset) {
  // The three low bits stand for the three sensor arguments; of the eight combinations just 7, all
  // of them set, may pass.
  for (int bits = 0; bits < 8; ++bits)
    EXPECT_EQ(CEngTheFilesQORMirl_OZVesk::SensorsPass(bits & 1, bits & 2 ? 1 : 0, bits & 4 ? 1 : 0), bits == 7)
        << bits;
  struct Case {
    int type;
    double startMM;  // SETUP_START_POSITION_MM 10 + record 20 for the QORMirl
  };
  for (const Case c : {Case{MASCHINENTYPE_QORMIRL, 30.0}, Case{1, 20.0}}) {
    SCOPED_TRACE(c.type);
    // The override is called again after the type changes, before the run picks its engine by it.
    type_.nType = c.type;
    ORVDEVIC_OverrideMaschinenTypeForTests(&type_);
    Params p = GreyValues();
    p.erase(KGV_PIXEL_X);  // the file is refused after the start move
    CEngraveSetup setup = Record({Values("q.grt", p)});
    iocards::sim::ClearRecords();
    // The log grows over the whole test, so the search starts at its present end. Otherwise the
    // second case would find the constructor line of the first.
    const size_t logStart = Log().size();
    ORVERROR_ClearError();
    EXPECT_FALSE(ORVLYXIO_EngraveAllFiles(&setup, 0));
    ASSERT_FALSE(iocards::sim::Moves().empty());
    const auto first = iocards::sim::Moves().front();  // a copy: Moves() is a temporary
    // At 400 steps per mm, 30 mm are 12000 steps and 20 mm are 8000.
    EXPECT_EQ(first.to - first.from, static_cast<int64_t>(c.startMM * 400));
    EXPECT_EQ(Log().find("Konstruktor CEngTheFilesQORMirl_OZVesk", logStart) != std::string::npos,
              c.type == MASCHINENTYPE_QORMIRL);
    // The focus test runs on these engines too.
    ORVERROR_ClearError();
    CEngraveSetup focus = Record({});
    EXPECT_EQ(ORVLYXIO_FokusTest(&focus, 100, 0), TRUE) << Error();
  }
}

TEST_F(SingleBeamTest, FocusRingsAreTwoSeriesOfElevenRingsOneMillimetreApart) {
  // The focus test takes a raw record, so the fields are copied to their byte offsets: speed at 2,
  // circumference at 8, calibration steps at 0x18 and calibration circumference at 0x20.
  BYTE record[0x28] = {};
  const WORD rpm = 100;
  const double circumference = 640.0, calibCircumference = 640.0;
  const int32_t steps = 7777;
  std::memcpy(record + 2, &rpm, sizeof rpm);
  std::memcpy(record + 8, &circumference, sizeof circumference);
  std::memcpy(record + 0x18, &steps, sizeof steps);
  std::memcpy(record + 0x20, &calibCircumference, sizeof calibCircumference);
  iocards::sim::ClearRecords();
  Probe e;
  ASSERT_TRUE(e.ShotFokusringe(record)) << Error();
  std::vector<int64_t> moves;
  for (const auto& m : iocards::sim::Moves())
    if (m.axis == "head") moves.push_back(m.to - m.from);
  std::vector<int64_t> expected(11, 400);  // 400 steps per mm
  // Between the two series the head moves 2000 steps, 5 mm, so the list has 23 moves and 27 mm in
  // all.
  expected.push_back(2000);
  expected.insert(expected.end(), 11, 400);
  EXPECT_EQ(moves, expected);
  EXPECT_EQ(burnjob::GetEngraveState(), ENGRAVESTATE_STOPPED);
  EXPECT_TRUE(Sent("Bo"));
  // A missing record is answered with FALSE.
  EXPECT_FALSE(e.ShotFokusringe(nullptr));
}

// The test's own walk of the rows: source row k / 2, each set pixel counted
// per repeat; the open area as the engine defines it.
struct Walk {
  uint64_t set = 0;
  double area = 0.0;
};
// setOf returns the set pixels of one turn, with both repeats already counted. The 24 engraved
// rows use source rows 0 to 11, each twice; rows 12 to 15 are not reached.
Walk WalkRows(const std::function<uint64_t(int source)>& setOf, DWORD pulses) {
  Walk w;
  const int rows = 24;
  for (int k = 0; k < rows; ++k) w.set += setOf(k / 2 % 16);
  // The division of set pixels by pulses is an integer one: a part of a turn is dropped before the
  // share of the 24 rows is taken. A floating division here would give a different area.
  w.area = static_cast<double>(w.set / pulses) / rows * 100.0;
  return w;
}

TEST_F(SingleBeamTest, SeparationAndGreyFilesRunOnTheEmulatedEngraver) {
  const std::vector<Bytes> sepRows = SepRows(), greyRows = GreyRows();
  const HORV sep = Written("run.sep", sepRows, 64, SepValues());
  const HORV grey = Written("run.grt", greyRows, 64, GreyValues());
  // The count starts at 4, so 5 afterwards shows that the run adds to it; the grey file has none
  // and ends at 1.
  ORVFILE_SetParameter(sep, KGV_ENG_COUNT, WORD{4}, WORD{1});
  CEngraveSetup setup = Record({sep, grey});
  ASSERT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 0), TRUE) << Error();

  const Walk sepWalk = WalkRows(
      [&](int r) {
        uint64_t n = 0;
        for (BYTE b : sepRows[r]) n += static_cast<uint64_t>(__builtin_popcount(b));
        return 2 * n;
      },
      128);
  const Walk greyWalk = WalkRows(
      [&](int r) {
        uint64_t n = 0;
        // Uses the same limit as KGV_RASTER_THRESHOLD in GreyValues; the two must change together.
        for (BYTE b : greyRows[r]) n += b > 127;
        return 2 * n;
      },
      128);
  // Guards the comparison below: with an expected area of 0 a run that counted nothing would pass
  // too.
  ASSERT_GT(sepWalk.area, 0.0);
  ASSERT_GT(greyWalk.area, 0.0);
  struct Expected {
    HORV h;
    double area;
    DWORD count;
  };
  for (const Expected x : {Expected{sep, sepWalk.area, 5}, Expected{grey, greyWalk.area, 1}}) {
    SCOPED_TRACE(x.h);
    // The starting values differ from the expected ones, so a parameter that is not written fails
    // the check.
    double area = -1, speed = 0, resX = 0, resY = 0;
    DWORD count = 0;
    ORVFILE_GetParameter(x.h, KGV_OPEN_AREA, area);
    ORVFILE_GetParameter(x.h, KGV_ENG_COUNT, count);
    ORVFILE_GetParameter(x.h, KGV_ENG_SPEED, speed);
    ORVFILE_GetParameter(x.h, KGV_ENG_RES_X, resX);
    ORVFILE_GetParameter(x.h, KGV_ENG_RES_Y, resY);
    EXPECT_DOUBLE_EQ(area, x.area);
    EXPECT_EQ(count, x.count);
    EXPECT_DOUBLE_EQ(speed, 1.0);
    EXPECT_DOUBLE_EQ(resX, 8.0);
    EXPECT_DOUBLE_EQ(resY, 32.0);
  }
  // The head travels one engraved row, 1/8 mm, per row: 24 rows a file.
  const auto heads = enginetest::CallbacksWith(GUIMSG_HEADPOSITION);
  ASSERT_FALSE(heads.empty());
  // 24 rows of 1/8 mm are 3 mm; the position runs on over both files, so it ends at 6.
  EXPECT_DOUBLE_EQ(heads.back().value, 6.0);
  EXPECT_TRUE(Sent("Ia"));
  EXPECT_TRUE(Sent("Bo")) << "shutter opened";
  const std::string log = Log();
  EXPECT_NE(log.find("24 rows "), std::string::npos);
  EXPECT_NE(log.find("dwEmptyRowSEP          6 "), std::string::npos) << "rows 3, 7, 11, each twice";
  EXPECT_NE(log.find("dwEmptyRowBeforeRaster 6 "), std::string::npos) << "rows 1, 5, 9, each twice";
}

// An engine whose rows take 0.1 s each; it notes the row counter and the
// seconds the move check is given.
class SlowRowEngine : public CEngTheFiles {
 public:
  // Static because the run creates the engine through the factory and the test never holds the
  // object. The list outlives the engine and must be cleared before a run.
  static inline std::vector<std::pair<DWORD, double>> checks;
  static CEngTheFiles* Make() { return new SlowRowEngine; }
  void AdvanceSpindle() override {
    winsys::Sleep(100);
    CEngTheFiles::AdvanceSpindle();
  }
  // Notes the arguments before passing them on, so the engine's own decision is unchanged.
  BOOL IsMoveNeeded(DWORD steps, double seconds) override {
    checks.emplace_back(m_dwRowCounter, seconds);
    return CEngTheFiles::IsMoveNeeded(steps, seconds);
  }
};

// Through rows without data the move timer takes the clock only at every 10th row.
TEST_F(SingleBeamTest, TheMoveTimerReadsTheClockEveryTenthEmptyRow) {
  ORVLYXIO_SetEngineFactoryForTests(MASCHINENGRUPPE_ENGRAVER2, SlowRowEngine::Make);
  // Puts the normal factory back when the test leaves, also when an ASSERT ends it early;
  // otherwise later tests would get the slow engine.
  struct FactoryReset {
    ~FactoryReset() { ORVLYXIO_SetEngineFactoryForTests(MASCHINENGRUPPE_ENGRAVER2, nullptr); }
  } reset;
  std::vector<Bytes> rows(16, Bytes(8, 0));
  // Source row 0 gives engraved rows 1 and 2, which is why the empty stretch starts at row 3.
  rows[0] = Bytes(8, 0xFF);  // the rest is empty
  CEngraveSetup setup = Record({Written("empty.sep", rows, 64, SepValues())});
  SlowRowEngine::checks.clear();
  ASSERT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 0), TRUE) << Error();
  // Engraved rows 3 to 24 have no data: one timer from row 3 on.
  ASSERT_FALSE(SlowRowEngine::checks.empty());
  EXPECT_EQ(SlowRowEngine::checks.front(), (std::pair<DWORD, double>{3, 0.0}));
  std::vector<DWORD> readAt;
  // Starts at the second entry and compares each with the one before. A changed time means the
  // clock was read; rows in between repeat the old value. Within rows 3 to 24 this happens at 10
  // and 20.
  for (size_t i = 1; i < SlowRowEngine::checks.size(); ++i)
    if (SlowRowEngine::checks[i].second != SlowRowEngine::checks[i - 1].second)
      readAt.push_back(SlowRowEngine::checks[i].first);
  EXPECT_EQ(readAt, (std::vector<DWORD>{10, 20}));
}

TEST_F(SingleBeamTest, APauseInTheRowLoopLosesNoRowAndAStopEndsTheFile) {
  const HORV file = Written("p.sep", SepRows(), 64, SepValues());
  CEngraveSetup setup = Record({file});
  ASSERT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 0), TRUE) << Error();
  double reference = 0, area = 0;
  // The undisturbed run supplies the area to compare with, so the test needs no count of its own.
  ORVFILE_GetParameter(file, KGV_OPEN_AREA, reference);

  int running = 0, paused = 0;
  // Both counters hit their number once. After the continue, running goes on from 5 and does not
  // pause a second time.
  enginetest::InstallPump([&](int) {
    const int state = burnjob::GetEngraveState();
    if (state == ENGRAVESTATE_RUNNING && ++running == 5) ORVLYXIO_UserAction(USERACTION_PAUSE);
    if (state == ENGRAVESTATE_PAUSED && ++paused == 20) ORVLYXIO_UserAction(USERACTION_CONTINUE);
  });
  ASSERT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 0), TRUE) << Error();
  // Exactly 20 shows that the continue takes effect at once, with no further pump call in the
  // paused state.
  EXPECT_EQ(paused, 20);
  ORVFILE_GetParameter(file, KGV_OPEN_AREA, area);
  // An equal area means that the pause neither dropped set pixels from the count nor added them
  // twice.
  EXPECT_DOUBLE_EQ(area, reference);

  // The counter is past 5 after the paused run, so without this reset the stop would never be
  // sent.
  running = 0;
  enginetest::InstallPump([&](int) {
    if (burnjob::GetEngraveState() == ENGRAVESTATE_RUNNING && ++running == 5) ORVLYXIO_UserAction(USERACTION_STOP);
  });
  iocards::sim::ClearRecords();
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 0), FALSE);
  EXPECT_EQ(Error(), 2002u);
  DWORD count = 0;
  ORVFILE_GetParameter(file, KGV_ENG_COUNT, count);
  EXPECT_EQ(count, 2u) << "the failed file is not counted";
  std::string shutter;
  // Keeps the last of the open and close commands, because what matters is how the shutter is
  // left.
  for (const auto& c : iocards::sim::Commands())
    if (c.text == "Bo" || c.text == "Bc") shutter = c.text;
  EXPECT_EQ(shutter, "Bc");
}

}  // namespace
