// The fan-stop timer on the emulated machine and the virtual clock: the
// suction goes off one tick after the delay, counted only once armed.

#include <gtest/gtest.h>

#include "cylmain/app/fan_stop_timer.h"
#include "emulated_machine.h"
#include "faultbook/faultbook.h"
#include "job_fixture.h"
#include "test_home.h"

namespace {

using machinetest::EmulatedMachine;
using machinetest::TickSecond;

// timer_ is declared after machine_, so it is destroyed first and the emulated machine outlives
// it.
class FanStopTimerTest : public orvtest::HomeTest {
 protected:
  FanStopTimerTest() {
    faultbook::SetMessageSink(&sink_);
    // Setting 90 is the delay these tests count against, here five ticks.
    HDWSETUP_SetSetupValue(90, 5.0);
  }
  // The sink is unset in the destructor's body, which runs before sink_ itself is destroyed.
  ~FanStopTimerTest() override { faultbook::SetMessageSink(nullptr); }
  static int SuctionOff() { return EmulatedMachine::CommandCount("Wo"); }

  jobtest::ScriptedSink sink_;
  EmulatedMachine machine_;
  CFanStopTimer timer_;
};

TEST_F(FanStopTimerTest, SuctionGoesOffAtTheTickAfterTheDelay) {
  timer_.Start();
  timer_.SetArmed();
  // Five armed ticks only reach the delay of 5; the sixth one passes it and sends the command.
  for (int tick = 1; tick <= 5; ++tick) {
    TickSecond();
    EXPECT_EQ(SuctionOff(), 0) << "tick " << tick;
  }
  TickSecond();
  EXPECT_EQ(SuctionOff(), 1);
  EXPECT_FALSE(timer_.IsRunning());
  EXPECT_FALSE(timer_.IsArmed());
  EXPECT_EQ(timer_.Counter(), 0);
  TickSecond();
  EXPECT_EQ(SuctionOff(), 1) << "killed with the switch-off";
  EXPECT_TRUE(sink_.codes.empty());
}

TEST_F(FanStopTimerTest, TicksCountOnlyOnceArmedAndAStartBeginsAfresh) {
  timer_.Start();
  for (int tick = 0; tick < 10; ++tick) TickSecond();
  EXPECT_EQ(timer_.Counter(), 0);
  EXPECT_TRUE(timer_.IsRunning());
  timer_.SetArmed();
  TickSecond();
  TickSecond();
  EXPECT_EQ(timer_.Counter(), 2);
  // The next output's start clears what the last one counted.
  timer_.Start();
  // Start also disarms, so each new start needs its own SetArmed before ticks count.
  EXPECT_FALSE(timer_.IsArmed());
  EXPECT_EQ(timer_.Counter(), 0);
  timer_.SetArmed();
  // Had the two earlier ticks been kept, the switch-off would already come at the fourth tick
  // here, and the zero below would fail.
  for (int tick = 0; tick < 5; ++tick) TickSecond();
  EXPECT_EQ(SuctionOff(), 0);
  TickSecond();
  EXPECT_EQ(SuctionOff(), 1);
}

TEST_F(FanStopTimerTest, AFailingSwitchOffShowsThePendingError) {
  // With no delay the first armed tick already tries to switch off, so one TickSecond is enough.
  HDWSETUP_SetSetupValue(90, 0.0);
  iocards::Faults faults;
  faults.transmissionErrors = -1;
  iocards::sim::SetFaults(faults);
  timer_.Start();
  timer_.SetArmed();
  TickSecond();
  EXPECT_EQ(sink_.codes.size(), 1u);
  // The timer ends although the command failed, so later ticks do not bring the same message
  // again.
  EXPECT_FALSE(timer_.IsRunning());
}

}  // namespace
