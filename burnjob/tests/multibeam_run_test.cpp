// The multi-valve engine's file run on the emulated machine (group 4): the
// block loop against the simulated card on virtual time, pause, stop, the
// device check, the power-failure resume, and the steps around the loop.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "lyxio_codes.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "valve_engine.h"
#include "winsys/winsys.h"

namespace {

using namespace burnjob;
using enginetest::EngineTest;
using enginetest::ValveEngine;
using enginetest::ValveTest;
using Bytes = std::vector<BYTE>;
using Params = std::map<KGVINDEX, double>;

constexpr int kRows = 16;  // 2 mm at 8 rows per mm
// Valve k of 3, 4 rows apart, engraves while b + (k - 2) 4 lies in 0 .. 15,
// each valve within its own third of the file: blocks 0 .. 23 hold data.
constexpr int kDataBlocks = 24;

int g_laserValues = 0;
void CountLaserValues() { ++g_laserValues; }

// Every row has set and clear pixels, so every row a valve reads holds data.
std::vector<Bytes> PatternRows() {
  std::vector<Bytes> rows(kRows, Bytes(8));
  for (int r = 0; r < kRows; ++r)
    for (int j = 0; j < 8; ++j) rows[r][j] = static_cast<BYTE>(((r * 37 + j * 11) & 0x7E) | 0x01);
  return rows;
}

Params PatternValues(double resX) {
  return {{KGV_PIXEL_X, kRows},        {KGV_PIXEL_Y, 64},          {KGV_RES_X, 8},       {KGV_RES_Y, 32},
          {KGV_WIDTH, 2},              {KGV_HEIGHT, 2},            {KGV_ENG_REPEAT_WIDTH, 2},
          {KGV_ENG_REPEAT_HEIGHT, 2},  {KGV_ENG_REPEATS, 1},       {KGV_ENG_RES_X, resX}, {KGV_ENG_RES_Y, 32},
          {KGV_ENG_WIDTH, 2},          {KGV_ENG_SPEED, 1.0},       {KGV_ENG_MODE, 0},    {KGV_ENDLESS, 0},
          {KGV_END_OFFSET_X, -5}};
}

DWORD Error() { return ORVERROR_IsError() ? ORVERROR_GetLastError() : 0; }

class MultibeamRunTest : public EngineTest {
 protected:
  MultibeamRunTest() {
    ORVDEVIC_OverrideMaschinenTypeForTests(&type_);
    rigsetup::SetDefaultPath(home_.Path() + "/");
    HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, 3.0);
    HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, 0.0);
    HDWSETUP_SetSetupValue(SETUP_VALVE_DISTANCE_MM, 0.5);
    HDWSETUP_SetSetupValue(SETUP_VALVE_DISTANCE_MEASURED_MM, 0.5);
    HDWSETUP_SetSetupValue(SETUP_MIN_VRES_MULTIBEAM, 24.0);
    HDWSETUP_SetSetupValue(SETUP_PRINT_PROTOCOL, 0.0);
    hooks_.pfnBroadcastLaserValues = &CountLaserValues;
    ORVLYXIO_SetHost(&host_, &hooks_);
    g_laserValues = 0;
    file_ = Written("valves.sep", 8.0);
  }

  HORV Written(const std::string& name, double resX) {
    const std::string path = home_.File(name);
    const std::vector<Bytes> rows = PatternRows();
    {
      HORV w = ORVFILE_CreateORVEx(path.c_str(), kRows, 64, 0, PUB_GREY8);
      EXPECT_NE(w, 0u);
      CBuffer b(128150);
      for (int r = 0; r < kRows; ++r) {
        std::copy(rows[r].begin(), rows[r].end(), b.GetData());
        EXPECT_EQ(ORVFILE_WriteRow(w, static_cast<DWORD>(r), b, 8), 1) << r;
      }
      EXPECT_EQ(ORVFILE_WriteRowlenInfo(w), 1);
      EXPECT_EQ(ORVFILE_CloseORV(w), 1);
      ORVFILE_DeleteHandle(w);
    }
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER), 1);
    // After the open: it resets the engraving values.
    for (const auto& [index, value] : PatternValues(resX)) ORVFILE_SetParameter(h, index, value, WORD{1});
    handles_.push_back(h);
    return h;
  }

  // A power-failure resume at the distance, as the profile asks it, on a job
  // of the width.
  void AskResume(double widthMM, const char* distance) {
    ORVERROR_ClearError();
    ORVFILE_SetParameter(file_, KGV_ENG_WIDTH, widthMM, WORD{1});
    winsys::WriteProfileInt("Settings", "RecoverFromPowerFailure", 1);
    winsys::WriteProfileString("Settings", "RecoverFromPowerFailureDistance", distance);
  }

  CEngraveSetup Record(const std::vector<HORV>& files) const {
    CEngraveSetup s = MakeSetup(files);
    for (int i = 0; i < 256; ++i) s.DeviceGraph[i] = static_cast<BYTE>(i);
    s.dbStartPosX = 0.0;
    s.dbCalibCircum = 640.0;
    s.lCalibSteps = 7777;
    return s;
  }

  // One run of the file; the blocks the card was given.
  BOOL Run(std::vector<iocards::BlockRecord>* blocks, const std::vector<HORV>& files = {}) {
    iocards::sim::ClearRecords();
    CEngraveSetup setup = Record(files.empty() ? std::vector<HORV>{file_} : files);
    const BOOL result = ORVLYXIO_EngraveAllFiles(&setup, 0);
    *blocks = iocards::sim::Blocks();
    return result;
  }

  static std::vector<Bytes> Data(const std::vector<iocards::BlockRecord>& blocks) {
    std::vector<Bytes> d;
    for (const auto& b : blocks) d.push_back(b.data);
    return d;
  }

  // The last head move and its length in mm.
  static double LastHeadMoveMM() {
    double mm = 0.0;
    for (const auto& m : iocards::sim::Moves())
      if (m.axis == "head") mm = static_cast<double>(m.to - m.from) * ORVDEVIC_GetSpindleAscent();
    return mm;
  }

  SMASCHINENTYPE type_{2, 0, MASCHINENGRUPPE_MULTIBEAM, MASCHINENTYPE_FLEXOQOR};
  SHostState host_;
  SHostHooks hooks_;
  HORV file_ = 0;
};

TEST_F(MultibeamRunTest, EveryBlockIsWrittenAndTriggeredOnceAndTheLoopDrains) {
  std::vector<iocards::BlockRecord> blocks;
  ASSERT_EQ(Run(&blocks), TRUE) << Error();
  ASSERT_EQ(blocks.size(), static_cast<size_t>(kDataBlocks));
  for (size_t n = 0; n < blocks.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_NE(blocks[n].triggeredMs, 0u);
    EXPECT_NE(blocks[n].engravedMs, 0u);
    EXPECT_EQ(blocks[n].bank, n % 4) << "the engine's banks 0 to R - 1 per cycle";
    if (n > 0) {
      EXPECT_GE(blocks[n].writtenMs, blocks[n - 1].triggeredMs) << "written after the last trigger";
    }
  }
  EXPECT_EQ(host_.m_nBlocksInBuffer, 0);
  EXPECT_DOUBLE_EQ(host_.m_dbSecondsPerTurn, 0.64);
  EXPECT_EQ(g_laserValues, 1);
  const std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
  EXPECT_EQ(log.find("not all steps are done"), std::string::npos);
  EXPECT_NE(log.find("Zeit zum Laden ......0.480ms"), std::string::npos);
  double area = 0.0;
  DWORD count = 0;
  ORVFILE_GetParameter(file_, KGV_OPEN_AREA, area);
  ORVFILE_GetParameter(file_, KGV_ENG_COUNT, count);
  EXPECT_GT(area, 0.0);
  EXPECT_EQ(count, 1u);
}

// Until the library has written its first block the stopwatch reads 0, so
// the first cycle loads all its banks and writes them only in the drain.
TEST_F(MultibeamRunTest, TheFirstCycleWritesOnlyInTheDrain) {
  burnjob::Family().blockWatch = CStopWatch();
  int most = 0;
  enginetest::InstallPump([&](int) {
    if (iocards::sim::Blocks().empty() && host_.m_nBlocksInBuffer > most) most = host_.m_nBlocksInBuffer;
  });
  std::vector<iocards::BlockRecord> blocks;
  ASSERT_EQ(Run(&blocks), TRUE) << Error();
  EXPECT_EQ(most, 4);
  EXPECT_EQ(blocks.size(), static_cast<size_t>(kDataBlocks));
}

// A multi-valve engine one of whose blocks takes a second to prepare, longer
// than the loading time; it notes what waits for the card at the progress
// step after that block.
class SlowBlockEngine : public CMultibeamTheFiles {
 public:
  static inline int slowBlock = -1;
  static inline int waitingAfterSlow = -1;
  static CEngTheFiles* Make() { return new SlowBlockEngine; }
  BOOL PrepareBlock(BOOL* hasData) override {
    if (prepared_++ == slowBlock) {
      winsys::Sleep(1000);
      watching_ = true;
    }
    return CMultibeamTheFiles::PrepareBlock(hasData);
  }
  void ShowProgress(int mode, double step, int threshold) override {
    if (watching_) waitingAfterSlow = burnjob::HostState()->m_nBlocksInBuffer;
    watching_ = false;
    CMultibeamTheFiles::ShowProgress(mode, step, threshold);
  }

 private:
  int prepared_ = 0;
  bool watching_ = false;
};

// Once the loading time has passed, one block is written, and two when more
// than three wait. Blocks 6 and 7 are the third and fourth of the second
// cycle, which otherwise writes only in its drain.
TEST_F(MultibeamRunTest, AfterTheLoadingTimeTwoBlocksAreWrittenWhenMoreThanThreeWait) {
  ORVLYXIO_SetEngineFactoryForTests(MASCHINENGRUPPE_MULTIBEAM, SlowBlockEngine::Make);
  struct FactoryReset {
    ~FactoryReset() { ORVLYXIO_SetEngineFactoryForTests(MASCHINENGRUPPE_MULTIBEAM, nullptr); }
  } reset;
  struct Case {
    int slowBlock;
    int waiting;  // after the writes: 3 - 1 and 4 - 2
  };
  for (const Case c : {Case{6, 2}, Case{7, 2}}) {
    SCOPED_TRACE(c.slowBlock);
    SlowBlockEngine::slowBlock = c.slowBlock;
    SlowBlockEngine::waitingAfterSlow = -1;
    std::vector<iocards::BlockRecord> blocks;
    ASSERT_EQ(Run(&blocks), TRUE) << Error();
    EXPECT_EQ(SlowBlockEngine::waitingAfterSlow, c.waiting);
    EXPECT_EQ(blocks.size(), static_cast<size_t>(kDataBlocks));
  }
}

TEST_F(MultibeamRunTest, PauseAndContinueAndADeviceFaultAnsweredWithAPauseLoseNoBlock) {
  std::vector<iocards::BlockRecord> reference, blocks;
  ASSERT_EQ(Run(&reference), TRUE) << Error();

  int running = 0, paused = 0;
  enginetest::InstallPump([&](int) {
    const int state = burnjob::GetEngraveState();
    if (state == ENGRAVESTATE_RUNNING && ++running == 10) ORVLYXIO_UserAction(USERACTION_PAUSE);
    if (state == ENGRAVESTATE_PAUSED && ++paused == 20) ORVLYXIO_UserAction(USERACTION_CONTINUE);
  });
  ASSERT_EQ(Run(&blocks), TRUE) << Error();
  EXPECT_EQ(paused, 20);
  EXPECT_EQ(Data(blocks), Data(reference));

  // The operator application pauses on the error message; the test continues.
  running = paused = 0;
  int errors = 0;
  init_.pfnHdwCallback = [](WORD code, double, DWORD_PTR) {
    if (code == GUIMSG_ERROR) {
      iocards::sim::SetFaults({});
      iocards::sim::SetStatusWord(0x0801);
      ORVLYXIO_UserAction(USERACTION_PAUSE);
    }
    return 0;
  };
  enginetest::InstallPump([&](int) {
    const int state = burnjob::GetEngraveState();
    if (state == ENGRAVESTATE_RUNNING && ++running == 10) {
      iocards::Faults f;
      f.deviceNotReady = true;
      iocards::sim::SetFaults(f);
      iocards::sim::SetStatusWord(0);
      ++errors;
    }
    if (state == ENGRAVESTATE_PAUSED && ++paused == 20) ORVLYXIO_UserAction(USERACTION_CONTINUE);
  });
  ASSERT_EQ(Run(&blocks), TRUE) << Error();
  init_.pfnHdwCallback = enginetest::RecordingCallback;
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(paused, 20);
  EXPECT_EQ(Data(blocks), Data(reference));
}

TEST_F(MultibeamRunTest, AStopEndsWithAPrefixOfTheBlocksAndTheEndOffsetMove) {
  std::vector<iocards::BlockRecord> reference, blocks;
  ASSERT_EQ(Run(&reference), TRUE) << Error();
  int running = 0;
  enginetest::InstallPump([&](int) {
    if (burnjob::GetEngraveState() == ENGRAVESTATE_RUNNING && ++running == 10)
      ORVLYXIO_UserAction(USERACTION_STOP);
  });
  EXPECT_EQ(Run(&blocks), FALSE);
  EXPECT_EQ(Error(), 2002u);
  ASSERT_LT(blocks.size(), reference.size());
  ASSERT_GT(blocks.size(), 0u);
  for (size_t n = 0; n < blocks.size(); ++n) EXPECT_EQ(blocks[n].data, reference[n].data) << n;
  EXPECT_NEAR(LastHeadMoveMM(), -5.0, ORVDEVIC_GetSpindleAscent());
}

// The head stands at the distance already: nothing is written or moved before
// it, then the card gets the tail of a full run's blocks.
TEST_F(MultibeamRunTest, AResumeAtADistanceWritesOnlyTheTail) {
  std::vector<iocards::BlockRecord> reference, blocks;
  ASSERT_EQ(Run(&reference), TRUE) << Error();
  winsys::WriteProfileInt("Settings", "RecoverFromPowerFailure", 1);
  winsys::WriteProfileString("Settings", "RecoverFromPowerFailureDistance", "1.5");
  ASSERT_EQ(Run(&blocks), TRUE) << Error();
  EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", 9), 0);
  ASSERT_GT(blocks.size(), 0u);
  ASSERT_LT(blocks.size(), reference.size());
  const size_t skipped = reference.size() - blocks.size();
  for (size_t n = 0; n < blocks.size(); ++n) EXPECT_EQ(blocks[n].data, reference[skipped + n].data) << n;
  // 1.5 mm at 8 rows per mm: the twelfth block reaches it.
  EXPECT_NEAR(static_cast<double>(skipped), 12.0, 1.0);
  for (const auto& m : iocards::sim::Moves())
    if (m.command == "advance" || m.command == "step") {
      EXPECT_GE(m.timeMs, blocks[0].writtenMs) << m.command;
    }
}

// A distance beyond what the job's head travel can reach is refused before
// any block or head move, naming the distance and that reach; the resume
// stays asked for. Three valves 0.5 mm apart travel the width and 1 mm more.
TEST_F(MultibeamRunTest, AResumeDistanceBeyondTheJobIsRefusedBeforeAnythingMoves) {
  struct Case {
    double widthMM;
    double correctionMM;  // the first valve's X correction: rows more to travel, rounded
    const char* distance;
    const char* reach;
  };
  for (const Case c : {Case{1.5, 0.0, "3.0", "2.630 mm"}, Case{2.0, 0.0, "3.5", "3.130 mm"},
                       Case{1.5, 0.3125, "3.5", "3.005 mm"}}) {
    SCOPED_TRACE(c.distance);
    AskResume(c.widthMM, c.distance);
    HDWSETUP_SetCustomArray("ValveXYCorrectionMM", 0, c.correctionMM);
    enginetest::ShownTexts shown;
    faultbook::SetMessageSink(&shown);
    std::vector<iocards::BlockRecord> blocks;
    EXPECT_EQ(Run(&blocks), FALSE);
    faultbook::SetMessageSink(nullptr);
    EXPECT_EQ(Error(), ERR_VALUE_OUT_OF_RANGE);
    EXPECT_TRUE(blocks.empty());
    for (const auto& m : iocards::sim::Moves()) EXPECT_NE(m.axis, "head") << m.command;
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_NE(shown.texts[0].find(std::string(c.distance) + "00 mm lies beyond"), std::string::npos) << shown.texts[0];
    EXPECT_NE(shown.texts[0].find(std::string("at most ") + c.reach), std::string::npos) << shown.texts[0];
    EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", 9), 1);
  }
  HDWSETUP_SetCustomArray("ValveXYCorrectionMM", 0, 0.0);
}

// The reach is a bound: distances inside it resume, up to the furthest the
// head gets to (2.5 mm on 1.5 mm, 3 mm on 2 mm); one beyond the head's end but
// inside the bound is refused at the end of the run, naming where it ended.
TEST_F(MultibeamRunTest, AResumeDistanceInsideTheReachResumesOrFailsAtTheEnd) {
  struct Case {
    double widthMM;
    const char* distance;
    BOOL result;
  };
  for (const Case c : {Case{1.5, "2.4", TRUE}, Case{1.5, "2.5", TRUE}, Case{2.0, "3.0", TRUE}, Case{1.5, "2.55", FALSE}}) {
    SCOPED_TRACE(c.distance);
    AskResume(c.widthMM, c.distance);
    enginetest::ShownTexts shown;
    faultbook::SetMessageSink(&shown);
    std::vector<iocards::BlockRecord> blocks;
    EXPECT_EQ(Run(&blocks), c.result) << Error();
    faultbook::SetMessageSink(nullptr);
    if (c.result) {
      EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", 9), 0);
      EXPECT_TRUE(shown.texts.empty());
    } else {
      EXPECT_EQ(Error(), ERR_VALUE_OUT_OF_RANGE);
      EXPECT_TRUE(blocks.empty());
      ASSERT_EQ(shown.texts.size(), 1u);
      EXPECT_NE(shown.texts[0].find("its head travel ends at 2.500 mm"), std::string::npos) << shown.texts[0];
      EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", 9), 1);
    }
  }
}

// A card that never frees a bank ends the wait after about 20 revolutions.
TEST_F(MultibeamRunTest, ACardThatTakesNoBlockEndsTheRunWith2108) {
  iocards::Faults f;
  f.cardStalled = true;
  iocards::sim::SetFaults(f);
  const uint64_t start = winsys::NowMs();
  std::vector<iocards::BlockRecord> blocks;
  EXPECT_EQ(Run(&blocks), FALSE);
  EXPECT_EQ(Error(), 2108u);
  EXPECT_EQ(blocks.size(), 2u) << "both of the card's banks";
  EXPECT_LT(winsys::NowMs() - start, 60000u);
  iocards::sim::SetFaults({});
}

// A later pass engraves each file with its own rows between valves.
TEST_F(MultibeamRunTest, LaterPassesTakeEachFilesOwnValveRows) {
  const HORV fine = Written("fine.sep", 16.0);  // 8 rows between valves, 32 rows: 48 blocks
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 2.0);
  std::vector<iocards::BlockRecord> blocks;
  ASSERT_EQ(Run(&blocks, {file_, fine}), TRUE) << Error();
  ASSERT_EQ(blocks.size(), 2u * (kDataBlocks + 48));
  for (size_t n = 0; n < kDataBlocks; ++n) {
    const size_t second = kDataBlocks + 48 + n;
    EXPECT_EQ(blocks[second].data, blocks[n].data) << n;
    EXPECT_EQ(blocks[second].bank, n % 4) << n;
  }
}

// ---- Steps around the loop ----------------------------------------------------------

using RunStepTest = ValveTest;

TEST_F(RunStepTest, TheResumeDistanceIsReadOnceAndOnlyAsADistance) {
  struct Case {
    int flag;
    const char* text;
    double expected;
  };
  for (const Case c : {Case{1, "120.0", 120.0}, Case{1, "-5", 0.0}, Case{1, "nan", 0.0}, Case{1, "inf", 0.0},
                       Case{1, "", 0.0}, Case{0, "120.0", 7.0}}) {
    SCOPED_TRACE(c.text);
    ValveEngine& e = MakeEngine();
    e.m_dbRecoverDistanceMM = 7.0;
    winsys::WriteProfileInt("Settings", "RecoverFromPowerFailure", c.flag);
    winsys::WriteProfileString("Settings", "RecoverFromPowerFailureDistance", c.text);
    e.ReadRecoverDistance();
    EXPECT_EQ(e.m_dbRecoverDistanceMM, c.expected);
    EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", 9), 0);
  }
}

// The resume ends once the head has reached the distance, not only once it is past it.
TEST_F(RunStepTest, TheResumeEndsWhenTheHeadReachesTheDistance) {
  struct Case {
    double headMM;
    double expected;
  };
  for (const Case c : {Case{119.9, 120.0}, Case{120.0, 0.0}, Case{120.1, 0.0}}) {
    SCOPED_TRACE(c.headMM);
    ValveEngine& e = MakeEngine();
    e.m_dbRecoverDistanceMM = 120.0;
    e.m_dbHeadPosMM = c.headMM;
    e.ResumeCheck();
    EXPECT_EQ(e.m_dbRecoverDistanceMM, c.expected);
  }
}

TEST_F(RunStepTest, ASlowRefillClosesTheShutterAtTheNextOne) {
  ValveEngine& e = MakeEngine();
  e.m_hCurrentFile = file_;
  auto shutter = [] {
    std::string s;
    for (const auto& c : iocards::sim::Commands())
      if (c.text == "Bo" || c.text == "Bc") s += c.text;
    return s;
  };
  e.SetShutterCloseOnRefresh(0);
  e.RefreshCache(0);
  EXPECT_EQ(shutter(), "");
  e.SetShutterCloseOnRefresh(1);
  e.RefreshCache(0);
  EXPECT_EQ(shutter(), "BcBo");
}

TEST_F(RunStepTest, OpenAreaOfNoRowsIsZero) {
  ValveEngine& e = MakeEngine();
  e.m_hCurrentFile = file_;
  e.m_dwPulsesPerTurn = 100;
  e.m_qwSetPixels = 0;
  e.m_dwRowCounter = 0;
  ORVFILE_SetParameter(file_, KGV_OPEN_AREA, 55.0, WORD{1});
  EXPECT_EQ(e.StoreOpenArea(), TRUE);
  double area = -1.0;
  ORVFILE_GetParameter(file_, KGV_OPEN_AREA, area);
  EXPECT_EQ(area, 0.0);
  e.m_dwRowCounter = 4;
  e.m_qwSetPixels = 250;  // 2 whole turns over 4 rows
  EXPECT_EQ(e.StoreOpenArea(), TRUE);
  ORVFILE_GetParameter(file_, KGV_OPEN_AREA, area);
  EXPECT_DOUBLE_EQ(area, 50.0);
}

TEST_F(RunStepTest, BanksBeyondTheCapAreRefusedBeforeAnyAllocation) {
  ValveEngine& e = MakeEngine();
  e.m_dwPulsesPerTurn = 20000;
  e.RowsBetweenTwoValves = 100000;  // 10,000 bytes a bank
  EXPECT_EQ(e.RequestMemory(), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 5u);
  EXPECT_EQ(e.m_ppCBufferBank, nullptr);
  ORVERROR_ClearError();
  e.RowsBetweenTwoValves = 15;
  EXPECT_EQ(e.RequestMemory(), TRUE);
}

// Without a callback nobody would hear of the fault: the run pauses, as the
// single-beam check does.
TEST_F(RunStepTest, ADeviceNotReadyWithoutACallbackPausesTheRun) {
  ValveEngine& e = MakeEngine();
  init_.pfnHdwCallback = nullptr;
  iocards::Faults f;
  f.deviceNotReady = true;
  iocards::sim::SetFaults(f);
  iocards::sim::SetStatusWord(0);
  burnjob::SetEngraveState(ENGRAVESTATE_RUNNING);
  BOOL end = FALSE;
  EXPECT_EQ(e.CheckDevice(&end), TRUE);
  EXPECT_EQ(end, FALSE);
  EXPECT_EQ(burnjob::GetEngraveState(), ENGRAVESTATE_PAUSED);
  EXPECT_FALSE(ORVERROR_IsError());
  init_.pfnHdwCallback = enginetest::RecordingCallback;
  iocards::sim::SetFaults({});
  iocards::sim::SetStatusWord(0x0801);
  // A pending error ends the loop at once.
  ORVERROR_SetLastDebugError(1021, 0, "test", 1);
  EXPECT_EQ(e.CheckDevice(&end), FALSE);
}

}  // namespace
