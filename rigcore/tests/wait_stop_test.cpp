#include <functional>
#include <string>

#include "motor/stepper_motor.h"
#include "motor_fixture.h"

namespace {

using motortest::MotorTest;

std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }

// Every polling wait of the driver sleeps each round and pumps messages, so a
// stop the operator raises from the pump ends it with that stop. The clock
// moves only on sleeps here, so a round that does not sleep shows as no time.
TEST_F(MotorTest, AStopFromThePumpEndsEveryWait) {
  using Action = std::function<BOOL()>;
  struct Case {
    const char* wait;
    void (*fault)(iocards::Faults&);
    Action before;       // brings the machine to where the wait can begin
    Action action;       // runs the wait
    const char* begins;  // log line that the wait has begun ("" at once)
  };
  auto none = [] { return TRUE; };
  const Case cases[] = {
      {"turn-off wait for the card", [](iocards::Faults& f) { f.turnOffRefused = true; }, none,
       RIGCORE_WaitForTurnOffPossible, ""},
      {"turn-off wait for the head", [](iocards::Faults& f) { f.headNeverStands = true; }, none,
       RIGCORE_WaitForTurnOffPossible, ""},
      {"stop wait", [](iocards::Faults& f) { f.headNeverStands = true; }, none, RIGCORE_MotorStop, ""},
      {"sensor search", [](iocards::Faults&) {}, [] { return RIGCORE_GoDefinedDirection(1, 100.0, 0); },
       [] {
         DWORD steps = 0;
         return RIGCORE_GoToSensor(0, 0, &steps);
       },
       ""},
      {"move start wait", [](iocards::Faults&) {}, none, [] { return RIGCORE_GoDefinedDirection(1, 0.001, 0); },
       "Wait until head starts moving"},
      {"move wait", [](iocards::Faults&) {}, none, [] { return RIGCORE_SmMove(400000, 1, 0); },
       "Wait until head stops moving"},
      {"drum speed wait", [](iocards::Faults& f) { f.drumNoSpeed = true; }, none,
       [] { return RIGCORE_StartingUp(2.0, 0.0, 600.0); }, "CHwVesk::WaitForDrumSpeed"},
      {"PLL wait", [](iocards::Faults& f) { f.pllNoLock = true; }, none,
       [] { return RIGCORE_StartingUp(2.0, 0.0, 600.0); }, "CHwTarn::WaitForPLL"},
      {"lens wait", [](iocards::Faults& f) { f.lensNeverStands = true; }, none,
       [] { return RIGCORE_SetRapportPos(TRUE); }, "wait for repeat front/back begin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    RIGCORE_ClearMaschinenType();
    iocards::sim::Reset();
    Start();
    Home();
    ASSERT_EQ(c.before(), TRUE);
    iocards::Faults f;
    c.fault(f);
    SetFaults(f);

    int calls = 0;
    uint64_t firstMs = 0, stopMs = 0;
    winsys::SetMessagePump([&] {
      if (stopMs || (*c.begins && Log().find(c.begins) == std::string::npos)) return;
      if (++calls == 1) firstMs = winsys::NowMs();
      if (calls == 3) {
        stopMs = winsys::NowMs();
        ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
      }
    });
    winsys::SetVirtualTime(true, 0);
    BOOL result = c.action();
    winsys::SetVirtualTime(true, 1);
    winsys::SetMessagePump(nullptr);

    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_USER_STOP);
    ASSERT_EQ(calls, 3);
    EXPECT_GE(stopMs - firstMs, 2u);  // two rounds, each with its sleep
    SetFaults({});
    ORVERROR_ClearError();
  }
}

TEST_F(MotorTest, UnwatchedMoveWaitPumpsButRunsUntilTheHeadStands) {
  Start();
  Home();
  ASSERT_EQ(RIGCORE_SendKommando("Fp400000"), TRUE);  // ten seconds of travel
  int calls = 0;
  winsys::SetMessagePump([&] {
    if (++calls == 3) ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
  });
  EXPECT_EQ(RIGCORE_WaitForMoveReady(1, FALSE), FALSE);  // the stop is still pending
  EXPECT_FALSE(iocards::sim::HeadMoving());
  EXPECT_EQ(iocards::sim::HeadPosition(), iocards::sim::Geometry().leftSensorAt + 1 + 400000);
  EXPECT_GT(calls, 1000);
}

}  // namespace
