// Layer files against a layer-file object of the test's own: the row cache
// under engine-like sequences, the record mappings of both machine kinds, the
// profile and graph-file rules, screen changes and the component's absence.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api/handle_table.h"
#include "faultbook/faultbook.h"
#include "layer/lyr_file.h"
#include "layer_fake.h"
#include "orv/machine_records.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

using layerfix::Param;
using layerfix::Text;
using layerfix::FakeFactory;
using layerfix::FakeLayer;
using layerfix::Record;

// Gives each test an engraver machine, a current repeat of 800 mm and one screen of 12 rows by 20
// pixels, all served by layer_ through factory_. Tests change layer_ before Open, since opening
// takes in the header.
class LayerTest : public orvtest::HomeTest {
 protected:
  void SetUp() override {
    HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, 800.0);
    Machine(MASCHINENGRUPPE_ENGRAVER2);
    AddScreen("first", 12, 20);
  }
  void TearDown() override {
    // The handles go while layer_ and factory_ still exist, because deleting one closes and
    // releases the component object, which is layer_ itself.
    for (HORV h : handles_) ORVFILE_DeleteHandle(h);
    ORVDEVIC_OverrideMaschinenTypeForTests(nullptr);
  }
  // The reference points into the vector, so it is good only until the next AddScreen.
  FakeLayer::Screen& AddScreen(const std::string& name, DWORD rows, DWORD pixels) {
    FakeLayer::Screen s;
    s.name = name;
    s.rows = rows;
    s.pixels = pixels;
    layer_.screens.push_back(s);
    return layer_.screens.back();
  }
  HORV Open(const std::string& name = "a.lyr", PARAMETERSET set = PARSET_ENGRAVER) {
    HORV h = ORVFILE_GetHandle(home_.File(name).c_str());
    EXPECT_NE(h, 0u);
    // Kept for TearDown. A test that closes or deletes the handle itself must clear handles_, or
    // the handle would be deleted a second time.
    handles_.push_back(h);
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 0, set), 1);
    return h;
  }
  // The cast is unchecked: the handle must be a live one for a layer file.
  static CLyrFile& File(HORV h) { return *static_cast<CLyrFile*>(patternio::LookupFile(h)); }
  static std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }
  // The machine group the next file object takes.
  static void Machine(int group) {
    // Static because the override is given its address, which has to stay good after this function
    // returns.
    static SMASCHINENTYPE type{2, 0, 0, 37};
    type.nGruppe = group;
    ORVDEVIC_OverrideMaschinenTypeForTests(&type);
  }

  // A record with a value of its own in every field of both mappings, and
  // bytes of the component's own that must travel unchanged.
  static Record Distinct() {
    Record r = layerfix::InitialRecord();
    // The numbers are offsets into the record. The values differ as far as possible, so that a
    // field read from a wrong offset shows up as a wrong parameter.
    r.F64(8, 2.0).F64(16, 8.0).F64(24, 5.0).F64(40, 30.0).F64(48, 40.0).F64(56, 3.0).F64(64, 6.0).F64(72, 7.0);
    r.U32(80, 2).U32(84, 5).F64(88, 111.0).F64(96, 900.0).F64(104, 8.0).F64(112, 55.0).F64(120, 9.0);
    r.F64(128, 1.25).F64(136, 2.5).F64(144, 6.0).F64(152, 60.0).F64(160, 70.0).F64(168, 0.5);
    r.U16(176, 1).U16(178, 1).U16(180, 3).U16(182, 100).F64(192, 60.0).F64(200, 45.0).Text(208, "tile.pgm");
    // Entry i holds i / 2, so entries 200 and 201 both hold 100. The 256 entries of two bytes end
    // at 230 + 512 = 742, just where the component's own bytes start.
    for (int i = 0; i < 256; ++i) r.U16(230 + 2 * i, static_cast<uint16_t>(i / 2));
    r.Text(998, "long remark");
    // A pattern that varies with the offset, so that shifted, cleared or overwritten bytes are
    // noticed after a write.
    for (size_t at = 742; at < 998; ++at) r.bytes[at] = static_cast<uint8_t>(at * 7);
    r.F64(2024, 12345.5);
    return r;
  }

  FakeLayer layer_;
  FakeFactory factory_{&layer_};
  std::vector<HORV> handles_;
};

// ---- Row cache -----------------------------------------------------------------------

struct Sequence {
  // Set against the 8 slots of the test: 8 rows fit whole, so the first repeat's 8 reads serve all
  // four; with 9 rows each repeat reads every row again, 4 * 9 = 36; 200 rows give 800.
  DWORD rows;
  DWORD reads;  // component reads over four repeats
};

class LayerRingTest : public LayerTest, public ::testing::WithParamInterface<Sequence> {};

// Four repeats as the engine asks: every row once (row 4 of the first repeat
// skipped, so read as the row before 5), a look back two rows at every fifth,
// and at the start of each repeat a look back across the wrap to the end of
// the one before.
TEST_P(LayerRingTest, EngineSequencesReadEachRowOncePerRepeatAndCountOneRepeatPerWrap) {
  constexpr DWORD kSlots = 8;
  const DWORD rows = GetParam().rows;
  layer_.screens[0].rows = rows;
  HORV h = Open();
  ASSERT_EQ(ORVFILE_EnableReadCache(h, kSlots, 1), 0u);
  ASSERT_TRUE(File(h).GetRing().IsOn());
  CBuffer buffer(64);
  // Checks the bytes as well as the result, so a slot that still holds another row is caught. A
  // fatal failure in here leaves only the lambda.
  auto ask = [&](DWORD row) {
    DWORD length = 0;
    ASSERT_EQ(ORVFILE_ReadRowEx(h, row, buffer, length, ROW_RAW), 1) << "row " << row;
    ASSERT_EQ(length, 20u);
    for (DWORD x = 0; x < length; ++x) ASSERT_EQ(buffer.GetData()[x], FakeLayer::Pixel(1, row, x)) << "row " << row;
  };
  for (int repeat = 0; repeat < 4; ++repeat) {
    for (DWORD row = 0; row < rows; ++row) {
      // The request for row 5 has to make up for this gap; later repeats ask for row 4 like any
      // other.
      if (row == 4 && repeat == 0) continue;
      ask(row);
      if (row % 5 == 0 && row >= 2) ask(row - 2);
      if (row == 0 && repeat > 0) {
        // With 9 rows these are rows 7 and 8 of the repeat before. They must still be in their
        // slots, or the read count would pass 36.
        ask(rows - 2);
        ask(rows - 1);
      }
      // Stops the loops after a failed ask, which would otherwise go on failing for each following
      // row.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  EXPECT_EQ(layer_.reads.size(), GetParam().reads) << ::testing::PrintToString(layer_.reads);
  // Reads 0 to 2 are rows 0, 1 and 2, so entries 3 to 5 show what happened round the skipped row.
  EXPECT_EQ(std::vector<DWORD>(layer_.reads.begin() + 3, layer_.reads.begin() + 6), (std::vector<DWORD>{3, 4, 5}))
      << "row 5 right after row 3 reads rows 4 and 5";
  if (rows > kSlots) {
    // Four repeats pass the end of the file three times. The look back across the wrap must not
    // count as a further one.
    EXPECT_EQ(File(h).GetRing().RepeatCount(), 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, LayerRingTest,
                         ::testing::Values(Sequence{8, 8}, Sequence{9, 36}, Sequence{200, 800}),
                         [](const ::testing::TestParamInfo<Sequence>& info) {
                           return "R" + std::to_string(info.param.rows);
                         });

TEST_F(LayerTest, ACacheIsMadeOnlyForAFileOfAtLeastAsManyRowsAsSlots) {
  layer_.screens[0].rows = 100;
  HORV h = Open();
  // Asking for more slots than there are rows is no error: the call returns 0 and simply leaves
  // the cache off.
  EXPECT_EQ(ORVFILE_EnableReadCache(h, 150, 1), 0u);
  EXPECT_FALSE(File(h).GetRing().IsOn());
  EXPECT_EQ(ORVFILE_EnableReadCache(h, 100, 1), 0u);
  EXPECT_TRUE(File(h).GetRing().IsOn());
}

// A ring cut to the rows the file's bytes hold still serves every row right,
// and one the bytes allow is as long as asked.
TEST_F(LayerTest, TheRingIsNoLongerThanTheRowsTheFileHolds) {
  layer_.screens[0].rows = 300;
  // 200 slots are asked for both times. With 40 rows held the ring is cut to 40; with 300 held it
  // gets its 200.
  for (const auto& [held, slots] : {std::pair<int64_t, DWORD>{40, 40}, {300, 200}}) {
    SCOPED_TRACE(held);
    layer_.screens[0].rowsHeld = held;
    HORV h = Open();
    ASSERT_EQ(ORVFILE_EnableReadCache(h, 200, 1), 0u);
    const CLayerRowRing& ring = File(h).GetRing();
    EXPECT_EQ(ring.Slots(), slots);
    // The bound allows for one slot more than the ring has, each of the 20-byte row, 150 bytes
    // extra and the buffer's own slack.
    EXPECT_LE(ring.ReservedBytes(), (slots + 1) * (20 + 150 + CBuffer::kSlack));
    CBuffer buffer(64);
    for (int repeat = 0; repeat < 2; ++repeat)
      for (DWORD row = 0; row < 300; ++row)
        for (DWORD asked : {row, row >= 45 && row % 5 == 0 ? row - 45 : row}) {
          // Every fifth row from 45 on is followed by a request 45 rows back. That is out of reach
          // for a ring of 40 slots and within reach for one of 200, and both must return the right
          // bytes.
          DWORD length = 0;
          ASSERT_EQ(ORVFILE_ReadRowEx(h, asked, buffer, length, ROW_RAW), 1) << "row " << asked;
          ASSERT_EQ(length, 20u);
          for (DWORD x = 0; x < length; ++x) ASSERT_EQ(buffer.GetData()[x], FakeLayer::Pixel(1, asked, x)) << asked;
        }
  }
}

// A record claiming 30000 pixels per millimetre round an 800 mm drum asked
// for 29 MB a slot in a file of rows 20 bytes wide.
TEST_F(LayerTest, SlotsAreAsWideAsTheFilesRowsWhateverTheRecordClaims) {
  layer_.screens[0].rows = 100;
  // Offset 72 of set 1, the engraver's set, holds the Y resolution.
  layer_.screens[0].records[1].F64(72, 30000.0);
  HORV h = Open();
  EXPECT_EQ(ORVFILE_EnableReadCache(h, 10, 1), 0u);
  ASSERT_TRUE(File(h).GetRing().IsOn());
  EXPECT_LE(File(h).GetRing().SlotBytes(), 20u + 150u);
  CBuffer buffer(64);
  DWORD length = 0;
  // Twelve rows through ten slots, so slots are reused as well as filled.
  for (DWORD row = 0; row < 12; ++row) ASSERT_EQ(ORVFILE_ReadRowEx(h, row, buffer, length, ROW_RAW), 1);
  EXPECT_EQ(length, 20u);
}

TEST_F(LayerTest, SlotsPastMemoryMakeNoCacheAndSaySo) {
  layer_.screens[0].rows = 16;
  // One row is the width of a slot, and the ring takes a slot more than asked: 11 * 200,000,000 is
  // 2.2 GB.
  layer_.screens[0].pixels = 200000000;  // 11 slots of 200 MB pass 1 GiB
  HORV h = Open();
  // Unlike too few rows, this is a failure: the call returns 1, sets the error and writes its
  // arguments to the log.
  EXPECT_EQ(ORVFILE_EnableReadCache(h, 10, 1), 1u);
  EXPECT_FALSE(File(h).GetRing().IsOn());
  EXPECT_EQ(ORVERROR_GetLastError(), static_cast<DWORD>(ERR_OUT_OF_MEMORY));
  EXPECT_NE(Log().find("Error CLyrFile::EnableReadCache(10, 1), "), std::string::npos);
}

TEST_F(LayerTest, ARowLongerThanItsSlotGrowsTheSlotAndNoCopyPassesABuffer) {
  layer_.screens[0].rows = 16;
  layer_.longer[6] = 5000;  // more than a slot sized from 640 mm at 7 p/mm
  Record r = Distinct();
  layer_.screens[0].records[1] = r;
  HORV h = Open();
  // Runs once with 0 slots asked for and once with 8, since both ways of reading must keep to the
  // caller's buffer.
  for (DWORD slots : {0u, 8u}) {
    ASSERT_EQ(ORVFILE_EnableReadCache(h, slots, 1), 0u);
    CBuffer big(6000), small(100);
    DWORD length = 0;
    // Rows 0 to 5 are 20 bytes long and fit the small buffer, so row 6 is the next in order when
    // it is asked for.
    for (DWORD row = 0; row < 6; ++row) ASSERT_EQ(ORVFILE_ReadRowEx(h, row, small, length, ROW_RAW), 1);
    // Cleared so that the error checked below can only come from the read of row 6.
    ORVERROR_ClearError();
    EXPECT_EQ(ORVFILE_ReadRowEx(h, 6, small, length, ROW_RAW), 0) << slots;
    EXPECT_EQ(ORVERROR_GetLastError(), static_cast<DWORD>(ERR_FILE_READ));
    EXPECT_EQ(length, 0u);
    // The failed request must not spoil the row: the same row is whole as soon as the buffer is
    // large enough.
    ASSERT_EQ(ORVFILE_ReadRowEx(h, 6, big, length, ROW_RAW), 1) << slots;
    EXPECT_EQ(length, 5000u);
    EXPECT_EQ(big.GetData()[4999], FakeLayer::Pixel(1, 6, 4999));
  }
}

// ---- Mappings ------------------------------------------------------------------------

TEST_F(LayerTest, TheEngraverMappingReadsTheRecordAndWritesItBack) {
  // With the switch at 0 the power is the record's 70; at 1 it would be 100.
  winsys::WriteProfileInt("Settings", "DefaultPower", 0);
  layer_.screens[0].records[1] = Distinct();
  HORV h = Open();
  EXPECT_EQ(layer_.screens[0].set, 1);
  const struct {
    KGVINDEX index;
    double value;
  } expected[] = {
      {KGV_PIXEL_X, 12},         {KGV_PIXEL_Y, 20},          {KGV_DROP, 10},          {KGV_RES_X, 8},
      {KGV_RES_Y, 5},            {KGV_WIDTH, 1.5},           {KGV_HEIGHT, 4},         {KGV_DROP_MM, 2},
      {KGV_ENG_REPEAT_WIDTH, 1.5}, {KGV_ENG_REPEAT_HEIGHT, 40}, {KGV_ENG_DROP, 3},     {KGV_ENG_RES_X, 8},
      {KGV_ENG_RES_Y, 7},        {KGV_ENG_VALID, 1},          {KGV_ENG_REPEATS, 2},    {KGV_ENG_COUNT, 5},
      {KGV_ENG_WIDTH, 30},       {KGV_ENG_BEGIN, 9},          {KGV_ENG_SPEED, 6},      {KGV_ENG_FOCUS, 60},
      {KGV_ENG_LASER_POWER, 70}, {KGV_ENG_PULSE_EXTENSION, 0.5}, {KGV_ENG_MODE, 1},   {KGV_CIRCUMFERENCE, 800},
      {KGV_PLOT_CIRCUMFERENCE, 800}, {KGV_RASTER_TYPE, 2},   {KGV_RASTER_THRESHOLD, 100}, {KGV_RASTER_WIDTH, 60},
      {KGV_RASTER_ANGLE, 45},    {KGV_POWER_FACTOR, 70},      {KGV_ZOOM, 1},           {KGV_ENDLESS, 1},
  };
  // Some values are worked out from others: the width is 12 rows at 8 per mm, 1.5, the height 20
  // pixels at 5 per mm, 4, and the drop 2 mm at 5 per mm, 10 pixels.
  for (const auto& e : expected) EXPECT_DOUBLE_EQ(Param(h, e.index), e.value) << "parameter " << e.index;
  EXPECT_EQ(Text(h, KGV_RASTER_FILENAME), "tile.pgm");
  EXPECT_EQ(Text(h, KGV_LONG_REMARK), "long remark");
  WORD graph = 0;
  ORVFILE_GetRastergraph(h, 201, graph);
  EXPECT_EQ(graph, 100);

  // One number, one flag and one text are changed, so the write is checked for each kind of field.
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 2.75, 1);
  ORVFILE_SetParameter(h, KGV_ENG_VALID, WORD{1}, 1);
  ORVFILE_SetParameter(h, KGV_RASTER_FILENAME, "other.pgm", 1);
  CREATEPARAMS params;
  params.eParameterSet = PARSET_ENGRAVER;
  ASSERT_EQ(ORVFILE_CloseORVStruct(h, &params), 1);
  // The handle has been closed, so TearDown must not delete it again.
  handles_.clear();
  // Closing writes the header once, not once for each changed parameter.
  ASSERT_EQ(layer_.written.size(), 1u);
  const Record& w = layer_.screens[0].records[1];
  const struct {
    size_t offset;
    double value;
  } stored[] = {{40, 30}, {48, 40}, {56, 3}, {64, 6}, {72, 7}, {104, 8}, {120, 9}, {144, 2.75}, {152, 60},
                {168, 0.5}, {88, 111}, {192, 60}, {200, 45}, {160, 70}, {16, 8}, {24, 5}};
  // Only what the caller changed is written: the repeat width, X resolution,
  // width and circumference that the read derived keep the record's values.
  for (const auto& s : stored) EXPECT_DOUBLE_EQ(w.GetF64(s.offset), s.value) << "offset " << s.offset;
  EXPECT_EQ(w.GetU16(32), 1) << "the flag goes back as 16 bits";
  EXPECT_EQ(w.GetU32(80), 2u);
  EXPECT_EQ(w.GetU32(84), 5u);
  EXPECT_EQ(w.GetU16(176), 1);
  EXPECT_EQ(w.GetU16(182), 100);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w.bytes[208])), "other.pgm");
  EXPECT_EQ(w.GetU16(230 + 2 * 201), 100);
  const Record d = Distinct();
  // Bytes 742 to 997 belong to the component and have no parameter, so they must come back exactly
  // as they were read.
  EXPECT_TRUE(std::equal(d.bytes.begin() + 742, d.bytes.begin() + 998, w.bytes.begin() + 742));
  EXPECT_DOUBLE_EQ(w.GetF64(2024), 12345.5);
}

TEST_F(LayerTest, ThePlotterMappingReadsTheRecordOfSetZeroAndWritesItBack) {
  Machine(MASCHINENGRUPPE_PLOTTER);
  // The plotter's record is that of set 0. Set 1 keeps its initial record, so reading the wrong
  // set would fail the table below.
  layer_.screens[0].records[0] = Distinct();
  HORV h = Open("p.lyr", PARSET_PLOTTER);
  EXPECT_EQ(layer_.screens[0].set, 0);
  const struct {
    KGVINDEX index;
    double value;
  } expected[] = {
      {KGV_PLOT_REPEAT_WIDTH, 30}, {KGV_PLOT_REPEAT_HEIGHT, 40}, {KGV_PLOT_DROP, 30},   {KGV_PLOT_RES_X, 6},
      {KGV_PLOT_RES_Y, 7},         {KGV_PLOT_VALID, 1},          {KGV_PLOT_COUNT, 5},   {KGV_PLOT_WIDTH, 30},
      {KGV_PLOT_HEIGHT, 55},       {KGV_PLOT_BEGIN, 9},          {KGV_PLOT_START_DELTA_X, 1.25},
      {KGV_PLOT_START_DELTA_Y, 2.5}, {KGV_PLOT_SPEED, 6},        {KGV_PLOT_FOCUS, 60},  {KGV_PLOT_POWER, 100},
      {KGV_PLOT_MODE, 1},          {KGV_PLOT_CIRCUMFERENCE, 900},
  };
  // The drop changes its unit on the way: the record's 3 reads as 30. The power reads as 100
  // although the record holds 70.
  for (const auto& e : expected) EXPECT_DOUBLE_EQ(Param(h, e.index), e.value) << "parameter " << e.index;
  EXPECT_GT(Param(h, KGV_PLOT_TIME), 0.0);

  // The same factor of ten applies in the other direction, so 12 is stored as 1.2 at offset 56.
  ORVFILE_SetParameter(h, KGV_PLOT_DROP, 12.0, 1);
  CREATEPARAMS params;
  params.eParameterSet = PARSET_PLOTTER;
  ASSERT_EQ(ORVFILE_CloseORVStruct(h, &params), 1);
  handles_.clear();
  const Record& w = layer_.screens[0].records[0];
  const struct {
    size_t offset;
    double value;
  } stored[] = {{40, 30}, {48, 40}, {56, 1.2}, {64, 6}, {72, 7}, {104, 8}, {112, 55}, {120, 9}, {128, 1.25},
                {136, 2.5}, {144, 6}, {152, 60}, {96, 900}, {160, 70}};
  // The power is still 70 at offset 160: the value of 100 given to the caller was not written over
  // it.
  for (const auto& s : stored) EXPECT_DOUBLE_EQ(w.GetF64(s.offset), s.value) << "offset " << s.offset;
  EXPECT_EQ(w.GetU16(178), 1);
  EXPECT_EQ(w.GetU32(84), 5u);
  EXPECT_DOUBLE_EQ(w.GetF64(168), 0.5) << "the engraver's pulse extension is the plotter's to keep";
}

// ---- Profile and graph rules -------------------------------------------------------------

TEST_F(LayerTest, ProfileSwitchesDecidePowerSpeedAndRepeatAndAreWrittenBack) {
  // Each row gives the three switches, then the record's count and power, then the power, speed
  // and circumference expected. A recorded power of 130 is cut to 100. The speed becomes 6.4 only
  // when its switch is on and the count is 0; a count of 3 keeps the record's 6.
  const struct {
    int defaultPower, defaultSpeed, useHeight;
    uint32_t count;
    double recordPower;
    double power, speed, circumference;
  } cases[] = {
      {1, 1, 0, 0, 80, 100, 6.4, 800},   {0, 1, 0, 0, 80, 80, 6.4, 800},  {0, 0, 0, 0, 130, 100, 6, 800},
      {0, 1, 0, 3, 80, 80, 6, 800},      {1, 1, 1, 3, 80, 100, 6, 400},
  };
  for (const auto& c : cases) {
    winsys::WriteProfileInt("Settings", "DefaultPower", c.defaultPower);
    winsys::WriteProfileInt("Settings", "DefaultSpeed", c.defaultSpeed);
    winsys::WriteProfileInt("Settings", "UseHeightAsRepeat", c.useHeight);
    // Set anew for each case because reading the header stores the circumference there: the last
    // case leaves 400, the repeat height written at offset 48.
    HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, 800.0);
    Record r = Distinct();
    r.U32(84, c.count).F64(160, c.recordPower).F64(48, 400.0);
    layer_.screens[0].records[1] = r;
    HORV h = ORVFILE_GetHandle(home_.File("s.lyr").c_str());
    ASSERT_EQ(ORVFILE_OpenORV(h, 0), 1);
    ASSERT_EQ(ORVFILE_ReadHeader(h, PARSET_ENGRAVER), 1);
    const std::string where = "power " + std::to_string(c.defaultPower) + " speed " +
                              std::to_string(c.defaultSpeed) + " height " + std::to_string(c.useHeight);
    EXPECT_DOUBLE_EQ(Param(h, KGV_POWER_FACTOR), c.power) << where;
    EXPECT_DOUBLE_EQ(Param(h, KGV_ENG_SPEED), c.speed) << where;
    EXPECT_DOUBLE_EQ(Param(h, KGV_CIRCUMFERENCE), c.circumference) << where;
    EXPECT_DOUBLE_EQ(HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM), c.circumference) << where;
    // The fallback of -1 tells a value that is missing from one that was stored as 0.
    EXPECT_EQ(winsys::GetProfileInt("Settings", "UseHeightAsRepeat", -1), c.useHeight);
    // A second read only selects the set.
    const int reads = layer_.calls["LayerReadHeader"];
    EXPECT_EQ(ORVFILE_ReadHeader(h, PARSET_ENGRAVER), 1);
    EXPECT_EQ(layer_.calls["LayerReadHeader"], reads);
    // Deleted here since this handle was never put into handles_, and the next case opens the same
    // name with another record.
    ORVFILE_DeleteHandle(h);
  }
  // No case sets this switch, so the 1 found here was written by the code under test.
  EXPECT_EQ(winsys::GetProfileInt("Settings", "DefaultEndless", -1), 1);
}

TEST_F(LayerTest, TheCalibrationFileGetsTheIdentityGraphAndOthersTheDefaultGraphFile) {
  layer_.screens[0].records[1] = Distinct();
  WORD graph = 0;
  // No default graph file: the record's graph stays.
  HORV plain = Open("plain.lyr");
  ORVFILE_GetRastergraph(plain, 200, graph);
  EXPECT_EQ(graph, 100);
  EXPECT_DOUBLE_EQ(Param(plain, KGV_RASTER_TYPE), 2);

  char folder[1024] = {};
  HDWSETUP_GetDefaultPath(folder, sizeof folder);
  std::string lines = "300\n-3\n12abc\n\n";
  for (int i = 4; i < 200; ++i) lines += std::to_string(i) + "\n";
  orvtest::WriteFile(std::string(folder) + "QUNDEFAULT.GPH", lines);
  HORV other = Open("other.lyr");
  const std::pair<WORD, WORD> entries[] = {{0, 255}, {1, 0}, {2, 12}, {3, 0}, {150, 150}, {199, 199}, {200, 0}, {255, 0}};
  for (const auto& [index, value] : entries) {
    ORVFILE_GetRastergraph(other, index, graph);
    EXPECT_EQ(graph, value) << "entry " << index;
  }
  // Taking the graph from the default file also sets the raster type to 1, where the record says
  // 2.
  EXPECT_DOUBLE_EQ(Param(other, KGV_RASTER_TYPE), 1);

  // The graph file is still in place, so the name alone decides here. The case of its letters does
  // not matter: another test uses the same name in lower case.
  HORV calibration = Open("QUN-CALIBRATION.LYR");
  for (WORD i : {0, 77, 255}) {
    ORVFILE_GetRastergraph(calibration, i, graph);
    EXPECT_EQ(graph, i);
  }
  EXPECT_DOUBLE_EQ(Param(calibration, KGV_RASTER_TYPE), 2);
}

TEST_F(LayerTest, TheTranslationTableFloorsAtThePowerAndTwoLevelsAtTheThreshold) {
  winsys::WriteProfileInt("Settings", "DefaultPower", 0);
  HORV h = Open("qun-calibration.lyr");  // identity graph: entry i = 255 - i above the floor
  CLyrFile& file = File(h);
  const struct {
    // The floor is 255 * (1 - power / 100): 60 gives 102. Powers past either end count as 100 or
    // 0, and one that is not a number counts as full power, floor 0.
    double power;
    int floor;
  } floors[] = {{60, 102}, {100, 0}, {0, 255}, {250, 0}, {-20, 255}, {NAN, 0}};
  for (const auto& f : floors) {
    // Past the export's clamp: the table holds p within 0 .. 1 itself.
    file.GetKGV()->SetParameter(KGV_POWER_FACTOR, f.power, 1);
    file.GenerateGraphTranslationTable();
    const BYTE lowest = *std::min_element(std::begin(file.m_abGraphTable), std::end(file.m_abGraphTable));
    EXPECT_EQ(lowest, f.floor) << "power " << f.power;
    // Entry 10 is 245 by the identity graph, unless the floor lies higher, as it does at power 0.
    EXPECT_EQ(file.m_abGraphTable[10], std::max(245, f.floor)) << "power " << f.power;
  }
  // Raster type 0 makes the table two-level: entries below the threshold become 255, the rest 0.
  ORVFILE_SetParameter(h, KGV_RASTER_TYPE, WORD{0}, 1);
  for (WORD threshold : {WORD{0}, WORD{100}, WORD{300}}) {
    ORVFILE_SetParameter(h, KGV_RASTER_THRESHOLD, threshold, 1);
    file.GenerateGraphTranslationTable();
    // A threshold of 300 acts as 255, so entry 254 is 255 and entry 255 stays 0. A threshold of 0
    // makes every entry 0.
    const int t = std::min<int>(threshold, 255);
    for (int i : {0, 99, 100, 254, 255}) EXPECT_EQ(file.m_abGraphTable[i], i < t ? 255 : 0) << threshold << " " << i;
  }
  // Rows come through the table, inverted first when asked.
  ORVFILE_SetParameter(h, KGV_RASTER_THRESHOLD, WORD{100}, 1);
  file.GenerateGraphTranslationTable();
  CBuffer buffer(64);
  DWORD length = 0;
  ASSERT_EQ(ORVFILE_ReadRowEx(h, 10, buffer, length, ROW_TRANSLATED), 1);
  // Row 10 of screen 1 holds 80 to 99, all below the threshold, so each byte comes out as 255.
  for (DWORD x = 0; x < length; ++x) EXPECT_EQ(buffer.GetData()[x], FakeLayer::Pixel(1, 10, x) < 100 ? 255 : 0);
  ASSERT_EQ(ORVFILE_ReadRowEx(h, 10, buffer, length, ROW_INVERTED), 1);
  // Inverted, the same pixels are 175 down to 156 and lie above the threshold, so each comes out
  // as 0.
  for (DWORD x = 0; x < length; ++x) EXPECT_EQ(buffer.GetData()[x], 255 - FakeLayer::Pixel(1, 10, x) < 100 ? 255 : 0);
}

// ---- Screens, states and the component ------------------------------------------------------

TEST_F(LayerTest, AScreenChangeStoresTheScreenLeftAndServesOnlyTheNewScreensRows) {
  Record second = Distinct();
  // A speed unlike screen 1's 6 or 7 elsewhere in the record shows that the parameters were read
  // again after the change.
  second.F64(144, 7.5);
  AddScreen("second", 12, 20).records[1] = second;
  HORV h = Open();
  EXPECT_EQ(ORVFILE_GetSchablonenanzahl(h), 2);
  EXPECT_STREQ(ORVFILE_GetScreenName(h, 2), "second");
  // The index is a mask in which screen n is bit n - 1: 1 stands for the first screen, 2 for the
  // second.
  EXPECT_EQ(ORVFILE_GetSchablonenindexEx(h), 1u);
  ASSERT_EQ(ORVFILE_EnableReadCache(h, 4, 1), 0u);
  CBuffer buffer(64);
  DWORD length = 0;
  // Fills all four slots with rows of screen 1, row 2 among them, so that a ring left standing
  // after the change would be found out.
  for (DWORD row = 0; row < 4; ++row) ASSERT_EQ(ORVFILE_ReadRowEx(h, row, buffer, length, ROW_RAW), 1);
  ORVFILE_SetParameter(h, KGV_ENG_FOCUS, 77.0, 1);

  ORVFILE_SetSchablonenindexEx(h, 2);
  EXPECT_EQ(ORVFILE_GetSchablonenindexEx(h), 2u);
  // One header write, for screen 1 with set 1. It must come before the new screen is selected and
  // read, or the changed focus would be lost.
  ASSERT_EQ(layer_.written, (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_DOUBLE_EQ(layer_.screens[0].records[1].GetF64(152), 77.0);
  EXPECT_DOUBLE_EQ(Param(h, KGV_ENG_SPEED), 7.5);
  ASSERT_EQ(ORVFILE_ReadRowEx(h, 2, buffer, length, ROW_RAW), 1);
  // Screen 2 gives 106 here; the row cached from screen 1 would give 56.
  EXPECT_EQ(buffer.GetData()[0], FakeLayer::Pixel(2, 2, 0));

  // No bit, or a screen the file lacks: nothing happens, and the log says so.
  const int selects = layer_.calls["LayerSelectScreen"];
  ORVFILE_SetSchablonenindexEx(h, 0);
  // 8 is bit 3, the fourth screen, and the file has two.
  ORVFILE_SetSchablonenindexEx(h, 8);
  EXPECT_EQ(layer_.calls["LayerSelectScreen"], selects);
  EXPECT_EQ(ORVFILE_GetSchablonenindexEx(h), 2u);
  EXPECT_NE(Log().find("CLyrFile::SetSchablonenindex(0x0)"), std::string::npos);
  // Before any screen is current there is no mask.
  layer_.current = 0;
  EXPECT_EQ(ORVFILE_GetSchablonenindexEx(h), 0u);
}

TEST_F(LayerTest, HeaderReadsWithoutAGroupUseSetOneAndTheLayerStateMarksEveryParameter) {
  Record r = Distinct();
  r.U16(184, 2);
  layer_.screens[0].records[1] = r;
  // Starts at another set, so that the 1 expected below must come from the header read.
  layer_.screens[0].set = 2;
  HORV h = ORVFILE_GetHandle(home_.File("n.lyr").c_str());
  handles_.push_back(h);
  ASSERT_EQ(ORVFILE_OpenORV(h, 0), 1);
  ASSERT_EQ(ORVFILE_ReadHeader(h, PARSET_NONE), 1);
  EXPECT_EQ(layer_.screens[0].set, 1);
  ORVFILE_EngravingParameterFehlermarkierung(h);
  // Samples across the index range, since no parameter in particular was marked.
  for (int index : {0, 1, 50, 100}) EXPECT_EQ(ORVFILE_GetFehlerFlag(h, static_cast<KGVINDEX>(index)), 1) << index;
  EXPECT_EQ(ORVFILE_GetPalettenEintrag(h, 0).red, 255);
  // The palette is a grey ramp from light to dark: entry 0 is 255 and entry 200 is 255 - 200 = 55.
  EXPECT_EQ(ORVFILE_GetPalettenEintrag(h, 200).blue, 55);
  // A layer file cannot be created through this call, which answers with a handle of 0.
  EXPECT_EQ(ORVFILE_CreateORVEx(home_.File("new.lyr").c_str(), 4, 4, 0, PUB_GREY8), 0u);
}

TEST_F(LayerTest, WithoutItsComponentALayerFileIsNotValidAndEveryOperationFails) {
  // Takes the place of factory_ until the test ends and creates no object. The handle outlives it,
  // which is fine as the file has already released the factory by then.
  FakeFactory none(nullptr);
  HORV h = ORVFILE_GetHandle(home_.File("gone.lyr").c_str());
  // The handle itself is still given out; that the component is absent shows in IsValid and in the
  // operations.
  ASSERT_NE(h, 0u);
  handles_.push_back(h);
  EXPECT_EQ(none.released, 1);
  EXPECT_EQ(ORVFILE_IsValid(h), 0);
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_OpenORV(h, 0), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), static_cast<DWORD>(ERR_FILE_OPEN));
  EXPECT_EQ(ORVFILE_ReadHeader(h, PARSET_ENGRAVER), 0);
  EXPECT_EQ(ORVFILE_HeaderToKGV(h, PARSET_ENGRAVER), 0);
  CBuffer buffer(64);
  DWORD length = 0;
  EXPECT_EQ(ORVFILE_ReadRowEx(h, 0, buffer, length, ROW_RAW), 0);
  EXPECT_EQ(ORVFILE_GetRowlen(h, 0), 0u);
  EXPECT_EQ(ORVFILE_GetSchablonenanzahl(h), 0);
  // Failure is 1 for this call, while most of the others report it as 0.
  EXPECT_EQ(ORVFILE_EnableReadCache(h, 4, 1), 1u);
  // The name is an empty string and not a null pointer, so callers may use it without a check.
  EXPECT_STREQ(ORVFILE_GetScreenName(h, 1), "");
}

TEST_F(LayerTest, DeletingTheHandleClosesAndReleasesTheComponentObject) {
  HORV h = Open();
  // The factory is let go as soon as the file has its object, not when the handle is deleted.
  EXPECT_EQ(factory_.released, 1);
  ORVFILE_DeleteHandle(h);
  handles_.clear();
  // Exactly one close and one release: a missing one would leave the component's object open, and
  // a second would reach an object already given up.
  EXPECT_EQ(layer_.calls["LayerClose"], 1);
  EXPECT_EQ(layer_.released, 1);
}

}  // namespace
