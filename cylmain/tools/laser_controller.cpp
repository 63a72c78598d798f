// A laser controller for the emulated machine: a simulated controller on a
// pseudo-terminal, healthy, answering the monitor as a real one would. While
// it runs, "Settings"/"LaserPort" names its line; the old value comes back
// when it ends (SIGTERM or SIGINT).
//
// Prints "laser line: <path>" once the profile names the line. Exit code 3 when
// the setup values are not in emulation (nothing is started then).

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <string>

#include "laser_controller_sim.h"
#include "orv/appkey.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

namespace {
volatile sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }
constexpr const char* kNone = "\x01";
}  // namespace

int main() {
  winsys::SetRegistryKey(kOrvRegistryKey);
  if (HDWSETUP_GetSetupValue(SETUP_EMULATION) == 0.0) {
    std::fprintf(stderr, "laser_controller: the setup values are not in emulation, no controller started\n");
    return 3;
  }
  // A stop is held back until the wait at the end, in this thread only (the
  // controller's threads inherit the mask): one that comes early is neither
  // lost before the wait nor a plain kill that skips putting the line back.
  sigset_t stopSignals, waitMask;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  ::sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
  struct sigaction sa {};
  sa.sa_handler = Stop;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);

  lasertest::LaserControllerSim controller;
  if (!controller.Ok()) {
    std::fprintf(stderr, "laser_controller: no pseudo-terminal available\n");
    return 1;
  }
  controller.SetRecording(false);
  controller.SetHealthy(true);
  controller.SetTemperature(2150);
  controller.StartEcho(INT_MAX);

  const std::string before = winsys::GetProfileString("Settings", "LaserPort", kNone);
  if (!winsys::WriteProfileString("Settings", "LaserPort", controller.SlavePath())) {
    std::fprintf(stderr, "laser_controller: cannot write Settings/LaserPort into the profile\n");
    return 1;
  }
  std::printf("laser line: %s\n", controller.SlavePath().c_str());
  std::fflush(stdout);

  while (!g_stop) ::sigsuspend(&waitMask);

  const std::string restored = before == kNone ? std::string("/dev/ttyS0") : before;
  if (!winsys::WriteProfileString("Settings", "LaserPort", restored)) {
    std::fprintf(stderr, "laser_controller: cannot put Settings/LaserPort back to %s\n", restored.c_str());
    return 1;
  }
  return 0;
}
