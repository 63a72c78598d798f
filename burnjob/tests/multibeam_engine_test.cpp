/*
 * Checks the preparation steps of the valve engine one by one, without engraving a file: the valve
 * mapping, the bit mode, the rows between valves, the block size, the buffers and the polarity
 * check. The tests put their values into the setup store, the profile or the engine's members,
 * call a single step and read back the members, the recorded error and the simulated card. Profile
 * entries must be written before MakeEngine, because the engine has its modes as soon as it is
 * made. Distances may change later, as SetXResolutions reads them at each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "lyxio_codes.h"
#include "rigsetup/rigsetup.h"
#include "valve_engine.h"
#include "winsys/winsys.h"

namespace {

using enginetest::ValveTest;

// Bonding entries after TurnOffValves; the check's error (0 = passed).
TEST_F(ValveTest, ValveCountAndOffsetMapTheValvesOntoTheChannels) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The channels used must stay within 0 to 3: 4 valves from offset 0 and 3 from offset 1 just
  // fit, while 3 from offset 2 would need channel 4 and are refused.
  struct Case {
    double count, offset;
    BYTE singleBeam;
    DWORD error;
    std::vector<uint32_t> bonding;
  } cases[] = {
      {3, 1, 0, 0, {1, 2, 3}},
      {3, 0, 0, 0, {0, 1, 2}},
      {4, 0, 0, 0, {0, 1, 2, 3}},
      {3, 2, 0, 2109, {}},
      {0, 0, 0, 2109, {}},
      {nan, 0, 0, 2109, {}},
      // The setup store refuses values outside the entries' ranges: the
      // engine gets the shipped count 3 and offset 0.
      {-1, 0, 0, 0, {0, 1, 2}},
      {3, -1, 0, 0, {0, 1, 2}},
      {1, 4294967295.0, 0, 0, {0}},
      {3, 2, 1, 0, {2}},               // single beam: one valve at channel 2
      {nan, nan, 1, 0, {2}},
  };
  for (const Case& c : cases) {
    HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, c.count);
    HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, c.offset);
    winsys::WriteProfileString("Settings", "8BitSingleBeamMode", c.singleBeam ? "1" : "0");
    auto& e = MakeEngine();
    ASSERT_EQ(e.m_b8BitSingleBeamMode, c.singleBeam);
    e.CreateBondingTables();
    EXPECT_EQ(e.TurnOffValves(), c.error == 0 ? TRUE : FALSE) << c.count << " " << c.offset;
    EXPECT_EQ(ORVERROR_GetLastError(), c.error) << c.count << " " << c.offset;
    // Only the listed entries are compared, so a refused case, with its empty list, says nothing
    // about the table.
    for (size_t i = 0; i < c.bonding.size(); ++i) EXPECT_EQ(burnjob::Family().bonding[i], c.bonding[i]);
  }
}

TEST_F(ValveTest, RegistryValuesAreNormalisedAndWrittenBack) {
  // Single beam mode forces the bit mode to 0, even over a stored 5. Without it a missing bit mode
  // becomes 1 and a stored 5 is kept.
  struct Case {
    const char* singleBeam;  // nullptr: missing
    int bits;                // -1: missing
    int singleOut, bitsOut;
  } cases[] = {{"0", -1, 0, 1}, {nullptr, -1, 0, 1}, {"0", 5, 0, 5}, {"1", 5, 1, 0}, {"1", -1, 1, 0}};
  for (const Case& c : cases) {
    winsys::ResetProfile();
    if (c.singleBeam) winsys::WriteProfileString("Settings", "8BitSingleBeamMode", c.singleBeam);
    if (c.bits >= 0) winsys::WriteProfileInt("Settings", "664Bits", c.bits);
    auto& e = MakeEngine();
    EXPECT_EQ(e.m_dwBitMode, static_cast<DWORD>(c.bitsOut));
    // The fallbacks "x" and -1 match no expected value, so an entry the engine failed to write
    // back is noticed.
    EXPECT_EQ(winsys::GetProfileString("Settings", "8BitSingleBeamMode", "x"), c.singleOut ? "1" : "0");
    EXPECT_EQ(winsys::GetProfileInt("Settings", "664Bits", -1), c.bitsOut);
  }
}

TEST_F(ValveTest, RowsBetweenTwoValvesComeFromTheDistanceAndTheResolution) {
  auto& e = MakeEngine();
  EXPECT_EQ(e.SetXResolutions(file_), TRUE);
  EXPECT_EQ(e.RowsBetweenTwoValves, 15u);  // 0.5 mm at 30 p/mm
  EXPECT_FALSE(ORVERROR_IsError());

  // A distance of 0 takes the default and keeps it.
  HDWSETUP_SetSetupValue(6, 0.0);
  HDWSETUP_SetSetupValue(7, 0.0);
  EXPECT_EQ(e.SetXResolutions(file_), TRUE);
  EXPECT_DOUBLE_EQ(HDWSETUP_GetSetupValue(6), 0.473301055);
  // 0.473301055 mm at 30 p/mm is 14.199 rows, which becomes 14.
  EXPECT_EQ(e.RowsBetweenTwoValves, 14u);

  // Unequal distances are recorded, the file goes on with the nominal one.
  HDWSETUP_SetSetupValue(7, 0.6);
  // The call succeeds although it records 4004, so a caller cannot take a recorded error alone as
  // failure.
  EXPECT_EQ(e.SetXResolutions(file_), TRUE);
  EXPECT_EQ(ORVERROR_GetLastError(), 4004u);
  ORVERROR_ClearError();

  // Less than one row between two valves could never end a block cycle.
  HDWSETUP_SetSetupValue(6, 0.1);
  HDWSETUP_SetSetupValue(7, 0.1);
  // 0.1 mm at 5 p/mm is half a row, below the minimum of one.
  ORVFILE_SetParameter(file_, KGV_ENG_RES_X, 5.0, WORD{1});
  EXPECT_EQ(e.SetXResolutions(file_), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 2109u);
}

TEST_F(ValveTest, BlockPixelsArePaddedToAMultipleOfFour) {
  auto& e = MakeEngine();
  // At least four pixels are added before rounding up: 1000 gives 1004, but 1001 gives 1005 and so
  // 1008. Even 0 pulses leave a block of 4.
  for (auto [ppt, pixels] : {std::pair{1000u, 1004u}, {1001u, 1008u}, {1002u, 1008u}, {1003u, 1008u}, {0u, 4u}}) {
    e.m_dwPulsesPerTurn = ppt;
    EXPECT_EQ(e.GetBlockPixels(), pixels) << ppt;
  }
}

// The run ends at the repeat position; when the head cannot be stopped for
// it, the end fails and the head is not retracted.
TEST_F(ValveTest, AFailedRepeatPositionFailsTheEndOfTheRun) {
  auto& e = MakeEngine();
  // With a retract distance set, a retraction that wrongly took place would show up as a head move
  // below.
  HDWSETUP_SetSetupValue(burnjob::SETUP_HEAD_RETRACT_MM, 100.0);
  iocards::sim::ClearRecords();
  iocards::Faults f;
  f.transmissionErrors = 1;
  iocards::sim::SetFaults(f);
  EXPECT_EQ(e.FinishEngraving(), FALSE);
  iocards::sim::SetFaults(iocards::Faults{});
  EXPECT_TRUE(ORVERROR_IsError());
  for (const auto& m : iocards::sim::Moves()) EXPECT_NE(m.axis, "head") << m.command;
}

TEST_F(ValveTest, MemoryIsRefusedByASmallCardBeforeAnythingIsWritten) {
  auto& e = MakeEngine();
  e.m_dwPulsesPerTurn = 1000;
  e.RowsBetweenTwoValves = 2;
  iocards::sim::SetCardMemoryBytes(4015);  // one byte short of 1004 x 4
  EXPECT_EQ(e.RequestMemory(), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 5u);
  ASSERT_EQ(shown_.texts.size(), 1u);
  EXPECT_NE(shown_.texts[0].find("memory on MBU card not adressable"), std::string::npos);
  EXPECT_EQ(e.m_pbBlock, nullptr);
  EXPECT_EQ(Calls("MBUTarn_WriteBlock"), 0);

  ORVERROR_ClearError();
  iocards::sim::SetCardMemoryBytes(4016);
  EXPECT_EQ(e.RequestMemory(), TRUE);
  EXPECT_NE(e.m_pbBlock, nullptr);
  // A second request while the buffers exist frees them and fails.
  EXPECT_EQ(e.RequestMemory(), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 5u);
  EXPECT_EQ(e.m_pbBlock, nullptr);
}

TEST_F(ValveTest, ValveCorrectionsAreShiftedToTheFirstValveUsed) {
  // The array holds X and Y in turn, two entries per valve, with values 0.1 to 0.8.
  for (int i = 0; i < 8; ++i) HDWSETUP_SetCustomArray("ValveXYCorrectionMM", i, 0.1 * (i + 1));
  auto& e = MakeEngine();  // offset 1, three valves
  e.m_dwPulsesPerTurn = 100;
  e.RowsBetweenTwoValves = 2;
  // RequestMemory also fills the correction arrays, so it has to succeed before they are read.
  ASSERT_EQ(e.RequestMemory(), TRUE);
  for (int v = 0; v < 3; ++v) {
    // With offset 1 the first valve skips one pair: v = 0 reads entries 2 and 3, which are 0.3 and
    // 0.4, and v = 2 reads 6 and 7, which are 0.7 and 0.8.
    EXPECT_DOUBLE_EQ(e.m_pdbValveCorrX[v], 0.1 * (2 * (v + 1) + 1));
    EXPECT_DOUBLE_EQ(e.m_pdbValveCorrY[v], 0.1 * (2 * (v + 1) + 2));
  }
}

TEST_F(ValveTest, ANewBlockRecordIsZeroButItsFormat) {
  SBLOCKDATA b = NewBlockData();
  // Comparing raw bytes covers every field and any padding. The single 1 sits at the format's
  // first byte because the machine is little-endian.
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&b);
  for (size_t i = 0; i < sizeof b; ++i)
    EXPECT_EQ(bytes[i], i == offsetof(SBLOCKDATA, dwDataFormat) ? 1 : 0) << i;
}

TEST_F(ValveTest, AThreePlaneFileWithThePolaritySetIsRefused) {
  // Overriding the file query lets the test choose the kind of file without opening one.
  struct PlaneEngine : enginetest::ValveEngine {
    BOOL IsThreePlaneFile() override { return planes; }
    BOOL planes = 1;
  } e;
  ORVERROR_ClearError();
  // Neither a three-plane file nor the flag is refused alone; only both together record 2135.
  e.m_dwModeFlagB = 0;
  EXPECT_EQ(e.CheckPlanePolarity(), TRUE);
  e.m_dwModeFlagB = 1;
  e.planes = 0;
  EXPECT_EQ(e.CheckPlanePolarity(), TRUE);
  e.planes = 1;
  EXPECT_EQ(e.CheckPlanePolarity(), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 2135u);
}

}  // namespace
