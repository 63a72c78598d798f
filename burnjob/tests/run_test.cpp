// One output run: passes and files, the moves around it, progress, stops,
// throws and what is refused before anything moves.

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "lyxio_codes.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "winsys/winsys.h"

namespace {

using enginetest::Callback;
using enginetest::Callbacks;
using enginetest::CallbacksWith;
using enginetest::EngineTest;
using enginetest::FileCall;
using enginetest::TestEngine;
using enginetest::TheScript;
using burnjob::SETUP_HEAD_RETRACT_MM;

// Head move commands as the machine got them; the head moves 400 steps per mm.
std::string HeadMoves() {
  std::string out;
  for (const auto& m : iocards::sim::Moves()) {
    if (m.axis != "head") continue;
    if (!out.empty()) out += ' ';
    out += m.command;
  }
  return out;
}
std::string Fwd(double mm) {
  char b[16];
  std::snprintf(b, sizeof b, "Fp%06d", static_cast<int>(mm * 400 + 0.5));
  return b;
}
std::string Back(double mm) {
  char b[16];
  std::snprintf(b, sizeof b, "Hp%06d", static_cast<int>(mm * 400 + 0.5));
  return b;
}
const std::string kHome = "Hp Fp";  // to the left sensor, then off it

std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

TEST_F(EngineTest, PassesRunEveryFileAndOffsetTheCalibrationPerPass) {
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 2.0);
  HDWSETUP_SetSetupValue(SETUP_PASS_OFFSET_MM, 12.0);
  CEngraveSetup setup = MakeSetup({MakeFile(100.0, 10.0), MakeFile(50.0, 10.0)});
  setup.lCalibSteps = 100;
  ASSERT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 77), TRUE);
  const std::vector<FileCall> expected = {{0, 0, 100}, {0, 1, 100}, {1, 0, 112}, {1, 1, 112}};
  ASSERT_EQ(TheScript().files.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(TheScript().files[i].pass, expected[i].pass) << i;
    EXPECT_EQ(TheScript().files[i].file, expected[i].file) << i;
    EXPECT_EQ(TheScript().files[i].calibSteps, expected[i].calibSteps) << i;
  }
  EXPECT_EQ(burnjob::EngineSetup()->lCalibSteps, 100);  // restored after the passes
  // Progress: 3 units per row of every file of every pass, told once; the
  // file index from the counters' set-up on, then per file; every call with
  // the run's context.
  EXPECT_EQ(CallbacksWith(GUIMSG_ROWSTOTAL), (std::vector<Callback>{{GUIMSG_ROWSTOTAL, 2 * 3 * 1500.0, 77}}));
  std::vector<double> files;
  for (const Callback& c : CallbacksWith(GUIMSG_CURRENTFILE)) files.push_back(c.value);
  EXPECT_EQ(files, (std::vector<double>{0, 0, 1, 0, 1}));
  for (const Callback& c : Callbacks()) EXPECT_EQ(c.context, 77u) << c.code;
  EXPECT_EQ(TheScript().constructed, 1);
  EXPECT_EQ(TheScript().destroyed, 1);
  EXPECT_EQ(burnjob::GetEngraveState(), ENGRAVESTATE_STOPPED);
}

TEST_F(EngineTest, PassCountZeroRunsOnePassAndStoresOne) {
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 0.0);
  CEngraveSetup setup = MakeSetup({MakeFile(100.0, 10.0)});
  ASSERT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), TRUE);
  EXPECT_EQ(TheScript().files.size(), 1u);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT), 1.0);
}

TEST_F(EngineTest, MovesBeforeAndAfterFollowTestOutputAndTheReferenceSettings) {
  struct Case {
    BOOL testOutput;
    bool referenceFirst;
    bool referenceAfter;
    std::string before;
    std::string after;
  };
  const double start = 200.0;  // the 100 mm retraction stays clear of home
  const Case cases[] = {
      {0, false, false, Fwd(start), Back(100.0)},
      {0, true, false, Join({kHome, Fwd(start)}), Back(100.0)},
      {0, false, true, Fwd(start), Join({Back(100.0), kHome})},
      {0, true, true, Join({kHome, Fwd(start)}), Join({Back(100.0), kHome})},
      {1, false, false, "", ""},
      {1, true, true, "", ""},
  };
  HORV file = MakeFile(100.0, 10.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.testOutput) + std::to_string(c.referenceFirst) + std::to_string(c.referenceAfter));
    HDWSETUP_SetSetupValue(SETUP_REFERENCE_FIRST, c.referenceFirst ? 1.0 : 0.0);
    HDWSETUP_SetSetupValue(SETUP_REFERENCE_AFTER_ENGRAVE, c.referenceAfter ? 1.0 : 0.0);
    iocards::sim::ClearRecords();
    std::string before;
    TheScript().onFile = [&](TestEngine&) {
      before = HeadMoves();
      iocards::sim::ClearRecords();
      return TRUE;
    };
    CEngraveSetup setup = MakeSetup({file});
    setup.dbStartPosX = start;
    setup.bTestOutput = c.testOutput;
    EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), TRUE);
    EXPECT_EQ(before, c.before);
    EXPECT_EQ(HeadMoves(), c.after);
    // Screen pressure goes off after a real run only.
    EXPECT_EQ(TraceHas("IODVesk_RepSendTxt Xc0"), c.testOutput == 0);
  }
}

TEST_F(EngineTest, HeadRetractionAfterTheRun) {
  struct Case {
    double retract;
    std::string moves;  // after the file
    BOOL result;
    double storedRetract;
  };
  const double start = 1000.0;  // far enough out to retract 500 mm
  const Case cases[] = {
      {-1.0, Back(100.0), TRUE, 100.0},
      {0.0, "", FALSE, 0.0},
      {0.5, Back(150.0), TRUE, 0.5},  // half the head travel of 300 mm
      {0.33, Back(100.0), TRUE, 0.33},  // a third of it
      {0.8, Back(0.0), TRUE, 0.8},
      {1.0, Back(1.0), TRUE, 1.0},  // from 1 mm on the distance itself
      {700.0, Join({Back(500.0), Back(200.0)}), TRUE, 700.0},
      {1800.0, Join({Back(500.0), kHome}), TRUE, 1800.0},  // the usable screen length: home
      {2000.0, Join({Back(500.0), kHome}), TRUE, 2000.0},
  };
  HDWSETUP_SetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM, 1800.0);
  HORV file = MakeFile(100.0, 10.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.retract);
    HDWSETUP_SetSetupValue(SETUP_HEAD_RETRACT_MM, c.retract);
    TheScript().onFile = [&](TestEngine& engine) {
      engine.HeadPosMM() = 300.0;
      iocards::sim::ClearRecords();
      return TRUE;
    };
    CEngraveSetup setup = MakeSetup({file});
    setup.dbStartPosX = start;
    ORVERROR_ClearError();
    EXPECT_EQ(ORVLYXIO_EngraveAllFiles(&setup, 1), c.result);
    EXPECT_EQ(HeadMoves(), c.moves);
    EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_HEAD_RETRACT_MM), c.storedRetract);
    if (!c.result) {
      EXPECT_EQ(ORVERROR_GetLastError(), 4870u);
    }
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 16);
    ORVLYXIO_ClearLyxio();
    ASSERT_EQ(ORVLYXIO_InitLyxioSoftware(&init_), TRUE);
    ASSERT_EQ(ORVLYXIO_InitLyxioHardware(), TRUE);
  }
}

}  // namespace
