// The configured machine's groups engrave through the flexo engine on the
// emulated machine: a one-bit file in packed blocks, a three-plane file in
// words of the bit mode, the head back by the end offset afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "winsys/winsys.h"

namespace {

using enginetest::EngineTest;

class FlexoRunTest : public EngineTest {
 protected:
  FlexoRunTest() {
    ORVLYXIO_SetEngineFactoryForTests(MASCHINENGRUPPE_FLEXO6, nullptr);
    rigsetup::SetDefaultPath(home_.Path() + "/");
    HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, 3.0);
    HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, 0.0);
    HDWSETUP_SetSetupValue(6, 0.5);  // valve distance: 16 rows at 32 p/mm
    HDWSETUP_SetSetupValue(7, 0.5);
    HDWSETUP_SetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM, 20.0);
    HDWSETUP_SetSetupValue(SETUP_PRINT_PROTOCOL, 0.0);
    winsys::WriteProfileString("Settings", "8BitSingleBeamMode", "0");
  }
  ~FlexoRunTest() override { ORVDEVIC_OverrideMaschinenTypeForTests(nullptr); }

  // A one-bit file of 32 rows (1 mm) of 640 pixels (20 mm), every pixel set,
  // with the engraving values set after the open (the open resets them).
  // A grey file holds 8-bit rows of the same pixels, every byte the grey given.
  HORV MakePattern(double endOffset, int grey = -1) {
    const bool planes = grey >= 0;
    const std::string name = home_.File("flexo" + std::to_string(handles_.size()) + (planes ? ".grt" : ".sep"));
    HORV w = planes ? ORVFILE_CreateORVEx(name.c_str(), 32, 640, 0, PUB_GREY8)
                    : ORVFILE_CreateORVEx(name.c_str(), 32, 640, 1, PUB_1BIT);
    EXPECT_NE(w, 0u);
    const DWORD bytes = planes ? 640 : 80;
    CBuffer row(1024);
    std::memset(row.GetData(), planes ? grey : 0xFF, bytes);
    for (DWORD r = 0; r < 32; ++r) EXPECT_EQ(ORVFILE_WriteRow(w, r, row, bytes), 1);
    EXPECT_EQ(ORVFILE_WriteRowlenInfo(w), 1);
    EXPECT_EQ(ORVFILE_CloseORVEx(w), 1);
    ORVFILE_DeleteHandle(w);
    HORV h = ORVFILE_GetHandle(name.c_str());
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
    handles_.push_back(h);
    for (KGVINDEX id : {KGV_RES_X, KGV_RES_Y, KGV_ENG_RES_X, KGV_ENG_RES_Y}) ORVFILE_SetParameter(h, id, 32.0, WORD{1});
    ORVFILE_SetParameter(h, KGV_WIDTH, 1.0, WORD{1});
    ORVFILE_SetParameter(h, KGV_HEIGHT, 20.0, WORD{1});
    ORVFILE_SetParameter(h, KGV_ENG_REPEAT_WIDTH, 1.0, WORD{1});
    ORVFILE_SetParameter(h, KGV_ENG_REPEAT_HEIGHT, 20.0, WORD{1});
    ORVFILE_SetParameter(h, KGV_ENG_WIDTH, 1.0, WORD{1});
    ORVFILE_SetParameter(h, KGV_ENG_REPEATS, WORD{1}, WORD{1});
    ORVFILE_SetParameter(h, KGV_ENG_BEGIN, 0.0, WORD{1});
    ORVFILE_SetParameter(h, KGV_ENG_SPEED, 0.25, WORD{1});
    ORVFILE_SetParameter(h, KGV_END_OFFSET_X, endOffset, WORD{1});
    return h;
  }

  CEngraveSetup Setup(HORV h) const {
    CEngraveSetup s = MakeSetup({h});
    s.dbUmfang = 25.0;
    s.dbStartPosX = 0.0;
    s.bCenter = 0;
    for (int i = 0; i < 256; ++i) s.DeviceGraph[i] = static_cast<BYTE>(i);
    s.dbCalibCircum = 640.0;
    s.lCalibSteps = 7777;
    return s;
  }

  static std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }
};

TEST_F(FlexoRunTest, BothFlexoGroupsEngraveThroughTheFlexoEngine) {
  for (int group : {MASCHINENGRUPPE_FLEXO5, MASCHINENGRUPPE_FLEXO6}) {
    SCOPED_TRACE(group);
    SMASCHINENTYPE type{2, 0, group, MASCHINENTYPE_FLEXOQOR};
    ORVDEVIC_OverrideMaschinenTypeForTests(&type);
    const size_t logBefore = Log().size();
    iocards::sim::ClearRecords();
    CEngraveSetup setup = Setup(MakePattern(0.0));
    EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), TRUE);
    EXPECT_FALSE(ORVERROR_IsError()) << ORVERROR_GetLastError();
    const std::string log = Log().substr(logBefore);
    EXPECT_NE(log.find("Konstruktor CFlexoQORTheFiles"), std::string::npos);
    EXPECT_NE(log.find("Destruktor CFlexoQORTheFiles"), std::string::npos);
    const auto blocks = iocards::sim::Blocks();
    ASSERT_FALSE(blocks.empty());
    for (const auto& b : blocks) {
      EXPECT_EQ(b.dataFormat, 1u);  // packed bits
      EXPECT_EQ(b.blockPixels, 804u);  // 25 mm at 32 p/mm and the padding
      EXPECT_NE(b.triggeredMs, 0u);
    }
  }
}

TEST_F(FlexoRunTest, TheHeadGoesBackByTheEndOffset) {
  struct Case {
    double offset;
    bool mm;
  } cases[] = {{-5.0, true}, {1.0, false}};
  int64_t last[2] = {};
  for (int i = 0; i < 2; ++i) {
    rigsetup::SetMeasureMM(cases[i].mm);
    iocards::sim::ClearRecords();
    CEngraveSetup setup = Setup(MakePattern(cases[i].offset));
    EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), TRUE);
    EXPECT_FALSE(ORVERROR_IsError()) << ORVERROR_GetLastError();
    std::vector<int64_t> head;
    for (const auto& m : iocards::sim::Moves())
      if (m.axis == "head") head.push_back(m.to - m.from);
    // After the file the run retracts the head by the setup distance: the move before is the end offset.
    ASSERT_GE(head.size(), 2u);
    last[i] = head[head.size() - 2];
  }
  rigsetup::SetMeasureMM(true);
  ASSERT_NE(last[0], 0);
  EXPECT_LT(static_cast<double>(last[0]) * last[1], 0.0) << "opposite directions";
  // Within the steps the driver rounds to.
  EXPECT_NEAR(std::fabs(static_cast<double>(last[1]) / last[0]), 25.4 / 5.0, 0.02) << last[0] << " " << last[1];
}

// A bit mode without tables concerns only three-plane files: a one-bit file
// engraves with it as with any other.
TEST_F(FlexoRunTest, AnUnknownBitModeLeavesOneBitFilesAlone) {
  winsys::WriteProfileInt("Settings", "664Bits", 8);
  iocards::sim::ClearRecords();
  CEngraveSetup setup = Setup(MakePattern(0.0));
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), TRUE);
  EXPECT_FALSE(ORVERROR_IsError()) << ORVERROR_GetLastError();
  const auto blocks = iocards::sim::Blocks();
  ASSERT_FALSE(blocks.empty());
  for (const auto& b : blocks) EXPECT_EQ(b.dataFormat, 1u);
}

// A three-plane file goes out as 16-bit words of the bit mode; with the
// polarity set it would engrave nothing and is refused before any block.
TEST_F(FlexoRunTest, ThreePlaneFilesGoOutAsWordsOfTheBitMode) {
  // Every stored byte is 255, so each channel's byte is 0 or 255 and each word
  // an OR of the fields at their full values: high (channel 2), middle, low.
  struct Case {
    int bits;
    BOOL lacquer;
    DWORD error;
    int high, mid, low;
  } cases[] = {{1, 1, 0, 0xFC00, 0x003F, 0x03C0}, {5, 1, 0, 0x7F00, 0x00F0, 0x000F}, {1, 0, 2135, 0, 0, 0},
               {8, 1, 2109, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " " + std::to_string(c.lacquer));
    winsys::WriteProfileInt("Settings", "664Bits", c.bits);
    iocards::sim::ClearRecords();
    CEngraveSetup setup = Setup(MakePattern(0.0, 255));
    setup.bLacquerScreen = c.lacquer;
    EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), c.error == 0 ? TRUE : FALSE);
    EXPECT_EQ(ORVERROR_IsError() ? ORVERROR_GetLastError() : 0u, c.error);
    const auto blocks = iocards::sim::Blocks();
    if (c.error != 0) {
      EXPECT_TRUE(blocks.empty());
      continue;
    }
    ASSERT_FALSE(blocks.empty());
    std::set<int> words;
    for (const auto& b : blocks) {
      EXPECT_EQ(b.dataFormat, 0u);
      ASSERT_GE(b.data.size(), 2u * 804);
      for (size_t i = 0; i + 1 < 2 * 804; i += 2) words.insert(b.data[i] | b.data[i + 1] << 8);
    }
    std::set<int> combinations;
    for (int h : {0, c.high})
      for (int m : {0, c.mid})
        for (int l : {0, c.low}) combinations.insert(h | m | l);
    for (int w : words) EXPECT_EQ(combinations.count(w), 1u) << w;
    for (int field : {c.high, c.mid, c.low}) {
      bool found = false;
      for (int w : words) found = found || (w & field) == field;
      EXPECT_TRUE(found) << field;
    }
  }
}

}  // namespace
