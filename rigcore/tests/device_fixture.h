#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "iocards/iocards.h"
#include "iocards/sim_machine.h"
#include "test_home.h"

namespace rigtest {

// A fresh data folder, virtual time and a fresh simulated machine with its
// cards created; device objects are made by each test.
class DeviceTest : public orvtest::HomeTest {
 protected:
  DeviceTest() {
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 20);
    CARDTarn_CreateCardObjects();
  }

  // The command texts that reached the machine, in order.
  static std::vector<std::string> Sent() {
    std::vector<std::string> texts;
    for (const auto& c : iocards::sim::Commands()) texts.push_back(c.text);
    return texts;
  }
  static long CountSent(const std::string& text) {
    auto all = Sent();
    return std::count(all.begin(), all.end(), text);
  }
  // Card calls whose trace entry is exactly entry.
  static long CountCalls(const std::string& entry) {
    auto trace = iocards::sim::CallTrace();
    return std::count(trace.begin(), trace.end(), entry);
  }
  static void SetFault(void (*change)(iocards::Faults&)) {
    iocards::Faults f = iocards::sim::GetFaults();
    change(f);
    iocards::sim::SetFaults(f);
  }
  static std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }
};

}  // namespace rigtest
