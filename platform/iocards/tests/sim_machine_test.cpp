/*
 * Checks the simulated machine through the same card functions a driver calls, and looks at the
 * outcome through the iocards::sim functions. Time is virtual: it passes with winsys::Sleep and
 * with card calls, but not with the sim readers. Waits after a timed event are therefore a little
 * longer than the event, such as 110 ms for a 100 ms revolution. The fixture resets the one shared
 * machine before each test, so faults, answers and positions don't carry over.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "iocards/iocards.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

class SimMachineTest : public orvtest::HomeTest {
 protected:
  SimMachineTest() {
    // Reset comes first because it also sets the recording size anew; the large ring set after it
    // keeps early entries from being dropped.
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 20);
    CARDTarn_CreateCardObjects();
  }
  std::string Ask(const char* command) {
    char answer[20];
    EXPECT_EQ(IODVesk_RepReceiveTxt(command, answer, sizeof answer), TRUE) << command;
    return answer;
  }
  // The sleep is needed, since the sim readers passed in don't move the clock. At maxMs the loop
  // just ends without failing, and the checks after it must catch a motion that never stopped.
  void WaitWhile(bool (*moving)(), int maxMs = 600000) {
    for (int i = 0; i < maxMs && moving(); ++i) winsys::Sleep(1);
  }
};

TEST_F(SimMachineTest, AnswersWhatTheDriverExpects) {
  // The default status word 0x0801 is answered low byte first: 01, then 08.
  EXPECT_EQ(Ask("St"), std::string("\x01\x08"));
  EXPECT_EQ(Ask("Ge"), "0");
  EXPECT_EQ(Ask("Tv"), "222");
  EXPECT_EQ(Ask("Rv"), "255");
  EXPECT_EQ(Ask("Rx"), "160");
  std::string ip = Ask("Ip");
  ASSERT_EQ(ip.size(), 3u);
  EXPECT_TRUE(ip[0] & 4);
  EXPECT_EQ(Ask("Gs"), "0");
  SCARDINFO info = MBUTarn_GetCardInfo();
  EXPECT_EQ(info.dwFirst, 0u);
  EXPECT_EQ(info.dwMemoryBytes, 16777216u);
  EXPECT_EQ(info.dwCardType, 2u);
  EXPECT_EQ(IODTarn_TestDeviceReady(), TRUE);
  EXPECT_EQ(IODTarn_TestRapportStand(), TRUE);
  EXPECT_NE(MBUTarn_IsTurnOffPossible(), FALSE);
  // The bitwise OR is zero only if all four inputs read FALSE.
  EXPECT_EQ(DCATarn_TestLeftSensor() | DCATarn_TestRightSensor() | DCATarn_TestLeftSchalter() |
                DCATarn_TestRightSchalter(),
            FALSE);
  EXPECT_EQ(IODVesk_RepSendTxt("Zz"), FALSE);  // not in the vocabulary
}

// The Output sheet sends the suction start time at every opening; the
// controller knows it though the driver's table has no row for it.
TEST_F(SimMachineTest, SuctionStartTimeIsTakenWithItsSeconds) {
  // The command is accepted with exactly three digits: a missing, short or non-numeric argument is
  // refused, and so is another code with the same digits.
  const struct {
    const char* text;
    BOOL accepted;
  } cases[] = {
      {"Dd030", TRUE}, {"Dd000", TRUE}, {"Dd999", TRUE},
      {"Dd", FALSE},   {"Dd03x", FALSE}, {"Dd30", FALSE}, {"Dx030", FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(IODVesk_RepSendTxt(c.text), c.accepted) << c.text;
  EXPECT_EQ(IODTarn_RepSendTxt("Dd030"), TRUE);
}

TEST_F(SimMachineTest, AnswerLongerThanTheBufferFails) {
  // Filled with x so that the check below proves the failed call wrote an empty string, not a
  // shortened answer.
  char small[3] = {'x', 'x', 'x'};
  EXPECT_EQ(IODVesk_RepReceiveTxt("Gh", small, sizeof small), FALSE);
  EXPECT_EQ(small[0], '\0');
}

TEST_F(SimMachineTest, DrumRampsToTheDriveSetPointAndThePllLocks) {
  // Full scale is 10 V, so 2.5 V asks for 2.5 / 10 * 1200 = 300 rpm.
  HDWSETUP_SetSetupValue(SETUP_DRIVE_SPEED_MAX, 1200.0);
  DCATarn_SetDRIVESpeedVoltage(2.5);  // 300 rpm
  EXPECT_EQ(IODVesk_RepSendTxt("Sa"), TRUE);
  EXPECT_EQ(MBUTarn_IsPLLInRange(), FALSE);
  // Half a second in, the drum is still ramping; 1.5 s after the start it has reached its set
  // point.
  winsys::Sleep(500);
  double midway = std::atof(Ask("Gs").c_str());
  EXPECT_GT(midway, 100.0);
  EXPECT_LT(midway, 300.0);
  winsys::Sleep(1000);
  EXPECT_EQ(Ask("Gs"), "300");
  // The PLL locks only after the speed has been held for the lock delay, which this wait covers.
  winsys::Sleep(600);
  EXPECT_EQ(MBUTarn_IsPLLInRange(), TRUE);
  IODVesk_RepSendTxt("So");
  winsys::Sleep(2000);
  EXPECT_EQ(Ask("Gs"), "0");
}

TEST_F(SimMachineTest, FaultsStopDrumAndPll) {
  iocards::Faults f;
  f.drumNoSpeed = true;
  f.pllNoLock = true;
  iocards::sim::SetFaults(f);
  DCATarn_SetDRIVESpeedVoltage(10.0);
  IODVesk_RepSendTxt("Dn");
  winsys::Sleep(10000);
  // 10 V would ask for 1200 rpm at the scale the other tests use; with the fault the drum is still
  // at 600 after ten seconds.
  EXPECT_EQ(Ask("Gs"), "600");
  EXPECT_EQ(MBUTarn_IsPLLInRange(), FALSE);
}

TEST_F(SimMachineTest, PollingAloneAdvancesTheClock) {
  uint64_t start = winsys::NowMs();
  // No sleep here: the calls themselves must move the clock, by at least 1 ms each on average.
  for (int i = 0; i < 100; ++i) IODTarn_TestRapportStand();
  EXPECT_GE(winsys::NowMs(), start + 100);
}

TEST_F(SimMachineTest, ReadingTheMachineLeavesTheClockAlone) {
  // A test's look at the machine must not move the waits it checks.
  uint64_t start = winsys::NowMs();
  for (int i = 0; i < 10; ++i) {
    iocards::sim::DrumRpm();
    iocards::sim::PllLocked();
    iocards::sim::HeadPosition();
    iocards::sim::LensMoving();
    iocards::sim::FreeBanks();
    iocards::sim::Blocks();
  }
  EXPECT_EQ(winsys::NowMs(), start);
}

TEST_F(SimMachineTest, HeadRunsToTheHomeSensorAndOffIt) {
  DCATarn_SetSMDirection(0);
  DCATarn_SetSMSpeed(TRUE);
  // Without digits the head runs left until the sensor stops it, short of the limit switch.
  ASSERT_EQ(IODVesk_RepSendTxt("Hp"), TRUE);
  EXPECT_EQ(IODTarn_TestRapportStand(), FALSE);
  WaitWhile(iocards::sim::HeadMoving);
  EXPECT_EQ(DCATarn_TestLeftSensor(), TRUE);
  EXPECT_EQ(DCATarn_TestLeftSchalter(), FALSE);
  // A count of zero is no empty move: it takes the head off the sensor.
  ASSERT_EQ(IODVesk_RepSendTxt("Fp000000"), TRUE);
  WaitWhile(iocards::sim::HeadMoving);
  EXPECT_EQ(DCATarn_TestLeftSensor(), FALSE);
  // High speed: each step is the geometry's factor of normal steps.
  int64_t before = iocards::sim::HeadPosition();
  IODVesk_RepSendTxt("Fp000010");
  WaitWhile(iocards::sim::HeadMoving);
  EXPECT_EQ(iocards::sim::HeadPosition() - before, 10 * iocards::sim::Geometry().highSpeedFactor);
  EXPECT_EQ(IODVesk_RepSendTxt("Fp12"), FALSE);  // a counted move has six digits
}

// A limit switch cuts the drive: a move past it ends there with the switch
// and the sensor active, and the head moves back off it.
TEST_F(SimMachineTest, AMovePastTheRightSwitchEndsAtTheSwitch) {
  const iocards::MachineGeometry& g = iocards::sim::Geometry();
  DCATarn_SetSMSpeed(TRUE);
  // Six digits hold at most 999999 steps, so the longest move is sent twice; the second goes on
  // from where the first ended.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(IODVesk_RepSendTxt("Fp999999"), TRUE);
    WaitWhile(iocards::sim::HeadMoving, 6000000);
  }
  EXPECT_EQ(iocards::sim::HeadPosition(), g.rightSwitchAt);
  EXPECT_EQ(DCATarn_TestRightSchalter(), TRUE);
  EXPECT_EQ(DCATarn_TestRightSensor(), TRUE);
  const auto moves = iocards::sim::Moves();
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().to, g.rightSwitchAt) << "the record shows the move cut short";
  // At normal speed one step is one position, so 500 steps back land exactly 500 below the switch.
  DCATarn_SetSMSpeed(FALSE);
  ASSERT_EQ(IODVesk_RepSendTxt("Hp000500"), TRUE);
  WaitWhile(iocards::sim::HeadMoving);
  EXPECT_EQ(iocards::sim::HeadPosition(), g.rightSwitchAt - 500);
  EXPECT_EQ(DCATarn_TestRightSchalter(), FALSE);
}

TEST_F(SimMachineTest, StuckSensorReadsActive) {
  iocards::Faults f;
  f.stuckSensor = iocards::Sensor::RightSwitch;
  iocards::sim::SetFaults(f);
  // A real run to the switch makes the sensor active too; the fault affects the chosen input
  // alone.
  EXPECT_EQ(DCATarn_TestRightSchalter(), TRUE);
  EXPECT_EQ(DCATarn_TestRightSensor(), FALSE);
}

TEST_F(SimMachineTest, LensCalibrationRunReportsItsSteps) {
  int64_t start = iocards::sim::LensPosition();
  // Asks for more steps than the lens has room for. It stops at the sensor, position 0, after
  // start steps, and Ge answers the rest: from 1000 that would be 64533.
  IODVesk_RepSendTxt("Ro065533");
  WaitWhile(iocards::sim::LensMoving);
  EXPECT_EQ(Ask("Ge"), std::to_string(65533 - start));
  // Zero steps moves the lens just off the sensor, and Gr answers how many steps that took.
  IODVesk_RepSendTxt("Rd000000");
  WaitWhile(iocards::sim::LensMoving);
  EXPECT_EQ(Ask("Gr"), std::to_string(iocards::sim::Geometry().lensOffSensorSteps));
  IODVesk_RepSendTxt("Rd000100");
  WaitWhile(iocards::sim::LensMoving);
  // This move ran in full, so nothing is left over, and its 100 steps add to those taken off the
  // sensor.
  EXPECT_EQ(Ask("Ge"), "0");
  EXPECT_EQ(iocards::sim::LensPosition(), iocards::sim::Geometry().lensOffSensorSteps + 100);
}

TEST_F(SimMachineTest, LensThatNeverStandsKeepsTheStandSignalOff) {
  EXPECT_EQ(IODTarn_TestRapportStand(), TRUE);
  iocards::Faults f;
  f.lensNeverStands = true;
  iocards::sim::SetFaults(f);
  IODVesk_RepSendTxt("Rd000010");
  winsys::Sleep(60000);
  // The lens does arrive; only its report of standing still is held back, and that alone keeps the
  // common stand signal FALSE while the head is at rest.
  EXPECT_EQ(iocards::sim::LensPosition(), iocards::sim::Geometry().lensStart + 10);
  EXPECT_TRUE(iocards::sim::LensMoving());
  EXPECT_FALSE(iocards::sim::HeadMoving());
  EXPECT_EQ(IODTarn_TestRapportStand(), FALSE);
}

TEST_F(SimMachineTest, BlockIsEngravedInOneRevolutionAndFreesItsBank) {
  DCATarn_SetDRIVESpeedVoltage(5.0);  // 600 rpm: 100 ms a revolution
  IODVesk_RepSendTxt("Sa");
  // Gives the drum time to reach its speed, so that the revolution below lasts exactly 100 ms.
  winsys::Sleep(3000);
  ASSERT_EQ(MBUTarn_GravurVorbereiten(), TRUE);
  // 16 pixels of 4 bits are 64 bits, which is these 8 bytes.
  BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SBLOCKDATA b = NewBlockData();
  b.pData = data;
  b.dwByteLength = sizeof data;
  b.dwBitsPerPixel = 4;
  b.dwBlockPixels = 16;
  b.wBank = 1;
  uint32_t turns = 0;
  ASSERT_EQ(MBUTarn_WriteBlock(b, &turns), TRUE);
  EXPECT_EQ(turns, 1u);
  std::memset(data, 0, sizeof data);  // the card keeps its own copy
  EXPECT_EQ(MBUTarn_WriteBlock(b, &turns), FALSE);  // bank taken
  EXPECT_EQ(iocards::sim::FreeBanks(), 1);
  ASSERT_EQ(MBUTarn_TriggerBlock(b), TRUE);
  EXPECT_EQ(MBUTarn_IsTurnOffPossible(), FALSE);
  // Halfway through the revolution the bank is still held; at 110 ms it is free again.
  winsys::Sleep(50);
  EXPECT_EQ(iocards::sim::FreeBanks(), 1);
  winsys::Sleep(60);
  EXPECT_EQ(iocards::sim::FreeBanks(), 2);
  EXPECT_NE(MBUTarn_IsTurnOffPossible(), FALSE);
  auto blocks = iocards::sim::Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Exactly 100 although the machine was looked at later: the record holds the time the revolution
  // ended, not the time of the look.
  EXPECT_EQ(blocks[0].engravedMs - blocks[0].triggeredMs, 100u);
}

TEST_F(SimMachineTest, BadBlocksAndFullMemoryAreRefused) {
  SBLOCKDATA b = NewBlockData();
  b.dwByteLength = 4;  // no data pointer
  uint32_t turns = 0;
  EXPECT_EQ(MBUTarn_WriteBlock(b, &turns), FALSE);
  BYTE d[4] = {};
  b.pData = d;
  iocards::Faults f;
  f.memoryFull = true;
  iocards::sim::SetFaults(f);
  EXPECT_EQ(MBUTarn_WriteBlock(b, &turns), FALSE);
  // Clears memoryFull as well, since the write must succeed for the refusal to come from the
  // trigger.
  f = {};
  f.triggerRefused = true;
  iocards::sim::SetFaults(f);
  ASSERT_EQ(MBUTarn_WriteBlock(b, &turns), TRUE);
  EXPECT_EQ(MBUTarn_TriggerBlock(b), FALSE);
}

// The engine numbers its banks 0 to R - 1 per cycle; the card takes each block
// into a free bank of its own, and "a bank is free" and "a write succeeds" agree.
TEST_F(SimMachineTest, BlocksGoIntoAnyFreeBankWhateverTheirNumber) {
  DCATarn_SetDRIVESpeedVoltage(5.0);  // 100 ms a revolution
  IODVesk_RepSendTxt("Sa");
  winsys::Sleep(3000);
  iocards::sim::SetRecording(16);
  ASSERT_EQ(MBUTarn_GravurVorbereiten(), TRUE);
  BYTE d[4] = {1, 2, 3, 4};
  SBLOCKDATA b = NewBlockData();
  b.pData = d;
  b.dwByteLength = sizeof d;
  uint32_t turns = 0;
  // Both numbers are beyond the card's two banks, so they can only be labels for the blocks.
  for (WORD number : {WORD{15}, WORD{9}}) {
    ASSERT_EQ(MBUTarn_WriteToBankPossible(), TRUE);
    b.wBank = number;
    ASSERT_EQ(MBUTarn_WriteBlock(b, &turns), TRUE) << number;
  }
  EXPECT_EQ(MBUTarn_WriteToBankPossible(), FALSE);
  b.wBank = 3;
  // Number 3 is not in use; the write fails because both card banks are taken.
  EXPECT_EQ(MBUTarn_WriteBlock(b, &turns), FALSE);
  // Triggered in the reverse of the order written, which the record checks at the end tell apart.
  b.wBank = 9;
  ASSERT_EQ(MBUTarn_TriggerBlock(b), TRUE);
  b.wBank = 15;
  ASSERT_EQ(MBUTarn_TriggerBlock(b), TRUE);
  // Block 9 is done after 100 ms and block 15 is in its revolution, so exactly one bank is free.
  winsys::Sleep(110);
  ASSERT_EQ(MBUTarn_WriteToBankPossible(), TRUE);
  b.wBank = 9;  // written again after its trigger
  EXPECT_EQ(MBUTarn_WriteBlock(b, &turns), TRUE);
  EXPECT_EQ(MBUTarn_WriteBlock(b, &turns), FALSE);  // not twice before its trigger
  winsys::Sleep(100);
  MBUTarn_WriteToBankPossible();
  auto blocks = iocards::sim::Blocks();
  // The third block counts though it was never triggered: a block is recorded when it is written.
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].bank, 15);
  EXPECT_EQ(blocks[1].bank, 9);
  EXPECT_NE(blocks[0].cardBank, blocks[1].cardBank);
  EXPECT_EQ(blocks[2].cardBank, blocks[1].cardBank);  // the first one engraved freed it
  EXPECT_LT(blocks[1].engravedMs, blocks[0].engravedMs);  // in trigger order
}

// The block kept while resuming is triggered without having been written: one
// empty revolution, then the head advances by the record's steps.
TEST_F(SimMachineTest, ATriggerOfNothingWrittenTurnsAnEmptyRevolution) {
  DCATarn_SetDRIVESpeedVoltage(5.0);
  IODVesk_RepSendTxt("Sa");
  winsys::Sleep(3000);
  iocards::sim::SetRecording(16);
  ASSERT_EQ(MBUTarn_GravurVorbereiten(), TRUE);
  const int64_t head = iocards::sim::HeadPosition();
  SBLOCKDATA b = NewBlockData();
  b.wBank = 4;
  b.dwAdvanceSteps = 12;
  ASSERT_EQ(MBUTarn_TriggerBlock(b), TRUE);
  // The empty revolution holds a bank like a written block does, and keeps the turn-off refused.
  EXPECT_EQ(iocards::sim::FreeBanks(), 1);
  EXPECT_EQ(MBUTarn_IsTurnOffPossible(), FALSE);
  winsys::Sleep(110);
  EXPECT_EQ(iocards::sim::FreeBanks(), 2);
  // The advance starts when the revolution ends and takes time of its own.
  winsys::Sleep(100);
  EXPECT_EQ(iocards::sim::HeadPosition(), head + 12);
  // With nothing written there is no block record; only the head's position shows the turn.
  EXPECT_TRUE(iocards::sim::Blocks().empty());
}

// A missed revolution shows once, on the next accepted write; the card memory a
// test sets is what the card reports and what a write is checked against.
TEST_F(SimMachineTest, MissedRevolutionAndCardMemoryAreSetByTheTest) {
  ASSERT_EQ(MBUTarn_GravurVorbereiten(), TRUE);
  BYTE data[64] = {};
  SBLOCKDATA b = NewBlockData();
  b.pData = data;
  b.dwByteLength = sizeof data;
  iocards::Faults f;
  f.nextWriteTwoTurns = true;
  iocards::sim::SetFaults(f);
  uint32_t turns = 0;
  ASSERT_EQ(MBUTarn_WriteBlock(b, &turns), TRUE);
  EXPECT_EQ(turns, 2u);
  // The accepted write used the fault up, so the next one takes a single turn.
  EXPECT_FALSE(iocards::sim::GetFaults().nextWriteTwoTurns);
  // Bank 0 still holds the first block, which was never triggered.
  b.wBank = 1;
  ASSERT_EQ(MBUTarn_WriteBlock(b, &turns), TRUE);
  EXPECT_EQ(turns, 1u);

  iocards::sim::SetCardMemoryBytes(100);  // 50 bytes a bank
  EXPECT_EQ(MBUTarn_GetCardInfo().dwMemoryBytes, 100u);
  // Both banks were taken by the writes above. After preparing again, the refusal is one of size:
  // 64 bytes exceed 100 / 2 = 50, while exactly 50 fit.
  ASSERT_EQ(MBUTarn_GravurVorbereiten(), TRUE);
  EXPECT_EQ(MBUTarn_WriteBlock(b, &turns), FALSE);
  b.dwByteLength = 50;
  EXPECT_EQ(MBUTarn_WriteBlock(b, &turns), TRUE);
  iocards::sim::Reset();
  EXPECT_EQ(MBUTarn_GetCardInfo().dwMemoryBytes, iocards::sim::Geometry().cardMemoryBytes);
}

TEST_F(SimMachineTest, TransmissionErrorsAndGarbledAnswers) {
  iocards::Faults f;
  // Each failed send uses up one error, so the third gets through.
  f.transmissionErrors = 2;
  iocards::sim::SetFaults(f);
  EXPECT_EQ(IODVesk_RepSendTxt("Qu"), FALSE);
  EXPECT_EQ(IODVesk_RepSendTxt("Qu"), FALSE);
  EXPECT_EQ(IODVesk_RepSendTxt("Qu"), TRUE);
  // SetFaults replaces the whole set, and this copy still holds 2, which would bring the errors
  // back.
  f.transmissionErrors = 0;
  f.garbledAnswer = true;
  iocards::sim::SetFaults(f);
  // Ask also expects the call to succeed, so a garbled answer arrives as a wrong text, not as a
  // failure.
  EXPECT_NE(Ask("Tv"), "222");
  auto cmds = iocards::sim::Commands();
  ASSERT_GE(cmds.size(), 4u);
  // Refused commands are recorded too: entries 0 and 1 are the failed sends, entry 2 the accepted
  // one.
  EXPECT_FALSE(cmds[0].accepted);
  EXPECT_TRUE(cmds[2].accepted);
}

TEST_F(SimMachineTest, StatusWordAnswersAndReadinessCanBeSet) {
  iocards::sim::SetStatusWord(0x2300);
  char raw[20];
  // The filler shows that the third byte, the terminator, was really written.
  std::memset(raw, 0x55, sizeof raw);
  ASSERT_EQ(IODVesk_RepReceiveTxt("St", raw, sizeof raw), TRUE);
  // The low byte of 0x2300 is zero and comes first, so a plain C string compare would stop at
  // once; the length of 3 is given instead.
  EXPECT_EQ(std::string(raw, 3), std::string("\x00\x23\x00", 3));
  iocards::sim::SetAnswer("Tv", "9x");
  EXPECT_EQ(Ask("Tv"), "9x");
  iocards::Faults f;
  f.deviceNotReady = true;
  f.turnOffRefused = true;
  iocards::sim::SetFaults(f);
  EXPECT_EQ(IODTarn_TestDeviceReady(), FALSE);
  EXPECT_EQ(MBUTarn_IsTurnOffPossible(), FALSE);
  EXPECT_EQ(IODVesk_RepSendTxt("Ro"), TRUE);  // the Vesk repeat position has no argument
  // Brings back the default status word and answers and clears the faults.
  iocards::sim::Reset();
  EXPECT_EQ(Ask("St"), std::string("\x01\x08"));
  EXPECT_EQ(Ask("Tv"), "222");
  EXPECT_EQ(IODTarn_TestDeviceReady(), TRUE);
}

}  // namespace
