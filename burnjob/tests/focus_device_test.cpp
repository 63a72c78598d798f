// The focus test, the focus step, and the device checks of a running file.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine_fixture.h"
#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigswitch/rigswitch.h"

namespace {

using enginetest::Callback;
using enginetest::Callbacks;
using enginetest::CallbacksWith;
using enginetest::EngineTest;
using enginetest::TestEngine;
using enginetest::TheScript;

// The flexo focus is a calibrated lens position: the record carries the head
// calibration as the operator application fills it in.
CEngraveSetup Calibrated(CEngraveSetup setup) {
  // The circumference matches the 640 mm of the record from MakeSetup, so the calibration counts
  // as taken at the record's own circumference.
  setup.dbCalibCircum = 640.0;
  setup.lCalibSteps = 7777;
  return setup;
}

// Looks through every move the simulated machine has recorded, so a test clears the records just
// before the step it judges; otherwise a lens move made earlier would count.
bool LensMoved() {
  for (const auto& m : iocards::sim::Moves())
    if (m.axis == "lens") return true;
  return false;
}

TEST_F(EngineTest, FocusTestTakesCircumferencesWithinTheLimitsOnly) {
  struct Case {
    double umfang;
    BOOL result;
    DWORD error;
  };
  // The shipped limits: 200 mm to 2000 mm, both ends included.
  const Case cases[] = {
      {200.0, TRUE, 0},
      {2000.0, TRUE, 0},
      {199.99, FALSE, 4547},
      {2000.01, FALSE, 4547},
      {std::numeric_limits<double>::quiet_NaN(), FALSE, 4547},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.umfang);
    CEngraveSetup setup = Calibrated(MakeSetup({}));
    setup.dbUmfang = c.umfang;
    // Calibrated at its own circumference, each case at a lens position of its own.
    setup.dbCalibCircum = std::isfinite(c.umfang) ? c.umfang : 640.0;
    // The loop variable is a reference into the array, so the pointer difference is the case's
    // index: the steps run 5000, 5100 and on to 5400. A loop by value would break this.
    setup.lCalibSteps = 5000 + 100 * static_cast<int32_t>(&c - cases);
    ORVERROR_ClearError();
    iocards::sim::ClearRecords();
    // Resetting the script also sets its counts of constructed and destroyed engines back to zero
    // for this case.
    TheScript() = {};
    EXPECT_EQ(ORVLYXIO_FokusTest(&setup, 40, 3), c.result);
    EXPECT_EQ(ORVERROR_IsError() ? ORVERROR_GetLastError() : 0u, c.error);
    // Refused: no card call at all.
    EXPECT_EQ(!iocards::sim::CallTrace().empty(), c.result == TRUE);
    // A refused circumference is turned down before an engine is built; a built engine must also
    // be destroyed by the time the call returns.
    EXPECT_EQ(TheScript().constructed, c.result == TRUE ? 1 : 0);
    EXPECT_EQ(TheScript().destroyed, TheScript().constructed);
  }
}

TEST_F(EngineTest, FocusTestAddsTheMaterialThicknessToTheCopy) {
  CEngraveSetup setup = Calibrated(MakeSetup({}));
  setup.dbThickness = 0.0225;
  ASSERT_EQ(ORVLYXIO_FokusTest(&setup, 40, 3), TRUE);
  // The material adds its thickness to the radius, so the circumference grows by 2 pi times
  // 0.0225, about 0.1414, to 640.1414.
  EXPECT_NEAR(burnjob::EngineSetup()->dbUmfang, 640.0 + 2 * M_PI * 0.0225, 1e-9);
  EXPECT_EQ(setup.dbUmfang, 640.0);  // the caller's record stays as it was
  ORVERROR_ClearError();
  // A missing record gives FALSE without recording an error, which is why the error is cleared
  // first.
  EXPECT_EQ(ORVLYXIO_FokusTest(nullptr, 40, 3), FALSE);
  EXPECT_FALSE(ORVERROR_IsError());
}

TEST_F(EngineTest, FocusStepRefusesARecordWithoutCircumference) {
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10)});
  setup.bTestOutput = 1;
  BOOL focus = -1;
  DWORD error = 0;
  // The circumference is zeroed inside the running file, so the refusal comes from SetFokus itself
  // and not from a check at the start of the run. Returning its FALSE then makes the whole run
  // fail.
  TheScript().onFile = [&](TestEngine& engine) {
    burnjob::EngineSetup()->dbUmfang = 0.0;
    iocards::sim::ClearRecords();
    focus = engine.SetFokus(40.0);
    error = ORVERROR_GetLastError();
    return focus;
  };
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), FALSE);
  EXPECT_EQ(focus, FALSE);
  EXPECT_EQ(error, 2003u);
  EXPECT_FALSE(LensMoved());
}

TEST_F(EngineTest, DeviceChecksDuringTheRun) {
  struct Case {
    const char* name;
    bool notReady;
    bool sensorsFail;      // the engine's extra sensors
    DWORD rowCounter;
    bool callback;
    // expected
    BOOL result;
    BOOL done;
    std::vector<Callback> errors;
    int state;
  };
  const int RUN = ENGRAVESTATE_RUNNING;
  const Callback notReady{GUIMSG_ERROR, 2131.0, 1};
  const Callback sensor{GUIMSG_ERROR, 4711.0, 1};
  // The extra sensors are asked when the row counter is a multiple of 20: 20 and 40 ask them, 41
  // does not. The not-ready cases use 21 to keep the sensors out of the result.
  const Case cases[] = {
      {"all well", false, false, 20, true, TRUE, FALSE, {}, RUN},
      {"not ready: reported, the run goes on", true, false, 21, true, TRUE, FALSE, {notReady}, RUN},
      {"not ready, nobody listens: paused", true, false, 21, false, TRUE, FALSE, {}, ENGRAVESTATE_PAUSED},
      {"extra sensors every 20 rows", false, true, 40, true, TRUE, FALSE, {sensor}, RUN},
      {"extra sensors not between", false, true, 41, true, TRUE, FALSE, {}, RUN},
  };
  HORV file = MakeFile(10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The results start at -1 and errorLeft at true, so a script that was never called fails the
    // expectations.
    struct Seen {
      BOOL result = -1;
      BOOL done = FALSE;
      std::vector<Callback> errors;
      int state = -1;
      bool errorLeft = true;
      BOOL full = -1;
    } seen;
    TheScript() = {};
    TheScript().extraSensors = [&] {
      if (!c.sensorsFail) return TRUE;
      ORVERROR_SetLastDebugError(4711, 0, "test", 1);
      return FALSE;
    };
    // The checks need an engine in the middle of a run, so they are called from the file script;
    // the results are copied to seen and compared after the run.
    TheScript().onFile = [&](TestEngine& engine) {
      burnjob::SetEngraveState(ENGRAVESTATE_RUNNING);
      iocards::Faults faults;
      faults.deviceNotReady = c.notReady;
      iocards::sim::SetFaults(faults);
      if (c.notReady) iocards::sim::SetStatusWord(0);
      init_.pfnHdwCallback = c.callback ? enginetest::RecordingCallback : nullptr;
      engine.RowCounter() = c.rowCounter;
      Callbacks().clear();
      seen.result = engine.CheckDeviceDuringRun(&seen.done);
      seen.errors = CallbacksWith(GUIMSG_ERROR);
      seen.state = burnjob::GetEngraveState();
      seen.errorLeft = ORVERROR_IsError();
      ORVERROR_ClearError();
      seen.full = engine.CheckDeviceFull();
      // The callback, faults, status word and engrave state outlive this script. They are put back
      // so that the rest of the run and the next case do not meet the simulated fault.
      init_.pfnHdwCallback = enginetest::RecordingCallback;
      iocards::sim::SetFaults({});
      iocards::sim::SetStatusWord(0x0801);
      ORVERROR_ClearError();
      burnjob::SetEngraveState(ENGRAVESTATE_RUNNING);
      return TRUE;
    };
    CEngraveSetup setup = MakeSetup({file});
    setup.bTestOutput = 1;
    ORVLYXIO_EngraveAllFiles(&setup, 1);
    EXPECT_EQ(seen.result, c.result);
    EXPECT_EQ(seen.done, c.done);
    EXPECT_EQ(seen.errors, c.errors);
    EXPECT_EQ(seen.state, c.state);
    EXPECT_FALSE(seen.errorLeft);  // reported, then taken off
    // The full check asks the extra sensors whatever the row counter says, so the case at row 41
    // passes the check during the run but fails here.
    const bool fullFails = c.notReady || c.sensorsFail;
    EXPECT_EQ(seen.full, fullFails ? FALSE : TRUE);
  }
}

}  // namespace
