// A run that is stopped, interrupted, thrown out of or refused, and its
// progress messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "winsys/winsys.h"

namespace {

using enginetest::Callback;
using enginetest::Callbacks;
using enginetest::CallbacksWith;
using enginetest::EngineTest;
using enginetest::InstallPump;
using enginetest::TestEngine;
using enginetest::TheScript;

// The texts keep the order in which the simulator gives its commands, so a test can search them
// and also check the last ones by position.
std::vector<std::string> CommandTexts() {
  std::vector<std::string> out;
  for (const auto& c : iocards::sim::Commands()) out.push_back(c.text);
  return out;
}

TEST_F(EngineTest, StopInTheSecondOfThreeFilesEndsTheRunWithTheMotorOff) {
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10), MakeFile(10, 10), MakeFile(10, 10)});
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 2.0);
  // No round matches -1, so nothing stops during file 0. Both hooks capture this variable by
  // reference, which lets the file hook arm the pump once file 1 is running.
  int stopRound = -1;
  InstallPump([&](int round) {
    if (round == stopRound) ORVLYXIO_UserAction(USERACTION_STOP);
  });
  TheScript().onFile = [&](TestEngine& engine) {
    burnjob::SetEngraveState(ENGRAVESTATE_RUNNING);
    if (engine.GetFile() == 1) {
      stopRound = 3;
      // Ten rows are only an upper bound: the stop reaches the file as a FALSE from CheckKeyboard,
      // which the hook passes on as a failed file.
      for (int row = 0; row < 10; ++row)
        if (!engine.CheckKeyboard()) return FALSE;
    }
    return TRUE;
  };
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 2002u);
  ASSERT_EQ(TheScript().files.size(), 2u);  // no third file, no second pass
  EXPECT_EQ(burnjob::GetEngraveState(), ENGRAVESTATE_STOPPED);
  EXPECT_EQ(TheScript().destroyed, 1);
  EXPECT_EQ(ORVLYXIO_IsEngraving(), FALSE);
  // Motor off at the end, no moves after the run, the lamp red.
  const auto texts = CommandTexts();
  auto motorOff = std::find(texts.begin(), texts.end(), "So");
  EXPECT_NE(motorOff, texts.end());
  // rfind with position 0 is a starts-with test, so only a command beginning with Hp gives 0 and
  // fails here.
  for (const auto& m : iocards::sim::Moves()) EXPECT_NE(m.command.rfind("Hp", 0), 0u) << m.command;
  // Must be an ASSERT: with fewer than two texts the index below would wrap around and read
  // outside the vector.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "Lr1");
  EXPECT_EQ(texts.back(), "Lg0");
}

TEST_F(EngineTest, FocusTestDuringARunIsRefusedAndTheRunGoesOn) {
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10), MakeFile(10, 10)});
  CEngraveSetup other = MakeSetup({});
  // Differs from the 640.0 checked at the end, so a refused focus test that still copied its
  // record over the run's setup would show.
  other.dbUmfang = 500.0;
  // Neither TRUE nor FALSE, so the check after the run also fails if the pump never got to round
  // 2.
  BOOL focus = -1;
  DWORD focusError = 0;
  const CEngTheFiles* engineBefore = nullptr;
  InstallPump([&](int round) {
    if (round != 2) return;
    focus = ORVLYXIO_FokusTest(&other, 40, 9);
    focusError = ORVERROR_GetLastError();
    ORVERROR_ClearError();  // shown to the operator
  });
  TheScript().onFile = [&](TestEngine& engine) {
    if (engine.GetFile() == 0) {
      engineBefore = &engine;
      // The results are ignored; the calls are there to let the pump reach round 2 while file 0 is
      // still being engraved.
      for (int row = 0; row < 5; ++row) engine.CheckKeyboard();
    } else {
      EXPECT_EQ(&engine, engineBefore);
    }
    return TRUE;
  };
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), TRUE);
  EXPECT_EQ(focus, FALSE);
  EXPECT_EQ(focusError, 2140u);
  EXPECT_EQ(TheScript().files.size(), 2u);
  // Equal addresses alone could come from an engine destroyed and rebuilt in the same place; a
  // count of one rules that out.
  EXPECT_EQ(TheScript().constructed, 1);
  EXPECT_EQ(burnjob::EngineSetup()->dbUmfang, 640.0);  // the run's copy, not the test's
}

TEST_F(EngineTest, AThrowingFileEndsTheRunWithPriorityRestored) {
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10), MakeFile(10, 10)});
  winsys::Priority during = winsys::Priority::Normal;
  // The return type has to be spelled out: a body that only throws would be deduced as void.
  TheScript().onFile = [&](TestEngine&) -> BOOL {
    during = winsys::CurrentRequestedPriority();
    throw std::runtime_error("row failed");
  };
  // The exception must not leave this call; it comes back as FALSE with error 2001, and the second
  // file is not started.
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), FALSE);
  EXPECT_EQ(during, winsys::Priority::High);
  EXPECT_EQ(winsys::CurrentRequestedPriority(), winsys::Priority::Normal);
  EXPECT_EQ(ORVERROR_GetLastError(), 2001u);
  EXPECT_EQ(TheScript().files.size(), 1u);
  EXPECT_EQ(TheScript().destroyed, 1);
  EXPECT_EQ(burnjob::GetEngraveState(), ENGRAVESTATE_STOPPED);
}

TEST_F(EngineTest, AFailedFileIsNotReportedAsASuccessfulRun) {
  // No error recorded by the file: the moves after the run still go, but the
  // run stays failed.
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10), MakeFile(10, 10)});
  TheScript().onFile = [](TestEngine&) { return FALSE; };
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), FALSE);
  EXPECT_EQ(TheScript().files.size(), 1u);
}

TEST_F(EngineTest, RecordsThatCannotRunAreRefusedBeforeAnythingMoves) {
  struct Case {
    const char* name;
    int files;
    double width;
    DWORD error;
  };
  const Case cases[] = {
      {"no file", 0, 10.0, 2109},
      {"26 files", 26, 10.0, 2109},
      {"nothing to engrave", 2, 0.0, 2109},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<HORV> handles;
    for (int i = 0; i < c.files && i < ENGRAVESETUP_MAX_FILES; ++i) handles.push_back(MakeFile(c.width, 10.0));
    CEngraveSetup setup = MakeSetup(handles);
    // Set after MakeSetup, so the record claims the case's count even where the loop above made
    // fewer handles.
    setup.wFileCount = static_cast<WORD>(c.files);
    iocards::sim::ClearRecords();
    // Clears the calls and counters of the previous case, which would otherwise show up in the
    // checks below.
    TheScript() = {};
    EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), c.error);
    EXPECT_TRUE(iocards::sim::Moves().empty());
    EXPECT_TRUE(TheScript().files.empty());
    // Compares the two counts instead of expecting zero: a refused run may build an engine, but
    // must not leave one behind.
    EXPECT_EQ(TheScript().constructed, TheScript().destroyed);
    EXPECT_EQ(burnjob::GetEngraveState(), ENGRAVESTATE_STOPPED);
  }
  // A missing record is no run at all and records nothing.
  ORVERROR_ClearError();
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(nullptr, 1), FALSE);
  EXPECT_FALSE(ORVERROR_IsError());
}

// Three rows per engraved row of each file, its width times resolution rounded.
TEST_F(EngineTest, TheRowsTotalRoundsEachFilesRows) {
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 1.0);
  CEngraveSetup setup = MakeSetup({MakeFile(10.25, 10.0), MakeFile(10.2, 10.0)});  // 102.5 and 102 rows
  DWORD total = 0;
  TheScript().onFile = [&](TestEngine& engine) {
    total = engine.GetRowsTotal();
    return FALSE;
  };
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), FALSE);
  // 102.5 rows round up to 103, which gives 3 x 205 = 615; cutting off the fraction would give 3 x
  // 204 = 612.
  EXPECT_EQ(total, 3u * (103 + 102));
}

TEST_F(EngineTest, ProgressIsThrottledByHeadTravelOrPercentage) {
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 2.0);
  // 100 mm give 1,000 rows, times 3 units and 2 passes: the 6,000 that the percentages below are
  // based on.
  CEngraveSetup setup = MakeSetup({MakeFile(100.0, 10.0)});
  // Travel and percentage keep separate marks. The message at 1.0 mm sets the travel mark; those
  // at 1.5 and 20.0 mm go out for the percentage and leave it there, so 26.0 mm is 25 mm on and is
  // sent. Percentages are cut to whole numbers: 100 of 6,000 rows still count as 1 %.
  struct Step {
    int mode;
    double step;
    int threshold;
    double headMM;
    DWORD rowsDone;
    bool sent;
  };
  // Rows total 6,000: 60 rows are 1 %.
  const Step steps[] = {
      {1, 1.0, 1, 0.0, 0, true},       // reset
      {0, 1.0, 1, 0.5, 10, false},     // neither 1 mm nor 1 %
      {0, 1.0, 1, 1.0, 10, true},      // 1 mm
      {0, 1.0, 1, 1.5, 60, true},      // 1 %
      {0, 1.0, 1, 1.9, 100, false},    // still 1 %
      {0, 25.0, 10, 20.0, 600, false}, // empty rows: 10 % from 1 % is 11 %
      {0, 25.0, 10, 20.0, 660, true},  // 11 %
      {0, 25.0, 10, 26.0, 660, true},  // 25 mm from the last sent 1.0
      {1, 1.0, 1, 26.0, 660, true},    // reset sends always
      {0, 1.0, 1, 26.5, 660, true},    // after the reset 11 % counts again
  };
  std::vector<bool> sent;
  TheScript().onFile = [&](TestEngine& engine) {
    EXPECT_EQ(engine.GetRowsTotal(), 6000u);
    for (const Step& s : steps) {
      engine.HeadPosMM() = s.headMM;
      engine.RowsDone() = s.rowsDone;
      // Emptied before each step, so that whatever is found afterwards came from this one call.
      Callbacks().clear();
      engine.ShowProgress(s.mode, s.step, s.threshold);
      const auto got = Callbacks();
      sent.push_back(!got.empty());
      if (!got.empty()) {
        // Whichever limit was reached, both messages go out, head position first, with the context
        // 1 given to the run.
        EXPECT_EQ(got, (std::vector<Callback>{{GUIMSG_HEADPOSITION, s.headMM, 1},
                                              {GUIMSG_ROWSDONE, static_cast<double>(s.rowsDone), 1}}));
      }
    }
    return FALSE;
  };
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), FALSE);
  // Also catches a hook that never ran or ran twice, before sent is used to index steps.
  ASSERT_EQ(sent.size(), std::size(steps));
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], steps[i].sent) << "step " << i;
}

TEST_F(EngineTest, PausedRunWaitsOnTheVirtualClockUntilContinued) {
  CEngraveSetup setup = MakeSetup({MakeFile(10, 10)});
  setup.bTestOutput = 1;  // the head stands when the pause comes
  burnjob::CurrentSpeedMS() = 2.0;
  uint64_t pausedAt = 0, continuedAt = 0;
  // Negative until the pause is first seen; after that the round and the time stay fixed, so later
  // paused rounds don't move the start of the measurement.
  int pausedRound = -1;
  // The driver pumps inside the pause's own waits: the pause counts from the
  // first round that sees it.
  InstallPump([&](int round) {
    if (round == 1) ORVLYXIO_UserAction(USERACTION_PAUSE);
    if (pausedRound < 0 && burnjob::GetEngraveState() == ENGRAVESTATE_PAUSED) {
      pausedRound = round;
      pausedAt = winsys::NowMs();
    }
    if (pausedRound >= 0 && round == pausedRound + 49) {
      continuedAt = winsys::NowMs();
      ORVLYXIO_UserAction(USERACTION_CONTINUE);
    }
    if (round == 10000) ORVLYXIO_UserAction(USERACTION_STOP);  // the test failed; do not hang
  });
  TheScript().onFile = [&](TestEngine& engine) {
    burnjob::SetEngraveState(ENGRAVESTATE_RUNNING);
    burnjob::CurrentSpeedMS() = 2.0;
    for (int row = 0; row < 3; ++row)
      if (!engine.CheckKeyboard()) return FALSE;
    // After the emergency stop in the pump this is meant to report a run no longer engraving, not
    // a finished file.
    return ORVLYXIO_IsEngraving();
  };
  EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), TRUE);
  // 49 more rounds in the pause, 10 ms each, and the run went on.
  EXPECT_EQ(continuedAt - pausedAt, 490u);
}

}  // namespace
