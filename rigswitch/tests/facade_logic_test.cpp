/*
 * Checks what the exported ORVDEVIC_ functions answer without a machine, and how they bound speeds
 * and step counts with an emulated one. The first two tests clear the machine type and then
 * compare return values and the last error. SpeedTest instead configures a device name and speed
 * limits and opens the engraver in emulation, so its tests start with a known machine. Machine
 * type, last error and the simulator's records outlive a single call, so a test clears what it is
 * about to measure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigcore/rigcore.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "test_home.h"

namespace {

using FacadeLogicTest = orvtest::HomeTest;

// Runs one table of calls through the same two checks, so a new export that needs the device is
// covered by adding a row. A row must be a call that returns FALSE without a machine; exports with
// another answer belong in the next test.
TEST_F(FacadeLogicTest, ExportsThatNeedTheDeviceFailCleanlyWithoutOne) {
  iocards::sim::Reset();
  // Recording has to be on before the calls, or the empty trace at the end would prove nothing.
  iocards::sim::SetRecording(1 << 20);
  ORVDEVIC_ClearMaschinenType();
  SBLOCKDATA b = NewBlockData();
  uint32_t turns = 0;
  WORD w = 0, w2 = 0;
  DWORD dw = 0;
  int32_t steps = 0;
  char answer[20] = {};
  // Rows that need an output variable or the block capture the locals above by reference, so those
  // locals must outlive the loop. The others pass plain constants.
  const std::pair<const char*, std::function<BOOL()>> cases[] = {
      {"InitHardware", [] { return ORVDEVIC_InitHardware(); }},
      {"StartingUp", [] { return ORVDEVIC_StartingUp(2.0, 0.0, 600.0); }},
      {"OnlyDrumOn", [] { return ORVDEVIC_OnlyDrumOn(100); }},
      {"OnlyDrumOff", [] { return ORVDEVIC_OnlyDrumOff(); }},
      {"MotorOff", [] { return ORVDEVIC_MotorOff(); }},
      {"GetDrumSpeed", [&] { return ORVDEVIC_GetDrumSpeed(&w); }},
      {"SmMove", [] { return ORVDEVIC_SmMove(10, 1, 0); }},
      {"SmMoveUntilReady", [] { return ORVDEVIC_SmMoveUntilReady(10, 1, 0); }},
      {"WaitForMoveReady", [] { return ORVDEVIC_WaitForMoveReady(1, TRUE); }},
      {"GoHome", [] { return ORVDEVIC_GoHome(); }},
      {"GoFront", [] { return ORVDEVIC_GoFront(); }},
      {"GoToSensor", [&] { return ORVDEVIC_GoToSensor(0, 0, &dw); }},
      {"GoDefinedDirection", [] { return ORVDEVIC_GoDefinedDirection(1, 1.0, 0); }},
      {"IsHeadMoving", [] { return ORVDEVIC_IsHeadMoving(); }},
      {"CheckAllSensors", [] { return ORVDEVIC_CheckAllSensors(); }},
      {"SetZeroPoint", [] { return ORVDEVIC_SetZeroPoint(); }},
      {"SetSMDirection", [] { return ORVDEVIC_SetSMDirection(1); }},
      {"SetSMSpeedHigh", [] { return ORVDEVIC_SetSMSpeedHigh(TRUE); }},
      {"GetDeviceReady", [] { return ORVDEVIC_GetDeviceReady(); }},
      {"GetAbsaugValue", [&] { return ORVDEVIC_GetAbsaugValue(&w, &w2); }},
      {"IsFixrol", [] { return ORVDEVIC_IsFixrol(); }},
      {"SetShutterOpen", [] { return ORVDEVIC_SetShutterOpen(TRUE); }},
      {"SetLaserPowerOn", [] { return ORVDEVIC_SetLaserPowerOn(TRUE); }},
      {"SetRapportPos", [] { return ORVDEVIC_SetRapportPos(TRUE); }},
      {"DcaHitzeTest", [] { return ORVDEVIC_DcaHitzeTest(); }},
      {"IsAOMVoltageValid", [] { return ORVDEVIC_IsAOMVoltageValid(); }},
      {"SendKommando", [] { return ORVDEVIC_SendKommando("Qu"); }},
      {"SendKommandoWithAnswer", [&] { return ORVDEVIC_SendKommandoWithAnswer("St", answer); }},
      {"GravurVorbereiten", [] { return ORVDEVIC_GravurVorbereiten(1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1); }},
      {"WriteBlock", [&] { return ORVDEVIC_WriteBlock(b, &turns); }},
      {"TriggerBlock", [&] { return ORVDEVIC_TriggerBlock(b); }},
      {"BlockSwabNecessary", [] { return ORVDEVIC_BlockSwabNecessary(); }},
      {"EPU_WriteToBankPossible", [] { return ORVDEVIC_EPU_WriteToBankPossible(); }},
      {"IsTurnOffPossible", [] { return ORVDEVIC_IsTurnOffPossible(); }},
      {"WaitForTurnOffPossible", [] { return ORVDEVIC_WaitForTurnOffPossible(); }},
      {"SetEngrFokus", [] { return ORVDEVIC_SetEngrFokus(100.0, 0, 0, 0); }},
      {"SetCalibParam", [] { return ORVDEVIC_CPH_WEM_SetCalibParamNotForGUI(100, 120, 1000); }},
      {"CalibrateHead", [&] { return ORVDEVIC_CPH_WEM_CalibrateHead(0, 0, &steps); }},
      {"MoveHeadMM", [] { return ORVDEVIC_CPH_WEM_MoveHeadMM(2.0, 0); }},
      {"EncoderPulses", [&] { return ORVDEVIC_GetEncoderPulsesMode(1, &dw); }},
      {"FLCPulsesMode", [&] { return ORVDEVIC_GetFLCPulsesMode(1, &dw); }},
      {"SetFLCPulses", [] { return ORVDEVIC_SetFLCPulses(10); }},
      {"TOOLSetDrumSpeed", [] { return ORVDEVIC_TOOLSetDrumSpeed(100); }},
      {"TOOLXAxisMoveToReference", [] { return ORVDEVIC_TOOLXAxisMoveToReference(TRUE, 0); }},
  };
  for (const auto& [name, call] : cases) {
    // Cleared before each row, since the code left by the previous row would otherwise satisfy the
    // check for this one.
    ORVERROR_ClearError();
    // EXPECT rather than ASSERT lets the remaining rows run after a failure; the streamed name
    // tells which row it was.
    EXPECT_EQ(call(), FALSE) << name;
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_NO_DEVICE) << name;
  }
  // Not a command, and no card call either (block writes and drive voltages are no commands).
  EXPECT_TRUE(iocards::sim::CallTrace().empty());
}

TEST_F(FacadeLogicTest, ExportsWithAnAnswerWithoutDeviceGiveIt) {
  ORVDEVIC_ClearMaschinenType();
  EXPECT_EQ(ORVDEVIC_SetStatusLamp(1, 1), TRUE);
  EXPECT_EQ(ORVDEVIC_CheckSystemStatus(0, 0), TRUE);
  EXPECT_EQ(ORVDEVIC_MotorStop(), TRUE);
  EXPECT_EQ(ORVDEVIC_SetQuit(), TRUE);
  EXPECT_EQ(ORVDEVIC_GetPossibleSpeedRPM(1234), 1234);
  EXPECT_EQ(ORVDEVIC_GetPosition(), 0.0);
  EXPECT_EQ(ORVDEVIC_GetMinStartValue(1.0, 2.0), 0.0);
  EXPECT_EQ(ORVDEVIC_SetZeroPointPossible(), FALSE);
  EXPECT_EQ(ORVDEVIC_GetVajFokusRowsStepDistance(), 50);
  EXPECT_EQ(ORVDEVIC_IsScreenMounted(), TRUE);
  // The error is not cleared between the calls above, so this shows that the missing device was
  // noted, not which call noted it.
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_NO_DEVICE);
  // With no callback registered the answer is 0, as after SetHDWCallback(nullptr) in the callback
  // test.
  EXPECT_EQ(ORVDEVIC_MsgToGUI(5, 7, 0), 0);
  char text[8];
  EXPECT_EQ(ORVDEVIC_GetDisplayString(2, text, sizeof text), TRUE);
  EXPECT_STREQ(text, "123");
  EXPECT_EQ(ORVDEVIC_InitKommando(nullptr), 91);
  char code[5] = "xx";
  // 91, the number InitKommando just answered, gives null as an index, while 73 gives a command
  // text.
  EXPECT_EQ(ORVDEVIC_GetKommando(code, 91), nullptr);
  EXPECT_STREQ(ORVDEVIC_GetKommando(code, 73), "St");
  // Pads on the left up to the length asked for, and cuts a longer text to its first characters: 6
  // turns "123" into "000123", 2 turns it into "12".
  EXPECT_STREQ(ORVDEVIC_pMakeConstlenString(6, '0', "123"), "000123");
  EXPECT_STREQ(ORVDEVIC_pMakeConstlenString(2, '0', "123"), "12");
  // A writable array, because the call removes the leading '@' in place. The second call therefore
  // sees plain "Sa" and answers FALSE.
  char cmd[8] = "@Sa";
  EXPECT_EQ(ORVDEVIC_GetReceiveNecessary(cmd), TRUE);
  EXPECT_STREQ(cmd, "Sa");
  EXPECT_EQ(ORVDEVIC_GetReceiveNecessary(cmd), FALSE);
  // "Gs12" needs a reply without carrying the '@' mark.
  char gs[8] = "Gs12";
  EXPECT_EQ(ORVDEVIC_GetReceiveNecessary(gs), TRUE);
  SCARDINFO info = ORVDEVIC_GetCardInfo();
  EXPECT_EQ(info.dwMemoryBytes, 16777216u);
}

// Folds all three arguments into one number so that a single comparison covers them: code 2, value
// 30 and context 4 give 2 * 1000 + 30 + 4 = 2034.
int Recorded(WORD code, double value, DWORD_PTR context) {
  return static_cast<int>(code * 1000 + value) + static_cast<int>(context);
}

TEST_F(FacadeLogicTest, CallbackIsKeptAndCalled) {
  EXPECT_EQ(ORVDEVIC_SetHDWCallback(&Recorded), &Recorded);
  EXPECT_EQ(ORVDEVIC_GetHDWCallback(), &Recorded);
  EXPECT_EQ(ORVDEVIC_MsgToGUI(2, 30, 4), 2034);
  // Also takes the callback away again, so that it does not stay registered after this test.
  ORVDEVIC_SetHDWCallback(nullptr);
  EXPECT_EQ(ORVDEVIC_MsgToGUI(2, 30, 4), 0);
}

class SpeedTest : public orvtest::HomeTest {
 protected:
  // The device name must be set before InitEngraver, which identifies the machine by it while the
  // driver has no record. EXPECT is used because gtest's ASSERT macros return from the function
  // and cannot be used in a constructor.
  SpeedTest() {
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 20);
    rigsetup::SetDevice("QUN7702");
    HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MAX, 1000.0);
    HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MIN, 10.0);
    HDWSETUP_SetSetupValue(SETUP_FIXROL_RPM_MAX, 800.0);
    EXPECT_EQ(ORVDEVIC_InitEngraver(TRUE), TRUE);
  }
  // Without this the driver's record would stay and take precedence over the device name a later
  // test configures.
  ~SpeedTest() override { ORVDEVIC_ClearMaschinenType(); }
};

TEST_F(SpeedTest, PossibleSpeedIsUnchangedInsideTheLimits) {
  // 2 m/s on 600 mm: 200 rpm, inside every limit: the argument bit for bit.
  double speed = 2.0000000001;
  // Converting to a whole 200 rpm and back would give 2.0 and lose the last digits; comparing the
  // bytes shows that no such round trip took place.
  double got = ORVDEVIC_GetPossibleSpeedMS(speed, 600.0);
  EXPECT_EQ(std::memcmp(&got, &speed, sizeof got), 0);
}

// The expected values are rpm * mm / 60000: the 800 rpm limit gives 8 m/s. At the low end 0.05 m/s
// would be 5 rpm, which is raised to 10 rpm, or 0.1 m/s.
TEST_F(SpeedTest, PossibleSpeedIsLimitedAndConvertedBack) {
  // 10 m/s on 600 mm: 1000 rpm; the fixing roller (mounted in emulation) allows 800.
  EXPECT_DOUBLE_EQ(ORVDEVIC_GetPossibleSpeedMS(10.0, 600.0), 800.0 * 600.0 / 60000.0);
  // Far beyond 16 bits saturates rather than wrapping to a slow speed.
  EXPECT_DOUBLE_EQ(ORVDEVIC_GetPossibleSpeedMS(1e9, 600.0), 800.0 * 600.0 / 60000.0);
  // Very slow: raised to the lowest speed.
  EXPECT_DOUBLE_EQ(ORVDEVIC_GetPossibleSpeedMS(0.05, 600.0), 10.0 * 600.0 / 60000.0);
}

TEST_F(SpeedTest, PossibleSpeedRefusesNoCircumferenceWithAnError) {
  // NaN is in the list because each ordered comparison with it is false, so a plain test for "zero
  // or less" would let it through.
  for (double circumference : {0.0, -5.0, std::nan("")}) {
    SCOPED_TRACE(circumference);
    ORVERROR_ClearError();
    EXPECT_EQ(ORVDEVIC_GetPossibleSpeedMS(2.0, circumference), 0.0);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_VALUE_OUT_OF_RANGE);
  }
}

TEST_F(SpeedTest, HugeStepCountIsRefusedWithNothingSent) {
  ASSERT_EQ(ORVDEVIC_InitHardware(), TRUE);
  ASSERT_EQ(ORVDEVIC_GoHome(), TRUE);
  ORVERROR_ClearError();
  // InitHardware and GoHome have sent commands of their own; they are dropped here so that the
  // list shows only what SmMove sends.
  iocards::sim::ClearRecords();
  // 0xFFFFFFF0 is 4294967280, which as a signed 32-bit number would read as -16.
  EXPECT_EQ(ORVDEVIC_SmMove(0xFFFFFFF0u, 1, 1), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_VALUE_OUT_OF_RANGE);
  EXPECT_TRUE(iocards::sim::Commands().empty());
  // GoHome left the position at zero, and a refused move must not be added to it.
  EXPECT_EQ(ORVDEVIC_GetPosition(), 0.0);
}

TEST_F(SpeedTest, StartingUpRunsTheDrumToSpeedInEmulation) {
  ASSERT_EQ(ORVDEVIC_InitHardware(), TRUE);
  // 2 m/s on 600 mm: 200 rpm.
  ASSERT_EQ(ORVDEVIC_StartingUp(2.0, 0.0, 600.0), TRUE);
  // 2 m/s is 120000 mm per minute, and divided by 600 mm that makes 200 turns, below the fixture's
  // 800 rpm limit.
  EXPECT_DOUBLE_EQ(iocards::sim::DrumTargetRpm(), 200.0);
  EXPECT_EQ(ORVDEVIC_MotorOff(), TRUE);
  EXPECT_DOUBLE_EQ(iocards::sim::DriveVoltage(), 0.0);
}

}  // namespace
