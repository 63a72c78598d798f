#include <algorithm>
#include <functional>

#include "motor_fixture.h"

namespace {

using motortest::MotorTest;
using Strings = std::vector<std::string>;

// A command that is lost fails its operation and leaves an error behind, so
// that whoever shows the pending error shows something. The channel is dead
// for each case, so readings on the way (the fixing roller, say) fail too.
TEST_F(MotorTest, EveryLostCommandLeavesItsError) {
  struct Case {
    const char* send;
    std::function<BOOL()> action;
    DWORD error;
  };
  char answer[20];
  const Case cases[] = {
      {"head move", [] { return RIGCORE_SmMove(400, 1, 0); }, ERR_DEVICE_NOT_READY},
      {"home run", RIGCORE_GoHome, ERR_DEVICE_NOT_READY},
      {"head stop", [] { return RIGCORE_MotorStop(); }, ERR_DEVICE_NOT_READY},
      {"shutter", [] { return RIGCORE_SetShutterOpen(TRUE); }, ERR_DEVICE_NOT_READY},
      {"motor off", RIGCORE_MotorOff, ERR_DEVICE_NOT_READY},
      {"drum on", [] { return RIGCORE_OnlyDrumOn(300); }, ERR_DEVICE_NOT_READY},
      {"drum off", RIGCORE_OnlyDrumOff, ERR_DEVICE_NOT_READY},
      {"laser power", [] { return RIGCORE_SetLaserPowerOn(TRUE); }, ERR_DEVICE_NOT_READY},
      {"suction", [] { return RIGCORE_SetAbsaugOn(TRUE); }, ERR_DEVICE_NOT_READY},
      {"acknowledge", RIGCORE_SetQuit, ERR_DEVICE_NOT_READY},
      {"pressure", [] { return RIGCORE_SetFixrolScreenPressureOn(TRUE); }, ERR_DEVICE_NOT_READY},
      {"fixing roller pressure", [] { return RIGCORE_SetFixrolPressureOn(TRUE); }, ERR_DEVICE_NOT_READY},
      {"caller's command", [] { return RIGCORE_SendKommando("Pl"); }, ERR_DEVICE_NOT_READY},
      {"caller's question", [&] { return RIGCORE_SendKommandoWithAnswer("Gs", answer); }, ERR_DEVICE_NOT_READY},
      {"lens move", [] { return RIGCORE_CPH_WEM_MoveHeadMM(1.0, 0); }, ERR_POSITION_NOT_REACHED},
  };
  Start();
  Home();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.send);
    ORVERROR_ClearError();
    iocards::Faults f;
    f.transmissionErrors = -1;
    SetFaults(f);
    EXPECT_EQ(c.action(), FALSE);
    EXPECT_TRUE(ORVERROR_IsError());
    EXPECT_EQ(ORVERROR_GetLastError(), c.error);
    SetFaults({});
  }
  // An error already pending stays the one shown.
  ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
  iocards::Faults f;
  f.transmissionErrors = 1;
  SetFaults(f);
  EXPECT_EQ(RIGCORE_SetLaserPowerOn(TRUE), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_USER_STOP);
}

TEST_F(MotorTest, HomeRunWithADeadStandSignalFailsAndIsNotHomed) {
  Start();
  Home();
  ASSERT_EQ(RIGCORE_SmMove(4000, 1, 0), TRUE);
  iocards::sim::ClearRecords();
  iocards::Faults f;
  f.headNeverStands = true;
  SetFaults(f);
  EXPECT_EQ(RIGCORE_GoHome(), FALSE);
  // The stop at the sensor did not end; that is the failure shown, not the sensor.
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_POSITION_NOT_REACHED);
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), FALSE);
  EXPECT_EQ(HeadCommands(), (Strings{"Hp", "Hs"}));  // no move off the sensor
  EXPECT_NE(orvtest::ReadFile(ORVERROR_GetLogFilePath()).find("Head does not stop"), std::string::npos);
}

TEST_F(MotorTest, MovesBeyondTheLongestTravelAreRefusedBeforeAnythingIsSent) {
  Start();
  Home();
  struct Case {
    double screenMM;  // setup maximum screen length, 0: none (the class default)
    BOOL high;
    DWORD steps;
    bool accepted;
  };
  const Case cases[] = {
      {1000.0, FALSE, 400000, true},    // exactly 1000 mm
      {1000.0, FALSE, 400001, false},
      {1000.0, TRUE, 400005, false},    // the travel counts, not the steps sent
      {0.0, FALSE, 2000000, false},     // 5000 mm against the default 3000 mm
      {0.0, FALSE, 0xFFFFFFFEu, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    HDWSETUP_SetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM, c.screenMM);
    ORVERROR_ClearError();
    ASSERT_EQ(RIGCORE_GoHome(), TRUE);
    iocards::sim::ClearRecords();
    RIGCORE_SetSMSpeedHigh(c.high);
    EXPECT_EQ(RIGCORE_SmMove(c.steps, 1, 0), c.accepted ? TRUE : FALSE);
    if (c.accepted) continue;
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_VALUE_OUT_OF_RANGE);
    EXPECT_TRUE(HeadCommands().empty());
    EXPECT_EQ(RIGCORE_GetPosition(), 0.0);
    EXPECT_EQ(RIGCORE_SetZeroPointPossible(), TRUE);  // nothing moved
  }
  // A move until the sensor is no count and still runs.
  ORVERROR_ClearError();
  HDWSETUP_SetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM, 1000.0);
  EXPECT_EQ(RIGCORE_GoFront(), TRUE);
  EXPECT_EQ(RIGCORE_GoDefinedDirection(0, 1000.5, 0), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_VALUE_OUT_OF_RANGE);
}

}  // namespace
