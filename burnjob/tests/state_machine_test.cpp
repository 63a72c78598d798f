// Pause, continue and stop against the engrave state: one table over the
// state, the action, a pending error, a run (engine object) and what the
// machine answers, checked against the state, the machine's commands, the
// callbacks and the error left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigswitch/rigswitch.h"

namespace {

using enginetest::Callback;
using enginetest::Callbacks;
using enginetest::EngineTest;
using enginetest::TheScript;

// Three-letter names keep each case of the table below on two lines.
constexpr int RUN = ENGRAVESTATE_RUNNING;
constexpr int STA = ENGRAVESTATE_STARTING;
constexpr int STO = ENGRAVESTATE_STOPPED;
constexpr int PAU = ENGRAVESTATE_PAUSED;
// Differs from the codes the actions set themselves, so a kept error can be told from a new one.
constexpr DWORD kOtherError = 4711;

struct Row {
  const char* name;
  int from;
  WORD action;
  bool errorPending;
  // True applies the action from inside a run, within the engine's file callback; false applies it
  // with no run, where the table expects no callbacks and no pause modes.
  bool engine;
  bool deviceReady;
  // The three flags choose what Apply makes fail. They matter for continue; the pause and stop
  // cases leave them all true.
  bool laserOk;
  bool startUpOk;
  // expected
  int to;
  std::string machine;  // the commands that matter, in order
  std::vector<Callback> callbacks;
  std::string pauseModes;
  DWORD error;  // left pending (0: none)
};

// What reached the machine, reduced to the calls the transitions make: waits
// for turn-off, shutter, motor off and stop, acknowledge, laser, drum start.
std::string Machine() {
  std::string out;
  for (const std::string& call : iocards::sim::CallTrace()) {
    std::string item;
    if (call == "MBUTarn_IsTurnOffPossible") item = "wait";
    const std::string send = "IODVesk_RepSendTxt ";
    if (call.rfind(send, 0) == 0) {
      std::string code = call.substr(send.size());
      // Other commands are dropped, so the expected strings stay valid when a transition sends
      // something not listed here. Order and repeats are kept.
      if (code == "Bo" || code == "Bc" || code == "So" || code == "Hs" || code == "Qu" || code == "Ln" ||
          code == "Sa")
        item = code;
    }
    if (item.empty()) continue;
    if (!out.empty()) out += ' ';
    out += item;
  }
  return out;
}

// Given to the run as its context and expected back in the callbacks, which ties them to this run.
constexpr DWORD_PTR kCtx = 0x5151;
Callback Pe(double v) { return {GUIMSG_PAUSEENABLE, v, kCtx}; }
Callback Err(DWORD code) { return {GUIMSG_ERROR, static_cast<double>(code), kCtx}; }
// Defined before kRows on purpose: objects of one source file are initialised in order, and the
// table copies these two.
const Callback kPos{GUIMSG_HEADPOSITION, 0.0, kCtx};
const Callback kDone{GUIMSG_ROWSDONE, 0.0, kCtx};

// A pause while starting acts as a stop and leaves 2002, unless an error is already pending, which
// is kept. A failed continue stays paused: 2131 before the laser is tried, 2108 or 2109 after it.
const Row kRows[] = {
    {"pause running", RUN, 'P', false, true, true, true, true,  //
     PAU, "wait wait Bc So", {Pe(0), kPos, kDone}, "1", 0},
    {"pause running, no run", RUN, 'P', false, false, true, true, true,  //
     PAU, "wait wait Bc So", {}, "", 0},
    {"pause starting stops", STA, 'P', false, true, true, true, true,  //
     STO, "Bc So", {Pe(1)}, "1", 2002},
    {"pause starting keeps the error", STA, 'P', true, true, true, true, true,  //
     STO, "Bc So", {Pe(1)}, "1", kOtherError},
    {"pause paused", PAU, 'P', false, true, true, true, true, PAU, "", {}, "", 0},
    {"pause stopped", STO, 'P', false, true, true, true, true, STO, "", {}, "", 0},
    {"stop running", RUN, 'S', false, true, true, true, true,  //
     STO, "wait Bc So", {Pe(1)}, "", 2002},
    {"stop paused keeps the error", PAU, 'S', true, true, true, true, true,  //
     STO, "Bc So", {Pe(1)}, "", kOtherError},
    {"stop outside a run stops the drum first", STO, 'S', false, false, true, true, true,  //
     STO, "Hs Bc So", {}, "", 2002},
    {"continue", PAU, 'C', false, true, true, true, true,  //
     RUN, "Qu Ln Sa Bo", {Pe(0), Pe(1)}, "0", 0},
    {"continue, device not ready", PAU, 'C', false, true, false, true, true,  //
     PAU, "Qu", {Err(2131)}, "", 0},
    {"continue, drum start-up fails", PAU, 'C', false, true, true, true, false,  //
     PAU, "Qu Ln", {Pe(0), Pe(0), Err(2109)}, "", 0},
    {"continue, laser fails", PAU, 'C', false, true, true, false, true,  //
     PAU, "Qu Ln", {Pe(0), Pe(0), Err(2108)}, "", 0},
    {"continue running", RUN, 'C', false, true, true, true, true, RUN, "", {}, "", 0},
    {"continue stopped", STO, 'C', false, true, true, true, true, STO, "", {}, "", 0},
    {"unknown action", RUN, 'X', false, true, true, true, true, RUN, "", {}, "", 0},
};

struct Seen {
  int state;
  std::string machine;
  std::vector<Callback> callbacks;
  std::string pauseModes;
  DWORD error;
};

// Sets the scene, performs one action and takes a snapshot, then restores what it changed, since
// inside a run the engine still has to finish.
Seen Apply(const Row& row) {
  CEngraveSetup* setup = burnjob::EngineSetup();
  burnjob::SetEngraveState(row.from);
  burnjob::CurrentSpeedMS() = 2.0;
  // A circumference of 0 makes the drum start-up fail, which the table expects as 2109.
  setup->dbUmfang = row.startUpOk ? 640.0 : 0.0;
  iocards::Faults faults;
  if (!row.deviceReady) {
    faults.deviceNotReady = true;
    iocards::sim::SetStatusWord(0);
  }
  // The first failure hits the acknowledge, which does not end the continue; the second then meets
  // the laser. With one failure the laser would succeed.
  if (!row.laserOk) faults.transmissionErrors = 2;  // the acknowledge and the laser
  iocards::sim::SetFaults(faults);
  ORVERROR_ClearError();
  if (row.errorPending) ORVERROR_SetLastDebugError(kOtherError, 0, "test", 1);
  // Cleared last, so that nothing from the preparation above counts as an effect of the action.
  iocards::sim::ClearRecords();
  Callbacks().clear();
  TheScript().pauseModes.clear();

  ORVLYXIO_UserAction(row.action);

  // Copied before anything is restored, because the next lines overwrite the error and the
  // machine's state.
  Seen seen{burnjob::GetEngraveState(), Machine(), Callbacks(), TheScript().pauseModes,
            ORVERROR_IsError() ? ORVERROR_GetLastError() : 0};
  iocards::sim::SetFaults({});
  iocards::sim::SetStatusWord(0x0801);
  ORVERROR_ClearError();
  setup->dbUmfang = 640.0;
  return seen;
}

TEST_F(EngineTest, UserActionsFollowTheTransitionTable) {
  HORV file = MakeFile(100.0, 10.0);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    Seen seen{};
    if (row.engine) {
      TheScript().onFile = [&](enginetest::TestEngine&) {
        seen = Apply(row);
        return TRUE;
      };
      CEngraveSetup setup = MakeSetup({file});
      setup.bTestOutput = 1;
      // The result is not checked: several actions end the run with an error. What counts was
      // copied into seen during the callback.
      ORVLYXIO_EngraveAllFiles(&setup, kCtx);
    } else {
      seen = Apply(row);
    }
    EXPECT_EQ(seen.state, row.to);
    EXPECT_EQ(seen.machine, row.machine);
    EXPECT_EQ(seen.callbacks, row.callbacks);
    EXPECT_EQ(seen.pauseModes, row.pauseModes);
    EXPECT_EQ(seen.error, row.error);
  }
}

}  // namespace

namespace {

TEST_F(EngineTest, PauseAndContinueButtonsAreOfferedOnlyDuringARun) {
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10)});
  setup.bTestOutput = 1;
  std::vector<Callback> seen;
  std::vector<BOOL> engraving;
  TheScript().onFile = [&](enginetest::TestEngine&) {
    engraving.push_back(ORVLYXIO_IsEngraving());  // still starting
    burnjob::SetEngraveState(ENGRAVESTATE_RUNNING);
    engraving.push_back(ORVLYXIO_IsEngraving());
    // Drops the callbacks from the start of the run, so the list holds just those of the two calls
    // below.
    Callbacks().clear();
    EXPECT_EQ(ORVLYXIO_PauseEngraving(), TRUE);
    EXPECT_EQ(ORVLYXIO_EnableContinue(), TRUE);
    seen = Callbacks();
    return TRUE;
  };
  ASSERT_EQ(ORVLYXIO_EngraveAllFiles(&setup, kCtx), TRUE);
  EXPECT_EQ(engraving, (std::vector<BOOL>{FALSE, TRUE}));
  // The whole sequence is compared: error 4914 is reported first although both calls return TRUE,
  // then continue is disabled and enabled again.
  EXPECT_EQ(seen, (std::vector<Callback>{Err(4914), {GUIMSG_CONTINUEENABLE, 0.0, kCtx},
                                         {GUIMSG_CONTINUEENABLE, 1.0, kCtx}}));
  EXPECT_EQ(ORVLYXIO_IsEngraving(), FALSE);
}

}  // namespace
