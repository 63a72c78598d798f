#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "valve_engine.h"

namespace {

using enginetest::ValveEngine;
using enginetest::ValveTest;

class AdvanceTest : public ValveTest {
 protected:
  ValveEngine& Engine() {
    auto& e = MakeEngine();
    EXPECT_EQ(e.SetXResolutions(file_), TRUE);  // 15 rows between two valves
    ORVERROR_ClearError();
    return e;
  }
};

TEST_F(AdvanceTest, ValvesEngraveRowsOneValveDistanceApart) {
  auto& e = Engine();
  CAdvanceSpiralSingle& a = *e.GetAdvance();
  e.m_dwBlocksLoaded = 100;
  EXPECT_EQ(a.GetValveRowIndex(0), 70.0);
  EXPECT_EQ(a.GetValveRowIndex(1), 85.0);
  EXPECT_EQ(a.GetValveRowIndex(2), 100.0);

  // Corrections at 30 p/mm (the multibeam resolution: 15 rows / 0.5 mm): 1.5 rows round away from 0.
  double corr[3] = {0.05, -0.05, 0.01};
  e.m_pdbValveCorrX = corr;
  EXPECT_EQ(a.GetValveRowIndex(0), 72.0);
  EXPECT_EQ(a.GetValveRowIndex(1), 83.0);
  EXPECT_EQ(a.GetValveRowIndex(2), 100.0);
  e.m_pdbValveCorrX = nullptr;
}

TEST_F(AdvanceTest, TheAdvanceResolutionNeverFallsBelowFive) {
  auto& e = Engine();
  e.RowsBetweenTwoValves = 2;
  e.ValveDistanceMeasuredMM = 0.5;
  EXPECT_EQ(e.CreateAdvance(), TRUE);
  e.SetResolutionsPending(0);
  EXPECT_EQ(e.GetResXForAdvance(), 5.0);
  EXPECT_EQ(e.GetResXForMultibeam(), 2.0 / e.ValveDistanceMM);  // no floor
  // Kept for the advance object: a later change of the rows is not seen.
  e.RowsBetweenTwoValves = 30;
  EXPECT_EQ(e.GetResXForAdvance(), 5.0);
  EXPECT_EQ(e.CreateAdvance(), TRUE);
  e.SetResolutionsPending(0);
  EXPECT_EQ(e.GetResXForAdvance(), 60.0);
  // Without an advance object both answer 10 with 2001.
  e.DropAdvance();
  EXPECT_EQ(e.GetResXForAdvance(), 10.0);
  EXPECT_EQ(ORVERROR_GetLastError(), 2001u);
}

TEST_F(AdvanceTest, AFailedResolutionStepAnswersFive) {
  auto& e = MakeEngine();
  HDWSETUP_SetSetupValue(6, 0.01);  // 0.3 rows between two valves
  HDWSETUP_SetSetupValue(7, 0.01);
  EXPECT_EQ(e.GetResXForAdvance(), 5.0);
  EXPECT_EQ(ORVERROR_GetLastError(), 2109u);
}

TEST_F(AdvanceTest, HeadStepsCarryTheirRoundingToTheNextBlock) {
  auto& e = Engine();  // 30 p/mm for the advance: 1/30 mm a block
  const double ascent = ORVDEVIC_GetSpindleAscent();
  ASSERT_GT(ascent, 0.0);
  double rest = 0.0;
  uint64_t sum = 0;
  for (int b = 0; b < 1000; ++b) {
    rest += 1.0 / 30.0;
    const auto want = static_cast<DWORD>(rest / ascent + 0.5);
    rest -= want * ascent;
    sum += want;
    e.AdvanceSpindle();
    ASSERT_EQ(e.m_dwRowSteps, want) << b;
  }
  EXPECT_EQ(e.m_dwTotalSteps, sum);
  // 1000 rows of 1/30 mm, within one step of rounding.
  EXPECT_NEAR(sum * ascent, 1000.0 / 30.0, ascent);
}

// pos = resX x step x begin + index x step, wrapped into a third of the file
// (one plane), plus the valve's third of the file.
TEST_F(AdvanceTest, RowPositionsFollowTheValveIndexWrapAndTakeTheValvesThird) {
  auto& e = Engine();
  e.m_dwPixelX = 300;
  e.m_dwPixelY = 8;
  e.m_wFileType = FT_SEP;
  e.m_dbRowStep = 0.5;
  e.m_dbEngBegin = 2.0;  // 30 p/mm x 0.5 x 2 mm = 30 rows
  const double resX = e.GetResXForMultibeam();
  ASSERT_EQ(resX, 30.0);
  for (DWORD loaded : {0u, 100u, 500u, 1234u}) {
    e.m_dwBlocksLoaded = loaded;
    for (DWORD v = 0; v < 3; ++v) {
      e.m_dwActValve = v;
      const double index = loaded + (static_cast<double>(v) - 2.0) * 15;
      double pos = resX * 0.5 * 2.0 + index * 0.5;
      pos = pos < 0 ? 0 : std::fmod(pos, 100.0);
      pos += (2 - v) * 100;
      const DWORD before = e.m_adwRow[2];
      e.CalcNextRowPosition();
      EXPECT_DOUBLE_EQ(e.m_dbRowPosition, pos) << loaded << " valve " << v;
      EXPECT_EQ(e.m_adwRow[2], static_cast<DWORD>(pos));
      EXPECT_EQ(e.m_adwRow[1], before);
    }
  }
}

// Each whole pass over the file's rows moves the repeat by the drop, within one turn.
TEST_F(AdvanceTest, TheRepeatOffsetGrowsByTheDropPerPassOverTheFile) {
  auto& e = Engine();
  e.m_dwPixelX = 100;
  e.m_dwPulsesPerTurn = 1000;
  e.m_wRowPixels = 1000;
  e.m_dwRowShift = 30;
  struct Case {
    double position;
    DWORD offset;
  } cases[] = {{50, 0}, {250, 60}, {3300, 990}, {3400, 20}, {4e9, 0}, {-5, 0}};
  for (const Case& c : cases) {
    e.m_dwRepeatOffset = 7;
    e.m_dbRowPosition = c.position;
    e.WrapRepeatRow();
    EXPECT_EQ(e.m_dwRepeatOffset, c.offset) << c.position;
  }
  e.m_dwRowShift = 0;  // no drop: the offset stays
  e.m_dwRepeatOffset = 7;
  e.m_dbRowPosition = 250;
  e.WrapRepeatRow();
  EXPECT_EQ(e.m_dwRepeatOffset, 7u);
}

// The raster runs on over the files: the valve's row plus the rows of the files before.
TEST_F(AdvanceTest, TheFileRowCountsOnFromTheRowsBeforeThisFile) {
  auto& e = Engine();
  e.m_dwRowsDoneAtFileStart = 1000;
  e.m_dwBlocksLoaded = 100;
  e.m_dwActValve = 2;
  EXPECT_EQ(e.AdvanceHelper(), 1100u);
  e.m_dwBlocksLoaded = 10;
  e.m_dwActValve = 0;  // 20 rows before the pattern
  EXPECT_EQ(e.AdvanceHelper(), 1000u);
}

TEST_F(AdvanceTest, TheFileEndsWhenTheTrailingValvePassesTheRowsToEngrave) {
  auto& e = Engine();
  CAdvanceSpiralSingle& a = *e.GetAdvance();
  e.m_dwRowsToEngrave = 300;
  BOOL end = 0;
  e.m_dwBlocksLoaded = 330;  // trailing valve at 300: not beyond
  EXPECT_EQ(a.CheckGravEndAdvance(&end), TRUE);
  EXPECT_EQ(end, 0);
  e.m_dwBlocksLoaded = 331;  // the leading valve is long past
  EXPECT_EQ(a.CheckGravEndAdvance(&end), FALSE);
  EXPECT_EQ(end, 1);
  end = 0;
  e.m_dwBlocksLoaded = 0;
  ORVERROR_SetLastDebugError(1021, 0, "test", 1);
  EXPECT_EQ(a.CheckGravEndAdvance(&end), FALSE);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(a.CycleEnd(&end), FALSE);
}

// Head moves of the sim: count and direction.
struct HeadMoves {
  int count = 0;
  int64_t last = 0;
};
HeadMoves MovesOfTheHead() {
  HeadMoves m;
  for (const auto& r : iocards::sim::Moves())
    if (r.axis == "head") {
      ++m.count;
      m.last = r.to - r.from;
    }
  return m;
}

TEST_F(AdvanceTest, TheStartMoveAddsTheValveGeometryToTheScreenStart) {
  struct Case {
    DWORD channels, offset, count;
    double setupCount, startPosX, want;  // want 0: no move
  } cases[] = {
      {4, 0, 3, 3, 20.0, 30.0},                // (4 - 0 - 3) x 15 - 15 = 0 rows
      {4, 0, 2, 2, 20.0, 30.5},                // (4 - 0 - 2) x 15 - 15 = 15 rows at 30 p/mm
      {4, 1, 1, 1, 20.0, 30.0},                // one valve: the screen start alone
      {4, 0, 3, 3, -10.0, 0.0},                // start 0: no move
      {4, 0, 3, 3, -15.0, 0.0},
  };
  for (const Case& c : cases) {
    HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, c.setupCount);
    burnjob::EngineSetup()->dbStartPosX = c.startPosX;
    auto& e = Engine();
    e.m_dwChannels = c.channels;
    e.ValveStartOffset = c.offset;
    e.ValveCount = c.count;
    iocards::sim::ClearRecords();
    double start = -1.0;
    EXPECT_EQ(e.GetAdvance()->MoveToEngStartXPosition(&start), TRUE);
    if (c.want > 0.0) {
      EXPECT_DOUBLE_EQ(start, c.want) << c.count << " " << c.startPosX;
      EXPECT_EQ(MovesOfTheHead().count, 1);
      EXPECT_GT(MovesOfTheHead().last, 0);
    } else {
      EXPECT_EQ(start, -1.0);
      EXPECT_EQ(MovesOfTheHead().count, 0);
    }
  }
}

std::vector<std::string> CommandTexts() {
  std::vector<std::string> texts;
  for (const auto& c : iocards::sim::Commands()) texts.push_back(c.text);
  return texts;
}
bool Contains(const std::vector<std::string>& all, const std::vector<std::string>& part) {
  return !part.empty() && std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

// The end of the last file closes the shutter, and of the last pass stops the drum too.
TEST_F(AdvanceTest, TheStepEndClosesTheMachineAfterTheLastFile) {
  HORV second = MakeFile(5.0, 30.0);
  *burnjob::EngineSetup() = MakeSetup({file_, second});
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 2.0);
  iocards::sim::ClearRecords();
  ORVDEVIC_SetShutterOpen(0);
  const auto shutter = CommandTexts();
  iocards::sim::ClearRecords();
  ORVDEVIC_MotorOff();
  const auto motor = CommandTexts();
  struct Case {
    int file, pass;
    bool shutterClosed, motorOff;
  } cases[] = {{0, 1, false, false}, {1, 0, true, false}, {1, 1, true, true}};
  for (const Case& c : cases) {
    auto& e = Engine();
    e.SetFile(c.file);
    e.SetPass(c.pass);
    e.m_dbHeadPosMM = 0.0;
    iocards::sim::ClearRecords();
    EXPECT_EQ(e.GetAdvance()->StepEnd(FALSE), TRUE);
    EXPECT_TRUE(iocards::sim::Commands().empty());
    EXPECT_EQ(e.GetAdvance()->StepEnd(TRUE), TRUE);
    const auto sent = CommandTexts();
    EXPECT_EQ(Contains(sent, shutter), c.shutterClosed) << c.file << " " << c.pass;
    EXPECT_EQ(Contains(sent, motor), c.motorOff) << c.file << " " << c.pass;
    EXPECT_GT(e.m_dbHeadPosMM, 0.0);  // the end move ran
  }
}

TEST_F(AdvanceTest, TheEndMoveRoundsToStepsAndKeepsItsSign) {
  HORV second = MakeFile(5.0, 30.0);
  *burnjob::EngineSetup() = MakeSetup({file_, second});
  auto& e = Engine();
  const double ascent = ORVDEVIC_GetSpindleAscent();
  e.SetFile(1);
  CAdvanceSpirInterlaced& a = *e.GetAdvance()->GetInterlaced();
  for (double head : {3.0, 20.0, 15.0 - 0.4 * ascent, 15.0 - 0.6 * ascent, 3.0 + 0.3 * ascent}) {
    e.m_dbHeadPosMM = head;
    e.m_dwTotalSteps = 1000000;
    iocards::sim::ClearRecords();
    EXPECT_EQ(a.MoveToEndPosition(), TRUE);
    const double diff = 15.0 - head;  // both files' widths
    const auto steps = static_cast<DWORD>(std::fabs(diff) / ascent + 0.5);
    EXPECT_DOUBLE_EQ(e.m_dbHeadPosMM, head + (diff < 0 ? -1.0 : 1.0) * steps * ascent) << head;
    EXPECT_EQ(e.m_dwTotalSteps, diff < 0 ? 1000000 - steps : 1000000 + steps);
    HeadMoves m = MovesOfTheHead();
    EXPECT_EQ(m.count, steps == 0 ? 0 : 1) << head;
    if (steps) {
      EXPECT_EQ(m.last < 0, diff < 0) << head;
    }
  }
  // The second pass ends one whole record further.
  e.SetPass(1);
  e.m_dbHeadPosMM = 15.0;
  EXPECT_EQ(a.MoveToEndPosition(), TRUE);
  EXPECT_NEAR(e.m_dbHeadPosMM, 30.0, ascent);
}

}  // namespace
