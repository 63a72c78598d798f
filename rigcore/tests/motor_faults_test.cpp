/*
 * Drives the RIGCORE motor calls against a simulated machine that is made to fail: stuck sensors,
 * a head that never comes to rest, a lost transmission, a user's stop, unusable step sizes and bad
 * arguments. Each test starts the driver, sets up its trouble and then compares what the driver
 * reports with what reached the machine. A pending error stays until it is cleared and ends later
 * waits and searches early, so the tests clear it where a call has to start without one. A move
 * that was not completed must leave the reported position alone.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "motor_fixture.h"

namespace {

using iocards::Sensor;
using motortest::MotorTest;
using Strings = std::vector<std::string>;

// Step moves, millimetre moves and home runs must all be refused with the error of the stuck
// sensor. The right switch is expected to report the same code as the right sensor.
TEST_F(MotorTest, StuckSensorStopsEveryMoveWithItsError) {
  struct Case {
    Sensor sensor;
    DWORD error;
  };
  const Case cases[] = {{Sensor::LeftSensor, ERR_LEFT_SENSOR},
                        {Sensor::LeftSwitch, ERR_LEFT_SWITCH},
                        {Sensor::RightSensor, ERR_RIGHT_SENSOR},
                        {Sensor::RightSwitch, ERR_RIGHT_SENSOR}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sensor));
    iocards::Faults f;
    f.stuckSensor = c.sensor;
    SetFaults(f);
    const int64_t head = iocards::sim::HeadPosition();
    const double position = RIGCORE_GetPosition();

    // Cleared before each attempt, so that the code read afterwards belongs to that call and not
    // to the one before.
    ORVERROR_ClearError();
    EXPECT_EQ(RIGCORE_CheckAllSensors(), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), c.error);

    ORVERROR_ClearError();
    iocards::sim::ClearRecords();
    EXPECT_EQ(RIGCORE_SmMove(400, 1, 0), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), c.error);
    // The refused move still sends a stop, but no step command.
    EXPECT_EQ(HeadCommands(), (Strings{"Hs"}));

    ORVERROR_ClearError();
    EXPECT_EQ(RIGCORE_GoDefinedDirection(0, 1.0, 0), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), c.error);

    ORVERROR_ClearError();
    EXPECT_EQ(RIGCORE_GoHome(), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), c.error);
    EXPECT_EQ(RIGCORE_SetZeroPointPossible(), FALSE);
    // The reported position must stay the same even if the failed home run has shifted the head.
    EXPECT_EQ(RIGCORE_GetPosition(), position);

    // Put the head back where this case started for the next one.
    iocards::sim::SetFaults({});
    if (iocards::sim::HeadPosition() != head) {
      ORVERROR_ClearError();
      // A positive difference means the head has to go right, direction 1. The fault is lifted
      // first because a stuck sensor would refuse this move too.
      int64_t back = head - iocards::sim::HeadPosition();
      ASSERT_EQ(RIGCORE_SmMoveUntilReady(static_cast<DWORD>(std::llabs(back)), back > 0 ? 1 : 0, TRUE), TRUE);
    }
  }
}

TEST_F(MotorTest, MoveThatNeverEndsGivesUpAfterItsBound) {
  Start();
  Home();
  iocards::Faults f;
  f.headNeverStands = true;
  SetFaults(f);
  const uint64_t start = winsys::NowMs();
  EXPECT_EQ(RIGCORE_SmMove(400, 1, 0), FALSE);
  // The bound is 600000 ms, ten minutes on the winsys clock.
  EXPECT_GE(winsys::NowMs() - start, 600000u);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_POSITION_NOT_REACHED);
  // On giving up, the driver stops the head. The 400 steps (1 mm) are not added to the position,
  // as the move was not completed.
  EXPECT_EQ(HeadCommands(), (Strings{"Fp000400", "Hs"}));
  EXPECT_EQ(RIGCORE_GetPosition(), 0.0);
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), FALSE);

  // Waiting without watching for a stop ends on the same bound.
  ORVERROR_ClearError();
  EXPECT_EQ(RIGCORE_WaitForMoveReady(1, FALSE), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_POSITION_NOT_REACHED);
}

TEST_F(MotorTest, StopWaitEndsOnItsBoundOrOnAPendingError) {
  Start();
  iocards::Faults f;
  f.headNeverStands = true;
  SetFaults(f);
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(RIGCORE_MotorStop(), FALSE);
  uint64_t waited = winsys::NowMs() - start;
  // A stop waits about 5 s for the head to come to rest, far less than the 600 s a move is given.
  EXPECT_GE(waited, 5000u);
  EXPECT_LT(waited, 6000u);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_POSITION_NOT_REACHED);

  // With an error already pending the wait ends at once, and that error is kept rather than
  // replaced by ERR_POSITION_NOT_REACHED.
  ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
  start = winsys::NowMs();
  EXPECT_EQ(RIGCORE_MotorStop(), FALSE);
  EXPECT_LT(winsys::NowMs() - start, 100u);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_USER_STOP);
}

TEST_F(MotorTest, UserStopDuringAMoveStopsTheHeadWhereItIs) {
  Start();
  Home();
  ASSERT_EQ(RIGCORE_GoDefinedDirection(1, 2.0, 0), TRUE);
  iocards::sim::ClearRecords();
  const int64_t from = iocards::sim::HeadPosition();
  // Installed after the home run and the 2 mm move, so their polling does not count towards the
  // 50.
  StopAtPoll(50);
  EXPECT_EQ(RIGCORE_SmMove(400000, 1, 0), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_USER_STOP);
  EXPECT_EQ(HeadCommands(), (Strings{"Fp400000", "Hs"}));
  EXPECT_FALSE(iocards::sim::HeadMoving());
  EXPECT_GT(iocards::sim::HeadPosition(), from);
  EXPECT_LT(iocards::sim::HeadPosition(), from + 400000);
  // The head now stands somewhere beyond 2 mm, but the driver keeps the last position it
  // completed. As the two no longer agree, the zero point is refused.
  EXPECT_DOUBLE_EQ(RIGCORE_GetPosition(), 2.0);
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), FALSE);
}

TEST_F(MotorTest, HomeRunThatEndsShortOfTheSensorFails) {
  Start();
  // A user's stop on the way home is kept, not cleared as the sensor hit.
  StopAtPoll(50);
  EXPECT_EQ(RIGCORE_GoHome(), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_USER_STOP);
  EXPECT_EQ(HeadCommands(), (Strings{"Hp", "Hs"}));
  EXPECT_GT(iocards::sim::HeadPosition(), iocards::sim::Geometry().leftSensorAt + 1);
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), FALSE);

  // A lost move command does not turn into a home run in mid-travel.
  winsys::SetMessagePump(nullptr);
  ORVERROR_ClearError();
  iocards::sim::ClearRecords();
  iocards::Faults f;
  f.transmissionErrors = 1;
  SetFaults(f);
  EXPECT_EQ(RIGCORE_GoHome(), FALSE);
  EXPECT_TRUE(ORVERROR_IsError());
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), FALSE);
  auto sent = HeadCommands();
  // Fp000000 is the move off the sensor that ends a successful home run. Sent here, it would mean
  // that the failure was taken for an arrival.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Fp000000"), 0);
}

TEST_F(MotorTest, SensorSearchStepsToTheSensorAndEnds) {
  Start();
  Home();
  ASSERT_EQ(RIGCORE_SmMoveUntilReady(40, 1, TRUE), TRUE);
  DWORD steps = 0;
  EXPECT_EQ(RIGCORE_GoToSensor(0, 0, &steps), TRUE);
  // A home run ends one step right of the sensor and 40 steps were added, so the search needs 41.
  EXPECT_EQ(steps, 41u);
  EXPECT_EQ(iocards::sim::HeadPosition(), iocards::sim::Geometry().leftSensorAt);

  // Far from any sensor the search gives up on its bound.
  ASSERT_EQ(RIGCORE_GoHome(), TRUE);
  // 100 mm is 40000 steps of 0.0025 mm, more than the search gets through within its time.
  ASSERT_EQ(RIGCORE_GoDefinedDirection(1, 100.0, 0), TRUE);
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(RIGCORE_GoToSensor(0, 0, &steps), FALSE);
  EXPECT_GE(winsys::NowMs() - start, 600000u);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_POSITION_NOT_REACHED);
  EXPECT_GT(steps, 0u);
  EXPECT_LT(steps, 40000u);

  // A pending error ends it before the first step.
  EXPECT_EQ(RIGCORE_GoToSensor(0, 0, &steps), FALSE);
  // The count is reset even when the search fails; it still held the steps of the previous search.
  EXPECT_EQ(steps, 0u);
}

TEST_F(MotorTest, SensorSearchInEmulationEndsAtOnce) {
  Start(TRUE);
  // Starts at 7, so the 0 expected below must have been written by the call.
  DWORD steps = 7;
  EXPECT_EQ(RIGCORE_GoToSensor(0, 0, &steps), TRUE);
  EXPECT_EQ(steps, 0u);
  auto trace = iocards::sim::CallTrace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "DCATarn_OneSMStep"), 0);
}

// The pair holds the step sizes in mm for normal speed and for high speed, in that order.
class MotorSetupTest : public MotorTest, public testing::WithParamInterface<std::pair<double, double>> {};

// Whatever the setup holds as step sizes, a 1 mm move either moves about
// 1 mm or is refused with an error; it never runs off.
TEST_P(MotorSetupTest, StepSizesFromTheSetupNeverTurnIntoRunawayMoves) {
  HDWSETUP_SetSetupValue(SETUP_SPINDLE_ASCENT_1, GetParam().first);
  HDWSETUP_SetSetupValue(SETUP_SPINDLE_ASCENT_2, GetParam().second);
  Start();
  Home();  // moves until and off a sensor need no step size
  for (BOOL high : {FALSE, TRUE}) {
    SCOPED_TRACE(high);
    ORVERROR_ClearError();
    iocards::sim::ClearRecords();
    const double before = MachineMm();
    RIGCORE_SetSMSpeedHigh(high);
    if (RIGCORE_GoDefinedDirection(1, 1.0, 0)) {
      // One high-speed step is the tolerance. MachineMm uses the fixture's own step size, so a
      // wrong setup value cannot hide itself here.
      EXPECT_NEAR(MachineMm() - before, 1.0, motortest::kHighAscent);
    } else {
      EXPECT_EQ(ORVERROR_GetLastError(), ERR_POSITION_NOT_REACHED);
      // The refusal comes before anything is sent, which is why the home run stays valid.
      EXPECT_TRUE(HeadCommands().empty());
      EXPECT_EQ(RIGCORE_SetZeroPointPossible(), TRUE);
    }
    EXPECT_NEAR(RIGCORE_GetPosition(), MachineMm(), 1e-9);
  }
}

// One value of each pair is usable, the other is negative, not a number or tiny. At 1e-12 mm a
// step, 1 mm would take 1e12 steps, more than a DWORD holds.
INSTANTIATE_TEST_SUITE_P(Ascents, MotorSetupTest,
                         testing::Values(std::pair{-0.0025, 0.0125}, std::pair{0.0025, -0.0125},
                                         std::pair{std::numeric_limits<double>::quiet_NaN(), 0.0125},
                                         std::pair{1e-12, 0.0125}, std::pair{0.0025, 1e-12}));

TEST_F(MotorTest, DistancesAndDirectionsOutsideTheAxisAreRefused) {
  Start();
  Home();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN fails every ordered comparison, so a plain test for mm < 0 would let it through. 1e12 mm
  // would be 4e14 steps at 0.0025 mm each.
  for (double mm : {-1.0, std::nan(""), inf, 1e12}) {
    SCOPED_TRACE(mm);
    EXPECT_EQ(RIGCORE_GoDefinedDirection(1, mm, 0), FALSE);
  }
  // Directions are 0 for left and 1 for right; 2 must not pass as just another non-zero value.
  EXPECT_EQ(RIGCORE_GoDefinedDirection(2, 1.0, 0), FALSE);
  EXPECT_EQ(RIGCORE_SmMove(400, 2, 0), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_INTERNAL);
  EXPECT_TRUE(HeadCommands().empty());
  EXPECT_EQ(RIGCORE_GetPosition(), 0.0);
  // Nothing was moved, so the home run still holds.
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), TRUE);
}

}  // namespace
