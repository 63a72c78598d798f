/*
 * Gives each test a three-valve setup starting at channel 1, one pattern file and a sink that
 * collects message texts, then builds engines on demand.
 */
#include "valve_engine.h"

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "run/library_state.h"

namespace enginetest {

ValveTest::ValveTest() {
  HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, 3.0);
  HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, 1.0);
  HDWSETUP_SetSetupValue(6, 0.5);  // valve distance
  HDWSETUP_SetSetupValue(7, 0.5);  // measured valve distance
  file_ = MakeFile(10.0, 30.0);
  *burnjob::EngineSetup() = MakeSetup({file_});
  faultbook::SetMessageSink(&shown_);
  ORVERROR_ClearError();
}

ValveTest::~ValveTest() {
  // The engine goes first, while the sink, a member of this fixture, is still in place.
  engine_.reset();
  faultbook::SetMessageSink(nullptr);
}

ValveEngine& ValveTest::MakeEngine() {
  // Destroys the old engine before the new one is built, so two never exist together.
  engine_.reset();
  engine_ = std::make_unique<ValveEngine>();
  ORVERROR_ClearError();
  // Drops the calls made during construction, so that Calls counts later ones.
  iocards::sim::ClearRecords();
  return *engine_;
}

int ValveTest::Calls(const std::string& prefix) {
  int n = 0;
  for (const std::string& c : Trace()) n += c.rfind(prefix, 0) == 0;
  return n;
}

}  // namespace enginetest
