// The simulated laser controller on a line nobody reads: it drops the frames
// that would only wait there and ends at once when told, whatever the line's
// state.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>

#include "laser_controller_sim.h"

namespace {

// In a child of its own: a controller that hangs dies of the alarm there.
TEST(LaserControllerSimDeathTest, OnALineNobodyReadsItDropsFramesAndEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::alarm(30);
        auto sim = std::make_unique<lasertest::LaserControllerSim>();
        if (!sim->Ok()) std::_Exit(2);
        sim->SetRecording(false);
        sim->StartEcho(INT_MAX);
        // More than the line holds, as a minute unread leaves it: full.
        sim->Write(std::vector<BYTE>(1 << 20, 0x55));
        if (!lasertest::WaitUntil([&] { return sim->Dropped() >= 2; }, std::chrono::seconds(10))) std::_Exit(3);
        const auto start = std::chrono::steady_clock::now();
        sim.reset();
        std::_Exit(std::chrono::steady_clock::now() - start < std::chrono::seconds(1) ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

// The neighbour: a line that is read gets every frame whole.
TEST(LaserControllerSim, ALineThatIsReadGetsEveryFrame) {
  lasertest::LaserControllerSim sim;
  ASSERT_TRUE(sim.Ok());
  const int reader = ::open(sim.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  sim.StartEcho(5);
  size_t got = 0;
  BYTE buffer[256];
  const size_t frames = 5 * lasers::BuildStatus({}).size();
  EXPECT_TRUE(lasertest::WaitUntil([&] {
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n > 0) got += static_cast<size_t>(n);
    return got >= frames;
  }));
  ::close(reader);
  EXPECT_EQ(sim.Dropped(), 0);
  EXPECT_EQ(got, frames);
}

}  // namespace
