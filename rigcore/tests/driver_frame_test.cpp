/*
 * Drives the rigcore entry points from outside: the tests pick a machine type, load the hardware
 * setup, home the head and start the drum, then compare return values, the last error, the log and
 * what reached the simulated machine. The device lives inside rigcore between calls, so
 * RIGCORE_InitMaschinenType comes before RIGCORE_InitHardware, and both come before a head move or
 * drum start. Tests that turn the drum or move the head switch emulation off with FALSE.
 */
#include <gtest/gtest.h>

#include <string>

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "orv/machine_records.h"
#include "rigcore/rigcore.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

// Builds a type record that differs between calls in nType alone; the braces zero the members not
// set here.
SMASCHINENTYPE Type(int type) {
  SMASCHINENTYPE t{};
  t.wClass = 2;
  t.nGruppe = 6;
  t.nType = type;
  return t;
}

class DriverTest : public orvtest::HomeTest {
 protected:
  DriverTest() {
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 20);
  }
  // The device would outlive the fixture, and the next test would then start with one. The
  // ERR_NO_DEVICE check and ClearWithoutDeviceSendsNothing rely on there being none.
  ~DriverTest() override { RIGCORE_ClearMaschinenType(); }
};

TEST_F(DriverTest, OnlyTheFlexoTypeCreatesADevice) {
  for (int type : {0, 38}) {
    // Without this the second pass could meet the error left by the first and pass on it.
    ORVERROR_ClearError();
    EXPECT_EQ(RIGCORE_InitMaschinenType(Type(type), TRUE), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_WRONG_MACHINE_TYPE);
    SMASCHINENTYPE got{};
    EXPECT_EQ(RIGCORE_GetMaschinenType(&got), FALSE);
  }
  ASSERT_EQ(RIGCORE_InitMaschinenType(Type(37), TRUE), TRUE);
  SMASCHINENTYPE got{};
  ASSERT_EQ(RIGCORE_GetMaschinenType(&got), TRUE);
  EXPECT_EQ(got.nType, 37);
  EXPECT_TRUE(iocards::sim::CardsCreated());
}

TEST_F(DriverTest, DeviceIsBuiltAndTakenDownThroughTheWholeChain) {
  ASSERT_EQ(RIGCORE_InitMaschinenType(Type(37), TRUE), TRUE);
  // A second start replaces the first objects instead of leaking them.
  ASSERT_EQ(RIGCORE_InitMaschinenType(Type(37), TRUE), TRUE);
  RIGCORE_ClearMaschinenType();
  std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
  const char* order[] = {"Konstruktor CDevice",   "Konstruktor CHwTarn",      "Konstruktor CHwTuTarn",
                         "Konstruktor CHwVesk",   "Konstruktor CHwTuVesk",    "Konstruktor CHwVajVesk",
                         "Konstruktor CHwMultibeam", "Konstruktor CHwFlexoQOR", "Destruktor CHwFlexoQOR",
                         "Destruktor CHwMultibeam", "Destruktor CHwVajVesk",  "Destruktor CHwTuVesk",
                         "Destruktor CHwVesk",    "Destruktor CHwTuTarn",     "Destruktor CHwTarn",
                         "Destruktor CDevice"};
  // Each search starts at the last hit, so the lines have to appear in this order, though others
  // may stand between them. Starting on the hit itself is enough, since neighbouring texts differ.
  size_t at = 0;
  for (const char* line : order) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line;
    at = found;
  }
  // Two devices were made and two taken down.
  size_t made = 0;
  for (size_t p = log.find("Konstruktor CHwFlexoQOR"); p != std::string::npos;
       p = log.find("Konstruktor CHwFlexoQOR", p + 1))
    ++made;
  EXPECT_EQ(made, 2u);
}

TEST_F(DriverTest, HardwareNeedsADeviceAndLoadsTheFlexoAscents) {
  EXPECT_EQ(RIGCORE_InitHardware(6), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_NO_DEVICE);
  ORVERROR_ClearError();
  ASSERT_EQ(RIGCORE_InitMaschinenType(Type(37), TRUE), TRUE);
  ASSERT_EQ(RIGCORE_InitHardware(6), TRUE);
  EXPECT_DOUBLE_EQ(RIGCORE_GetSpindleAscent(), 0.0025);
  EXPECT_DOUBLE_EQ(RIGCORE_GetSpindleAscentOnHead(), 0.005);
  EXPECT_DOUBLE_EQ(HDWSETUP_GetSetupValue(SETUP_SPINDLE_ASCENT_2), 0.0125);
  // The factor at high speed equals the second ascent over the first, 0.0125 / 0.0025 = 5.
  RIGCORE_SetSMSpeedHigh(TRUE);
  EXPECT_DOUBLE_EQ(RIGCORE_GetSMSpeedFaktor(), 5.0);
}

TEST_F(DriverTest, ClearWithoutDeviceSendsNothing) {
  EXPECT_EQ(RIGCORE_ClearMaschinenType(), TRUE);
  EXPECT_TRUE(iocards::sim::Commands().empty());
}

TEST_F(DriverTest, StubsAnswerTheirFixedValues) {
  EXPECT_EQ(RIGCORE_INFOCover(5), 0u);
  EXPECT_EQ(RIGCORE_TOOLShutter(1), 0u);
  EXPECT_EQ(RIGCORE_MoveToRepeatPosition(1), 0u);
  EXPECT_EQ(RIGCORE_IsTriggerPossible(), TRUE);
  EXPECT_EQ(RIGCORE_TOOLCalibrateLaser(1, 2, 3, 4, 5, 6, 7, 8), TRUE);
  EXPECT_EQ(RIGCORE_SmMove(0, 1, 0), TRUE);  // nothing to move, no motor needed
  EXPECT_TRUE(iocards::sim::CallTrace().empty());
}

TEST_F(DriverTest, KommandoTableRows) {
  // RIGCORE_InitKommando gets no array length, so the array must have room for the full 91 rows it
  // reports.
  SKOMMANDO rows[91];
  ASSERT_EQ(RIGCORE_InitKommando(rows), 91);
  EXPECT_STREQ(rows[0].szKommando, "2SVe");
  EXPECT_STREQ(rows[70].szDescription, "scanner init ");
  EXPECT_STREQ(rows[89].szDescription, "");
  EXPECT_STREQ(rows[90].szKommando, "Yi1");
  char xc[4] = "Xc1";
  EXPECT_EQ(RIGCORE_GetReceiveNecessary(xc), FALSE);
}

TEST_F(DriverTest, GoHomeOnTheSimulatedHeadWithoutEmulation) {
  ASSERT_EQ(RIGCORE_InitMaschinenType(Type(37), FALSE), TRUE);
  ASSERT_EQ(RIGCORE_InitHardware(6), TRUE);
  // Refused until a home run has been done. The IsError check further down shows that this refusal
  // leaves no error pending.
  EXPECT_EQ(RIGCORE_SetZeroPoint(), FALSE);
  ASSERT_EQ(RIGCORE_GoHome(), TRUE);
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), TRUE);
  EXPECT_EQ(RIGCORE_GetPosition(), 0.0);
  EXPECT_FALSE(ORVERROR_IsError());
  // Stands just off the home sensor.
  EXPECT_EQ(iocards::sim::HeadPosition(), iocards::sim::Geometry().leftSensorAt + 1);
  // Homing set the position to 0, so 400 steps at 0.0025 each read as 1.0.
  ASSERT_EQ(RIGCORE_SmMoveUntilReady(400, 1, TRUE), TRUE);
  EXPECT_DOUBLE_EQ(RIGCORE_GetPosition(), 400 * 0.0025);
}

TEST_F(DriverTest, StartingUpWaitsForTheSimulatedDrumOnVirtualTime) {
  ASSERT_EQ(RIGCORE_InitMaschinenType(Type(37), FALSE), TRUE);
  ASSERT_EQ(RIGCORE_InitHardware(6), TRUE);
  uint64_t start = winsys::NowMs();
  // 3 m/s on 600 mm: 300 rpm; the ramp needs a second, the PLL half of one more.
  ASSERT_EQ(RIGCORE_StartingUp(3.0, 0.0, 600.0), TRUE);
  EXPECT_GE(winsys::NowMs() - start, 1000u);
  EXPECT_TRUE(iocards::sim::PllLocked());
  WORD rpm = 0;
  ASSERT_EQ(RIGCORE_GetDrumSpeed(&rpm), TRUE);
  EXPECT_NEAR(rpm, 300, 50);
}

TEST_F(DriverTest, DrumThatDoesNotLockFailsTheStartUp) {
  ASSERT_EQ(RIGCORE_InitMaschinenType(Type(37), FALSE), TRUE);
  ASSERT_EQ(RIGCORE_InitHardware(6), TRUE);
  // The fault goes in after both Init calls, so that it is the drum start that has to report it.
  iocards::Faults f;
  f.pllNoLock = true;
  iocards::sim::SetFaults(f);
  EXPECT_EQ(RIGCORE_StartingUp(3.0, 0.0, 600.0), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_PLL_NOT_LOCKED);
}

}  // namespace
