/*
 * Checks that completed moves leave the driver's position and the simulated head in agreement, for
 * step moves, millimetre moves and runs to a sensor, at both speeds and partly in emulation. The
 * tests start the driver, usually run home to get a defined zero, move, and then compare the
 * commands sent, the head position and the reported position. Two rules run through them: high
 * speed holds for one move and has to be requested again, and the part of a millimetre move too
 * small for a step is carried into the next millimetre move. The zero point may be set only while
 * the position is known.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "motor_fixture.h"

namespace {

using motortest::kAscent;
using motortest::kHighAscent;
using motortest::kUntilSensor;
using motortest::MotorTest;
using Strings = std::vector<std::string>;

TEST_F(MotorTest, HomeRunStopsAtTheSensorAndLeavesItAtHighSpeed) {
  Start();
  const double stored = HDWSETUP_GetSetupValue(SETUP_START_POSITION_MM);
  // Before a home run the position has no reference, so the zero point is refused and the stored
  // value stays untouched.
  EXPECT_EQ(RIGCORE_SetZeroPoint(), FALSE);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_START_POSITION_MM), stored);
  ASSERT_EQ(RIGCORE_GoHome(), TRUE);
  EXPECT_FALSE(ORVERROR_IsError());  // the expected sensor hit leaves no error
  // The run goes left until the sensor, stops, then moves off to the right with Fp000000. Away
  // from a sensor the same command moves nothing, as the last case of
  // StepMovesAtBothSpeedsFollowTheHead shows.
  EXPECT_EQ(HeadCommands(), (Strings{"Hp", "Hs", "Fp000000"}));
  // Position 0.0 is one normal step right of the sensor, not the sensor itself.
  EXPECT_EQ(iocards::sim::HeadPosition(), iocards::sim::Geometry().leftSensorAt + 1);
  EXPECT_EQ(RIGCORE_GetPosition(), 0.0);
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), TRUE);
  // Both moves at high speed; the finished move drops it again.
  auto trace = iocards::sim::CallTrace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "DCATarn_SetSMSpeed 1"), 2);
  EXPECT_EQ(RIGCORE_GetSMSpeedFaktor(), 1.0);

  ASSERT_EQ(RIGCORE_GoDefinedDirection(1, 12.5, 0), TRUE);
  ASSERT_EQ(RIGCORE_SetZeroPoint(), TRUE);
  EXPECT_DOUBLE_EQ(HDWSETUP_GetSetupValue(SETUP_START_POSITION_MM), 12.5);
}

TEST_F(MotorTest, HomeRunFromTheSensorSendsOnlyTheStopAndTheMoveOff) {
  Start();
  Home();
  // Ten steps left run onto the home sensor: the move fails there.
  EXPECT_EQ(RIGCORE_SmMoveUntilReady(10, 0, TRUE), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_LEFT_SENSOR);
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), FALSE);
  ORVERROR_ClearError();
  iocards::sim::ClearRecords();
  // A move until the sensor already reached is not made.
  EXPECT_EQ(RIGCORE_SmMove(kUntilSensor, 0, 0), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_LEFT_SENSOR);
  EXPECT_EQ(HeadCommands(), (Strings{"Hs"}));
  ORVERROR_ClearError();
  iocards::sim::ClearRecords();
  ASSERT_EQ(RIGCORE_GoHome(), TRUE);
  // Already on the sensor, the run leaves out the travel command Hp and begins with the stop.
  EXPECT_EQ(HeadCommands(), (Strings{"Hs", "Fp000000"}));
  EXPECT_EQ(iocards::sim::HeadPosition(), iocards::sim::Geometry().leftSensorAt + 1);
}

TEST_F(MotorTest, FrontRunStopsAtTheFrontSensorWithoutClaimingAPosition) {
  Start();
  Home();
  ASSERT_EQ(RIGCORE_GoDefinedDirection(1, 5.0, 0), TRUE);
  iocards::sim::ClearRecords();
  ASSERT_EQ(RIGCORE_GoFront(), TRUE);
  EXPECT_FALSE(ORVERROR_IsError());
  // The bare Hp is the same as in a home run; the move off differs, Hp000000 going left, away from
  // the front sensor.
  EXPECT_EQ(HeadCommands(), (Strings{"Hp", "Hs", "Hp000000"}));
  EXPECT_EQ(iocards::sim::HeadPosition(), iocards::sim::Geometry().rightSensorAt - 1);
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), FALSE);
  // The driver still reports the 5.0 mm from before the run although the head is at the far end,
  // hence no zero point.
  EXPECT_DOUBLE_EQ(RIGCORE_GetPosition(), 5.0);
}

TEST_F(MotorTest, EmulatedRunsEndAtOnceAndAMoveUntilTheSensorAddsNoSteps) {
  Start(TRUE);
  uint64_t before = winsys::NowMs();
  ASSERT_EQ(RIGCORE_GoHome(), TRUE);
  EXPECT_EQ(RIGCORE_GetPosition(), 0.0);
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), TRUE);
  ASSERT_EQ(RIGCORE_GoFront(), TRUE);
  EXPECT_LT(winsys::NowMs() - before, 1000u);
  ASSERT_EQ(RIGCORE_GoHome(), TRUE);
  // kUntilSensor is 0xFFFFFFFF. Taken as a step count it would add over 10 million mm to the
  // position.
  ASSERT_EQ(RIGCORE_SmMove(kUntilSensor, 1, 0), TRUE);
  EXPECT_EQ(RIGCORE_GetPosition(), 0.0);
  // Where the head stopped is not known, so it cannot be the zero point.
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), FALSE);
}

TEST_F(MotorTest, DriverAndMachineAgreeInStepsAfterEverySequence) {
  using Move = std::function<BOOL()>;
  // The inner lambdas capture by copy because they run long after n, direction and d have gone out
  // of scope.
  auto steps = [](DWORD n, DWORD direction) { return [=] { return RIGCORE_SmMove(n, direction, 0); }; };
  auto mm = [](WORD direction, double d) { return [=] { return RIGCORE_GoDefinedDirection(direction, d, 0); }; };
  auto high = [] { return RIGCORE_SetSMSpeedHigh(TRUE); };
  struct Sequence {
    const char* name;
    std::vector<Move> moves;
  };
  // Worked through for the uneven counts: 12, 503 and 7 steps at high speed become 10, 500 and 5,
  // and the last 3 go at normal speed. That gives 10 + 500 - 5 + 3 = 508 normal steps.
  const Sequence sequences[] = {
      {"steps right and left", {steps(4000, 1), steps(1500, 0), steps(1, 1)}},
      {"millimetres with residuals", {mm(1, 0.03), mm(1, 7.777), mm(0, 2.001), mm(1, 0.0049), mm(0, 0.0)}},
      {"high speed, uneven counts", {high, steps(12, 1), high, steps(503, 1), high, steps(7, 0), steps(3, 1)}},
      {"long move in chunks", {steps(1100000, 1), steps(99999, 0)}},
      {"home run in between", {steps(5000, 1), RIGCORE_GoHome, mm(1, 1.25), high, mm(1, 0.3)}},
  };
  for (BOOL emulation : {FALSE, TRUE}) {
    for (const Sequence& s : sequences) {
      SCOPED_TRACE(std::string(s.name) + (emulation ? ", emulated" : ""));
      // Driver and machine both begin afresh, so an offset left by one sequence cannot spoil or
      // mask the next.
      RIGCORE_ClearMaschinenType();
      iocards::sim::Reset();
      Start(emulation);
      Home();
      for (const Move& move : s.moves) ASSERT_EQ(move(), TRUE);
      const int64_t machine = iocards::sim::HeadPosition() - (iocards::sim::Geometry().leftSensorAt + 1);
      // Rounding to whole steps makes the comparison exact; the position itself is a sum of
      // doubles.
      EXPECT_EQ(std::llround(RIGCORE_GetPosition() / kAscent), machine);
      EXPECT_FALSE(iocards::sim::HeadMoving());
    }
  }
}

TEST_F(MotorTest, LongMovesGoInChunksOfSixDigits) {
  Start(TRUE);
  Home();
  // 2000000 steps are 5000 mm, which fits within the 6000 mm set here.
  HDWSETUP_SetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM, 6000.0);
  ASSERT_EQ(RIGCORE_SmMove(2000000, 1, 0), TRUE);
  // A command has room for six digits, so the move is split: 999999 + 999999 + 2 = 2000000.
  EXPECT_EQ(HeadCommands(), (Strings{"Fp999999", "Fp999999", "Fp000002"}));
  EXPECT_DOUBLE_EQ(RIGCORE_GetPosition(), 2000000 * kAscent);
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), TRUE);
}

TEST_F(MotorTest, StepMovesAtBothSpeedsFollowTheHead) {
  struct Case {
    BOOL high;
    DWORD steps;
    DWORD direction;
    const char* command;
    long headSteps;  // normal steps the machine moved
  };
  // One high-speed step is five normal ones (0.0125 / 0.0025). The count is divided by 5 and the
  // rest dropped: 12 steps send 2 and move 10, while 4 steps send 0 and move nothing.
  const Case cases[] = {
      {FALSE, 400, 1, "Fp000400", 400},  {FALSE, 150, 0, "Hp000150", -150},
      {TRUE, 10, 1, "Fp000002", 10},     {TRUE, 12, 1, "Fp000002", 10},
      {TRUE, 500, 0, "Hp000100", -500},  {TRUE, 4, 1, "Fp000000", 0},
  };
  Start();
  Home();
  // Puts the head 4000 steps from home, so the moves to the left do not run onto the sensor.
  ASSERT_EQ(RIGCORE_GoDefinedDirection(1, 10.0, 0), TRUE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    iocards::sim::ClearRecords();
    int64_t head = iocards::sim::HeadPosition();
    double position = RIGCORE_GetPosition();
    RIGCORE_SetSMSpeedHigh(c.high);
    ASSERT_EQ(RIGCORE_SmMoveUntilReady(c.steps, c.direction, TRUE), TRUE);
    EXPECT_EQ(HeadCommands(), (Strings{c.command}));
    EXPECT_EQ(iocards::sim::HeadPosition() - head, c.headSteps);
    EXPECT_NEAR(RIGCORE_GetPosition() - position, c.headSteps * kAscent, 1e-9);
    // The finished move has dropped high speed, so the next case starts at normal speed unless it
    // asks again.
    EXPECT_EQ(RIGCORE_GetSMSpeedFaktor(), 1.0);
  }
}

TEST_F(MotorTest, MillimetreMovesKeepTheHeadAndThePositionTogether) {
  struct Move {
    BOOL high;
    WORD direction;
    double mm;
  };
  const Move moves[] = {
      {FALSE, 1, 10.0},  {TRUE, 1, 0.03},   {FALSE, 0, 2.5},   {TRUE, 0, 0.0333},
      {FALSE, 1, 1.001}, {TRUE, 1, 7.777},  {FALSE, 0, 0.0011}, {TRUE, 0, 3.3},
      {FALSE, 0, 0.004}, {TRUE, 1, 0.006},
  };
  Start();
  Home();
  double wanted = 0.0;
  for (const Move& m : moves) {
    SCOPED_TRACE(testing::Message() << (m.direction ? "right " : "left ") << m.mm << (m.high ? " high" : ""));
    RIGCORE_SetSMSpeedHigh(m.high);
    ASSERT_EQ(RIGCORE_GoDefinedDirection(m.direction, m.mm, 0), TRUE);
    wanted += m.direction ? m.mm : -m.mm;
    // The reported position must match the machine after every move, whatever distance was asked
    // for.
    EXPECT_NEAR(RIGCORE_GetPosition(), MachineMm(), 1e-9);
    // What one move could not do is carried into the next.
    EXPECT_LT(std::fabs(RIGCORE_GetPosition() - wanted), (m.high ? kHighAscent : kAscent) + 1e-9);
  }
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), TRUE);
}

TEST_F(MotorTest, ResidualKeepsItsSignOverMovesToTheLeft) {
  Start();
  Home();
  ASSERT_EQ(RIGCORE_GoDefinedDirection(1, 10.0, 0), TRUE);
  iocards::sim::ClearRecords();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(RIGCORE_GoDefinedDirection(0, 0.003, 0), TRUE);
  // 0.003 mm is 1.2 steps. The leftover grows by 0.2 with each move until the fifth has 0.8 + 1.2
  // = 2 steps to make; the six steps together are exactly 0.015 mm.
  EXPECT_EQ(HeadCommands(), (Strings{"Hp000001", "Hp000001", "Hp000001", "Hp000001", "Hp000002"}));
  EXPECT_NEAR(RIGCORE_GetPosition(), 10.0 - 0.015, 1e-9);
  EXPECT_NEAR(MachineMm(), 10.0 - 0.015, 1e-9);
  // Back to the right: the leftover of the left moves is taken along.
  iocards::sim::ClearRecords();
  ASSERT_EQ(RIGCORE_GoDefinedDirection(1, 0.003, 0), TRUE);
  EXPECT_EQ(HeadCommands(), (Strings{"Fp000001"}));
}

TEST_F(MotorTest, CoarseAscentCarriesTheSubStepRemainder) {
  // The normal step is made as coarse as a high-speed one, so leftovers become large enough to
  // show in a single command.
  HDWSETUP_SetSetupValue(SETUP_SPINDLE_ASCENT_1, 0.0125);
  Start();
  Home();
  ASSERT_EQ(RIGCORE_GoDefinedDirection(1, 0.03, 0), TRUE);
  ASSERT_EQ(RIGCORE_GoDefinedDirection(1, 0.0075, 0), TRUE);
  // 0.03 mm is 2.4 steps, so 2 go out and 0.005 mm remains. With the next 0.0075 mm that makes
  // 0.0125 mm, one full step; without the carry the second move would send none.
  EXPECT_EQ(HeadCommands(), (Strings{"Fp000002", "Fp000001"}));
  EXPECT_NEAR(RIGCORE_GetPosition(), 0.0375, 1e-12);
}

TEST_F(MotorTest, StopOfAStandingHeadKeepsTheHomeRun) {
  Start();
  Home();
  EXPECT_EQ(RIGCORE_IsHeadMoving(), FALSE);
  EXPECT_EQ(RIGCORE_MotorStop(), TRUE);
  EXPECT_EQ(HeadCommands(), (Strings{"Hs"}));
  // Nothing was interrupted, so the position is still known. A stop that cuts a move short does
  // lose the zero point.
  EXPECT_EQ(RIGCORE_SetZeroPointPossible(), TRUE);
  EXPECT_EQ(RIGCORE_CheckAllSensors(), TRUE);
}

}  // namespace
