#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "orv/machine_records.h"
#include "rigcore/rigcore.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace motortest {

constexpr double kAscent = 0.0025;      // mm per normal step of the flexo head
constexpr double kHighAscent = 0.0125;  // mm per high-speed step
constexpr DWORD kUntilSensor = 0xFFFFFFFFu;

// The driver with its flexo device on a fresh simulated machine.
class MotorTest : public orvtest::HomeTest {
 protected:
  MotorTest() {
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 20);
  }
  ~MotorTest() override {
    winsys::SetMessagePump(nullptr);
    RIGCORE_ClearMaschinenType();
  }

  // Device and motor up, electronics on, records and error cleared.
  void Start(BOOL emulation = FALSE) {
    SMASCHINENTYPE t{};
    t.wClass = 2;
    t.nGruppe = 6;
    t.nType = 37;
    ASSERT_EQ(RIGCORE_InitMaschinenType(t, emulation), TRUE);
    ASSERT_EQ(RIGCORE_InitHardware(6), TRUE);
    ORVERROR_ClearError();
    iocards::sim::ClearRecords();
  }

  void Home() {
    ASSERT_EQ(RIGCORE_GoHome(), TRUE);
    iocards::sim::ClearRecords();
  }

  static void SetFaults(const iocards::Faults& f) { iocards::sim::SetFaults(f); }

  // The head commands ("Hp", "Fp", "Hs") that reached the machine, in order.
  static std::vector<std::string> HeadCommands() {
    std::vector<std::string> out;
    for (const auto& c : iocards::sim::Commands())
      if (c.text.rfind("Hp", 0) == 0 || c.text.rfind("Fp", 0) == 0 || c.text.rfind("Hs", 0) == 0)
        out.push_back(c.text);
    return out;
  }

  // Head position of the machine in mm from the point a home run ends at.
  static double MachineMm() {
    return static_cast<double>(iocards::sim::HeadPosition() - (iocards::sim::Geometry().leftSensorAt + 1)) * kAscent;
  }

  // Records a user's stop from the message pump at its n-th call.
  void StopAtPoll(int n) {
    winsys::SetMessagePump([this, n] {
      if (++polls_ == n) ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
    });
  }

  int polls_ = 0;
};

}  // namespace motortest
