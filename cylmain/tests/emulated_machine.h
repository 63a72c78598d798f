#pragma once

// The engine and the emulated machine brought up for one test, with what
// reached the machine recorded; ticks of the program's timers on the
// virtual clock.

#include <gtest/gtest.h>

#include <string>

#include "burnjob/burnjob.h"
#include "burnjob/engrave_records.h"
#include "framework/timers.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

namespace machinetest {

class EmulatedMachine {
 public:
  EmulatedMachine() {
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 12);
    rigsetup::SetDevice("QUN7702");
    init_.bEmulation = 1;
    EXPECT_EQ(ORVLYXIO_InitLyxioSoftware(&init_), TRUE);
    EXPECT_EQ(ORVLYXIO_InitLyxioHardware(), TRUE);
    iocards::sim::ClearRecords();
  }
  ~EmulatedMachine() { ORVLYXIO_ClearLyxio(); }
  EmulatedMachine(const EmulatedMachine&) = delete;
  EmulatedMachine& operator=(const EmulatedMachine&) = delete;

  static int CommandCount(const std::string& text) {
    int n = 0;
    for (const auto& c : iocards::sim::Commands())
      if (c.text == text) ++n;
    return n;
  }

 private:
  SENGRAVEINIT init_;
};

// One second of the program's timers.
inline void TickSecond() {
  winsys::AdvanceVirtualTime(1000);
  framework::TimerSet::DeliverAllDue();
}

}  // namespace machinetest
