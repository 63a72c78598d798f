#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "iocards/iocards.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

// A machine at its records' default (off), drum turning at 1200 rpm: one
// revolution, so one block, every 50 ms.
class SimRecordsTest : public orvtest::HomeTest {
 protected:
  SimRecordsTest() {
    iocards::sim::Reset();
    CARDTarn_CreateCardObjects();
    HDWSETUP_SetSetupValue(SETUP_DRIVE_SPEED_MAX, 1200.0);
    DCATarn_SetDRIVESpeedVoltage(10.0);
    IODVesk_RepSendTxt("Sa");
    winsys::Sleep(5000);
    MBUTarn_GravurVorbereiten();
  }

  // Card calls in the pattern of an engraving: poll for a free bank, write and
  // trigger a block there, and move the head now and then. Returns the calls made.
  uint64_t Run(uint64_t calls) {
    uint64_t made = 0;
    while (made < calls) {
      ++made;
      if (!MBUTarn_WriteToBankPossible()) continue;
      for (BYTE& b : data_) b = static_cast<BYTE>(blocks_);
      SBLOCKDATA block = NewBlockData();
      block.pData = data_;
      block.dwByteLength = sizeof data_;
      block.wBank = static_cast<WORD>(blocks_ % 2);
      uint32_t turns = 0;
      MBUTarn_WriteBlock(block, &turns);
      MBUTarn_TriggerBlock(block);
      IODVesk_RepSendTxt(blocks_ % 2 ? "Hp000010" : "Fp000010");
      made += 3;
      ++blocks_;
    }
    return made;
  }

  BYTE data_[256] = {};
  uint64_t blocks_ = 0;
};

TEST_F(SimRecordsTest, LongRunKeepsNothingWithRecordsOffAndOnlyTheRingWithThemOn) {
  ASSERT_EQ(iocards::sim::RecordingEntries(), 0u);
  Run(10'000'000);
  EXPECT_GT(blocks_, 100'000u);
  iocards::sim::RecordSize off = iocards::sim::RecordedSize();
  EXPECT_EQ(off.entries, 0u);
  EXPECT_EQ(off.bytes, 0u);
  EXPECT_TRUE(iocards::sim::Blocks().empty());
  EXPECT_TRUE(iocards::sim::CallTrace().empty());

  constexpr size_t kEntries = 64;
  iocards::sim::SetRecording(kEntries);
  Run(200'000);
  iocards::sim::RecordSize on = iocards::sim::RecordedSize();
  EXPECT_EQ(on.entries, 4 * kEntries);  // each ring full, none beyond
  // The block copies dominate; the rest is a few hundred bytes an entry at most.
  EXPECT_LE(on.bytes, kEntries * (sizeof data_ + 4 * 512));
  // The ring holds the newest entries: the last blocks, in order, with their data.
  auto blocks = iocards::sim::Blocks();
  ASSERT_EQ(blocks.size(), kEntries);
  for (size_t i = 1; i < blocks.size(); ++i) EXPECT_GT(blocks[i].writtenMs, blocks[i - 1].writtenMs);
  EXPECT_EQ(blocks.back().data, std::vector<uint8_t>(sizeof data_, static_cast<uint8_t>(blocks_ - 1)));
  EXPECT_EQ(iocards::sim::CallTrace().size(), kEntries);
  EXPECT_EQ(iocards::sim::Moves().size(), kEntries);

  // Shrinking the ring drops the oldest entries at once.
  iocards::sim::SetRecording(4);
  EXPECT_EQ(iocards::sim::RecordedSize().entries, 16u);
  EXPECT_EQ(iocards::sim::Blocks().back().data, blocks.back().data);
}

TEST_F(SimRecordsTest, EnvironmentSwitchesTheRecordsOnAtReset) {
  ::setenv("ORV_MACHINE_RECORDS", "32", 1);
  iocards::sim::Reset();
  EXPECT_EQ(iocards::sim::RecordingEntries(), 32u);
  CARDTarn_CreateCardObjects();
  EXPECT_EQ(iocards::sim::CallTrace(), std::vector<std::string>{"CARDTarn_CreateCardObjects"});
  ::setenv("ORV_MACHINE_RECORDS", "lots", 1);  // not a number: off
  iocards::sim::Reset();
  EXPECT_EQ(iocards::sim::RecordingEntries(), 0u);
  ::unsetenv("ORV_MACHINE_RECORDS");
}

class SimMotionTest : public orvtest::HomeTest {
 protected:
  SimMotionTest() {
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 10);
    CARDTarn_CreateCardObjects();
    HDWSETUP_SetSetupValue(SETUP_DRIVE_SPEED_MAX, 1200.0);
  }
  static std::string Ask(const char* command) {
    char answer[20] = {};
    IODVesk_RepReceiveTxt(command, answer, sizeof answer);
    return answer;
  }
  // Writes and triggers a block whose head advance is `steps`.
  static void EngraveBlock(uint32_t steps, WORD bank = 0) {
    BYTE data[4] = {1, 2, 3, 4};
    SBLOCKDATA b = NewBlockData();
    b.pData = data;
    b.dwByteLength = sizeof data;
    b.dwAdvanceSteps = steps;
    b.wBank = bank;
    uint32_t turns = 0;
    ASSERT_EQ(MBUTarn_WriteBlock(b, &turns), TRUE);
    ASSERT_EQ(MBUTarn_TriggerBlock(b), TRUE);
  }
};

TEST_F(SimMotionTest, EmulatedMotionCompletesAtOnce) {
  CARDTarn_SetEmulation(TRUE);
  const int64_t head = iocards::sim::HeadPosition();
  const int64_t lens = iocards::sim::LensPosition();
  DCATarn_SetSMSpeed(TRUE);
  IODVesk_RepSendTxt("Fp000100");
  EXPECT_FALSE(iocards::sim::HeadMoving());
  EXPECT_EQ(IODTarn_TestRapportStand(), TRUE);
  EXPECT_EQ(iocards::sim::HeadPosition(), head + 100 * iocards::sim::Geometry().highSpeedFactor);
  IODVesk_RepSendTxt("Rd000250");
  EXPECT_FALSE(iocards::sim::LensMoving());
  EXPECT_EQ(iocards::sim::LensPosition(), lens + 250);
  DCATarn_SetDRIVESpeedVoltage(5.0);  // 600 rpm
  IODVesk_RepSendTxt("Sa");
  EXPECT_EQ(Ask("Gs"), "600");
  EXPECT_EQ(MBUTarn_IsPLLInRange(), TRUE);
  // Faults still hold in emulation.
  iocards::Faults f;
  f.pllNoLock = true;
  iocards::sim::SetFaults(f);
  EXPECT_EQ(MBUTarn_IsPLLInRange(), FALSE);

  // Without the flag the same moves take their time again.
  CARDTarn_SetEmulation(FALSE);
  IODVesk_RepSendTxt("Fp000100");
  EXPECT_TRUE(iocards::sim::HeadMoving());
}

TEST_F(SimMotionTest, EngravedBlockAdvancesTheHeadAfterItsRevolution) {
  DCATarn_SetDRIVESpeedVoltage(5.0);  // 100 ms a revolution
  IODVesk_RepSendTxt("Sa");
  winsys::Sleep(3000);
  MBUTarn_GravurVorbereiten();
  const int64_t start = iocards::sim::HeadPosition();
  EngraveBlock(2000);  // 50 ms of head travel
  winsys::Sleep(98);
  EXPECT_EQ(iocards::sim::HeadPosition(), start);
  EXPECT_EQ(MBUTarn_IsTurnOffPossible(), FALSE);
  winsys::Sleep(2);
  // Engraved: the card lets go while the head still steps on.
  EXPECT_NE(MBUTarn_IsTurnOffPossible(), FALSE);
  EXPECT_EQ(IODTarn_TestRapportStand(), FALSE);
  winsys::Sleep(60);
  EXPECT_EQ(IODTarn_TestRapportStand(), TRUE);
  EXPECT_EQ(iocards::sim::HeadPosition(), start + 2000);
  // The records rebuild it: the block knows where it was engraved, the move where the head went.
  auto blocks = iocards::sim::Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].headSteps, start);
  EXPECT_EQ(blocks[0].advanceSteps, 2000u);
  auto moves = iocards::sim::Moves();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].command, "advance");
  EXPECT_EQ(moves[0].from, start);
  EXPECT_EQ(moves[0].to, start + 2000);
  EXPECT_EQ(moves[0].timeMs, blocks[0].engravedMs);

  // Emulated, the advance is done the moment the revolution ends; an empty advance moves nothing.
  CARDTarn_SetEmulation(TRUE);
  EngraveBlock(500);
  EngraveBlock(0, 1);
  winsys::Sleep(101);
  EXPECT_EQ(IODTarn_TestRapportStand(), TRUE);
  EXPECT_EQ(iocards::sim::HeadPosition(), start + 2500);
  winsys::Sleep(100);
  EXPECT_EQ(iocards::sim::HeadPosition(), start + 2500);
  EXPECT_EQ(iocards::sim::Moves().size(), 2u);
  EXPECT_EQ(iocards::sim::Blocks().back().headSteps, start + 2500);
}

}  // namespace
