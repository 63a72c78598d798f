/*
 * Follows the facade from opening the engraver to an engraved block and compares what reaches the
 * simulated cards. The fixture resets the simulator, starts recording and sets a known device
 * name; each test then calls InitEngraver itself, and InitHardware where the cards must be
 * running. Tests that look at one step clear the records first, and two of them inject a
 * transmission error to see that it is reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "test_home.h"

namespace {

// InitEngraver is left to the tests because its own card calls are part of the first trace.
class StartupTest : public orvtest::HomeTest {
 protected:
  StartupTest() {
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 20);
    rigsetup::SetDevice("QUN7702");
  }
  ~StartupTest() override { ORVDEVIC_ClearMaschinenType(); }
};

TEST_F(StartupTest, InitEngraverAndInitHardwareReachTheCardsInOrder) {
  ASSERT_EQ(ORVDEVIC_InitEngraver(TRUE), TRUE);
  ASSERT_EQ(ORVDEVIC_InitHardware(), TRUE);
  // Compared as a whole, so an extra, missing or swapped call fails the test. Any change to the
  // start sequence has to be repeated here.
  const std::vector<std::string> expected = {
      "CARDTarn_CreateCardObjects",
      "CARDTarn_SetEmulation 1",
      // electronics: I/O card with its device query, DCA, FLC, acknowledge
      "IODTarn_InitPowerOn",
      "IODVesk_RepReceiveTxt Dk",
      "DCATarn_InitPowerOn",
      "FLCTarn_InitPowerOn",
      "IODVesk_RepSendTxt Qu",
      "DCATarn_SetSMSpeed 0",
      // drum motor off, shutter closed
      "DCATarn_SetDRIVESpeedVoltage 0.00",
      "IODVesk_RepSendTxt So",
      "IODVesk_RepSendTxt Bc",
      // lamp test, then green
      "IODVesk_RepSendTxt Lr1",
      "IODVesk_RepSendTxt Ly1",
      "IODVesk_RepSendTxt Lg1",
      "IODVesk_RepSendTxt Lr0",
      "IODVesk_RepSendTxt Ly0",
      "IODVesk_RepSendTxt Lg0",
      "IODVesk_RepSendTxt Lr0",
      "IODVesk_RepSendTxt Lg1",
  };
  EXPECT_EQ(iocards::sim::CallTrace(), expected);
  // The trace shows only that a command was sent; this checks that the simulator also accepted it.
  for (const auto& c : iocards::sim::Commands()) EXPECT_TRUE(c.accepted) << c.text;
}

TEST_F(StartupTest, IdentificationFollowsTheDriverOnceItHasADevice) {
  ASSERT_EQ(ORVDEVIC_InitEngraver(TRUE), TRUE);
  // By itself this name would give group 7. The driver's record is asked first, so 6 and 37 stand
  // until ClearMaschinenType removes it and the name counts again.
  rigsetup::SetDevice("other");
  EXPECT_EQ(ORVDEVIC_GetMaschinenGruppe(), 6);
  EXPECT_EQ(ORVDEVIC_GetMaschinenType(), 37);
  ORVDEVIC_ClearMaschinenType();
  EXPECT_EQ(ORVDEVIC_GetMaschinenGruppe(), 7);
}

TEST_F(StartupTest, ShutterSwitchesTheYellowLamp) {
  ASSERT_EQ(ORVDEVIC_InitEngraver(TRUE), TRUE);
  iocards::sim::ClearRecords();
  EXPECT_EQ(ORVDEVIC_SetShutterOpen(TRUE), TRUE);
  EXPECT_EQ(ORVDEVIC_SetShutterOpen(TRUE), TRUE);  // already open: nothing sent
  EXPECT_EQ(ORVDEVIC_SetShutterOpen(FALSE), TRUE);
  // Three calls leave four commands: opening sends "Bo" and lamp on, closing sends "Bc" and lamp
  // off, and the repeated opening adds nothing.
  std::vector<std::string> texts;
  for (const auto& c : iocards::sim::Commands()) texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Bo", "Ly1", "Bc", "Ly0"}));
}

TEST_F(StartupTest, ShutterReportsAFailedCommand) {
  ASSERT_EQ(ORVDEVIC_InitEngraver(TRUE), TRUE);
  iocards::Faults f;
  // A single transmission error is enough to make the call fail.
  f.transmissionErrors = 1;
  iocards::sim::SetFaults(f);
  EXPECT_EQ(ORVDEVIC_SetShutterOpen(TRUE), FALSE);
}

// The repeat position stops the head first; a stop that failed fails the
// call, and the lens is not moved behind it.
TEST_F(StartupTest, RepeatPositionReportsAFailedMotorStop) {
  ASSERT_EQ(ORVDEVIC_InitEngraver(TRUE), TRUE);
  ASSERT_EQ(ORVDEVIC_InitHardware(), TRUE);
  iocards::sim::ClearRecords();
  // A first call without faults shows that the move works here, so the FALSE below comes from the
  // injected error.
  EXPECT_EQ(ORVDEVIC_SetRapportPos(TRUE), TRUE);
  ORVERROR_ClearError();
  // Drops the commands and moves of the good call; otherwise front() and Moves() below would show
  // those.
  iocards::sim::ClearRecords();
  iocards::Faults f;
  f.transmissionErrors = 1;
  iocards::sim::SetFaults(f);
  EXPECT_EQ(ORVDEVIC_SetRapportPos(TRUE), FALSE);
  EXPECT_TRUE(ORVERROR_IsError());
  // ASSERT, since front() on an empty list is undefined.
  ASSERT_FALSE(iocards::sim::Commands().empty());
  EXPECT_EQ(iocards::sim::Commands().front().text, "Hs");
  EXPECT_FALSE(iocards::sim::Commands().front().accepted);
  EXPECT_TRUE(iocards::sim::Moves().empty());
}

TEST_F(StartupTest, BlockThroughTheFacadeIsEngravedAndFreesItsBank) {
  ASSERT_EQ(ORVDEVIC_InitEngraver(TRUE), TRUE);
  ASSERT_EQ(ORVDEVIC_InitHardware(), TRUE);
  // The order from here is prepare, ask for a free bank, write, trigger, wait.
  ASSERT_EQ(ORVDEVIC_GravurVorbereiten(1, 0, 0, 0, 1000, 0, 0.0, 2.0, 500, 0, 1), TRUE);
  BYTE data[16];
  // The bytes run 0, 3, 6 up to 45, all different, so a shifted or lost byte shows in the
  // comparison.
  for (int i = 0; i < 16; ++i) data[i] = static_cast<BYTE>(i * 3);
  SBLOCKDATA b = NewBlockData();
  b.pData = data;
  b.dwByteLength = sizeof data;
  b.wBank = 0;
  uint32_t turns = 0;
  ASSERT_EQ(ORVDEVIC_EPU_WriteToBankPossible(), TRUE);
  ASSERT_EQ(ORVDEVIC_WriteBlock(b, &turns), TRUE);
  EXPECT_EQ(turns, 1u);
  ASSERT_EQ(ORVDEVIC_TriggerBlock(b), TRUE);
  // The triggered block holds one of the two banks until the wait below has seen it finished.
  EXPECT_EQ(iocards::sim::FreeBanks(), 1);
  ASSERT_EQ(ORVDEVIC_WaitForTurnOffPossible(), TRUE);
  EXPECT_EQ(iocards::sim::FreeBanks(), 2);
  auto blocks = iocards::sim::Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].data, std::vector<uint8_t>(data, data + 16));
  // A nonzero time shows that the block was engraved and not merely stored.
  EXPECT_NE(blocks[0].engravedMs, 0u);
}

}  // namespace
