// One engraving through the running application, as an operator does it:
// start, add a file, a remark, the operator panel, the Output sheet, then the
// machine's record, the file, the protocol, the suction, the history and the
// exit checked from the outside.

#include <QAbstractButton>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <set>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QKeySequence>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <QTimer>

#include "app_run_fixture.h"
#include "cylmain/app/session_end.h"
#include "cylmain/history/history_dlg.h"
#include "cylmain/job/data_view.h"
#include "cylmain/lasers/laser_data_log.h"
#include "cylmain/output/engrave_dlg.h"
#include "cylmain/panel/disp_vesk.h"
#include "cylmain/views/screen_view.h"
#include "framework/property_sheet.h"
#include "framework/qt_sinks.h"
#include "iocards/sim_machine.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "support/card_picture.h"
#include "support/expected_picture.h"
#include "uires/resource_ids.h"
#include "winsys/winsys.h"

namespace e2eapp {
namespace {

// 64 rows of 640 one-bit pixels, each row its own arrangement; the first
// pixels (set, clear, then the row's number) tell every row and its
// inverse apart.
e2e::Pattern OneBitPattern() {
  e2e::Pattern p;
  p.pixels = 640;
  for (uint32_t r = 0; r < 64; ++r) {
    e2e::Bytes row(p.pixels);
    for (uint32_t y = 0; y < p.pixels; ++y) row[y] = ((y + 3 * r) / (1 + r % 5)) % 2 == 0 ? 1 : 0;
    row[0] = 1;
    row[1] = 0;
    for (uint32_t bit = 0; bit < 6; ++bit) row[2 + bit] = (r >> bit) & 1;
    p.rows.push_back(row);
  }
  return p;
}

// findChild needs the class's own meta-object; the views have none.
template <typename T>
T* Find(QWidget* root) {
  for (QWidget* w : root->findChildren<QWidget*>())
    if (auto* t = dynamic_cast<T*>(w)) return t;
  return nullptr;
}

// The first written block that is not as the rules of the run say, "" when
// every one is.
std::string BlocksAgainstRules(const e2e::ExpectedRun& expected, const std::vector<e2e::CardBlock>& got) {
  const auto written = expected.Written();
  if (got.size() != written.size())
    return std::to_string(got.size()) + " blocks written, " + std::to_string(written.size()) + " by the rules";
  for (size_t w = 0; w < got.size(); ++w) {
    const e2e::ExpectedBlock& x = *written[w];
    const e2e::CardBlock& g = got[w];
    const std::string at = "written block " + std::to_string(w) + " (block " + std::to_string(x.number) + "): ";
    auto differs = [&at](const char* what, uint32_t is, uint32_t rule) {
      return at + what + " " + std::to_string(is) + ", " + std::to_string(rule) + " by the rules";
    };
    if (g.dataFormat != expected.dataFormat) return differs("data format", g.dataFormat, expected.dataFormat);
    if (g.blockPixels != expected.blockPixels) return differs("block pixels", g.blockPixels, expected.blockPixels);
    if (g.rowPulses != expected.plotPulses) return differs("row pulses", g.rowPulses, expected.plotPulses);
    if (g.advanceSteps != x.steps) return differs("advance steps", g.advanceSteps, x.steps);
    if (g.data != expected.Packed(x)) return at + "its data";
  }
  return "";
}

// The picture the card got against the file, for a run that engraves the
// file one to one (its resolution, its height, one repeat, no offsets) on a
// lacquer screen in a mode below 3, where a set bit on the card is a clear
// pixel of the file. Each valve's row is blank or a row of the file with
// nothing beyond the file's height, and every row of the file's three
// thirds reached the card. "" when so.
std::string PictureAgainstPattern(const std::vector<e2e::CardBlock>& got, const e2e::Pattern& pattern,
                                  const e2e::RunPlan& run) {
  std::set<size_t> seen;
  for (size_t b = 0; b < got.size(); ++b) {
    for (int k = 0; k < run.valves; ++k) {
      const size_t c = static_cast<size_t>(run.valveOffset + k);
      const std::string at = "written block " + std::to_string(b) + ", valve " + std::to_string(k) + ": ";
      if (c >= got[b].channels.size() || got[b].channels[c].size() < pattern.pixels)
        return at + "no row of the file's height";
      const e2e::Bytes& channel = got[b].channels[c];
      if (std::all_of(channel.begin(), channel.end(), [](uint8_t v) { return v == 0; })) continue;
      if (std::any_of(channel.begin() + pattern.pixels, channel.end(), [](uint8_t v) { return v != 0; }))
        return at + "engraved beyond the file's height";
      e2e::Bytes row(pattern.pixels);
      for (uint32_t y = 0; y < pattern.pixels; ++y) row[y] = channel[y] ? 0 : 1;
      bool found = false;
      for (size_t r = 0; r < pattern.rows.size(); ++r)
        if (pattern.rows[r] == row) found = true, seen.insert(r);
      if (!found) return at + "not a row of the file";
    }
  }
  for (size_t r = 0; r < pattern.rows.size() / 3 * 3; ++r)
    if (!seen.count(r)) return "row " + std::to_string(r) + " of the file never reached the card";
  return "";
}

int SuctionOffCommands() {
  int count = 0;
  for (const iocards::CommandRecord& command : iocards::sim::Commands()) count += command.text.starts_with("Wo") ? 1 : 0;
  return count;
}

class AppRun : public AppRunTest {
 protected:
  void SetUp() override {
    AppRunTest::SetUp();
    pattern_ = OneBitPattern();
  }

  // Steps 1 and 2: the application with the job of the named files and a remark.
  void StartWithJob(const std::vector<std::string>& files) {
    StartApplication();
    ASSERT_TRUE(Frame()->isMaximized()) << "the window maximised";
    for (QAction* menu : Frame()->menuBar()->actions())
      EXPECT_NE(menu->text().remove('&'), "View") << "no View popup";
    AddFiles(files);
  }

  // Presses OK on the engrave page; the page runs the whole job inside it.
  static void PressOK(framework::PropertySheet& sheet, CEngraveDlg&) { sheet.PressOK(); }
  // OK with the values the document holds kept in run_.
  void PressOKKeepingThePlan(framework::PropertySheet& sheet, CEngraveDlg& page) {
    run_ = session_.RunPlanOfJob();
    PressOK(sheet, page);
  }

  // The card's blocks as the rules of the run say, and the picture they hold is the file.
  void ExpectThePattern(const e2e::RunPlan& run) {
    const auto blocks = e2e::CardBlocks();
    EXPECT_EQ(BlocksAgainstRules(e2e::ComputeExpected(run, pattern_, ORVDEVIC_GetSpindleAscent()), blocks), "");
    ASSERT_TRUE(run.lacquer && run.engraveMode < 3 && run.repeats == 1 && run.startYMM == 0 &&
                run.fileResY == run.res && run.repeatHeightMM * run.res == pattern_.pixels)
        << "the document engraves the file one to one";
    EXPECT_EQ(PictureAgainstPattern(blocks, pattern_, run), "");
  }

  // The exit command closes the window without a question and the whole
  // shutdown runs: the power-failure flag cleared, the shutdown's status
  // window, the monitor stopped, no window left.
  void ExitInOrder() {
    status_.events.clear();
    ASSERT_TRUE(Exit()) << "closed without a question";
    EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", -1), 0);
    const std::vector<std::string> shutdown = {"show shutting down.....", "hide"};
    EXPECT_NE(std::search(status_.events.begin(), status_.events.end(), shutdown.begin(), shutdown.end()),
              status_.events.end());
    EXPECT_FALSE(app_->LaserMonitorThread().IsRunning());
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }))
        << "no window left";
  }

  // A button of the page as the operator clicks it; a failure when it is not there or disabled.
  static void Click(CEngraveDlg& page, int id) {
    auto* button = page.Item<QAbstractButton>(id);
    if (!button || !button->isEnabled()) {
      ADD_FAILURE() << "button " << id << " of the engrave page is missing or disabled";
      return;
    }
    button->click();
  }

  e2e::RunPlan run_;
};

TEST_F(AppRun, OneJobFromStartToExit) {
  WritePattern("JOB.SEP");
  controller_.StartEcho(40);
  StartWithJob({"JOB.SEP"});
  ASSERT_EQ(app_->Document()->GetFileCount(), 1) << "the screen view's job";

  auto* data = Find<CDataView>(Frame());
  ASSERT_NE(data, nullptr);
  auto* remark = data->Item<QLineEdit>(uires::IDC_REMARK);
  ASSERT_NE(remark, nullptr);
  remark->setFocus();
  QTest::keyClick(remark, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(remark, "first run");
  QTest::keyClick(remark, Qt::Key_Tab);
  QApplication::processEvents();

  // Step 3: the operator panel with its timer ticking.
  CDispVesk* panel = app_->OperatorPanel();
  ASSERT_NE(panel, nullptr);
  bool shown = false;
  Activate();
  QTimer::singleShot(0, panel, [&] {
    shown = panel->isVisible();
    PumpUntil([] { return false; }, 1500);
    panel->done(IDOK);
  });
  Key(Qt::Key_F4);
  EXPECT_TRUE(shown) << "F4 opened the panel";
  EXPECT_FALSE(panel->isVisible()) << "OK closed it";

  // Step 4: the Output sheet engraves the job with the values the document holds.
  iocards::sim::ClearRecords();
  // The page's supervision timer reads the suction while the engine runs.
  WORD suctionSeen = 0;
  duringRun_ = [this, &suctionSeen](framework::PropertySheet&, CEngraveDlg&) {
    suctionSeen = std::max<WORD>(suctionSeen, app_->m_wSuction);
  };
  Output([this](framework::PropertySheet& sheet, CEngraveDlg& page) { PressOKKeepingThePlan(sheet, page); });
  duringRun_ = nullptr;
  EXPECT_GT(suctionSeen, 0) << "the page's timer ran during the run";
  const e2e::RunPlan run = run_;
  ASSERT_FALSE(progress_.empty()) << "drum progress recorded";
  for (size_t i = 1; i < progress_.size(); ++i) ASSERT_GE(progress_[i], progress_[i - 1]) << "at " << i;
  // Three units per row of the engraving width, one pass.
  EXPECT_EQ(progressTotal_, 3 * static_cast<DWORD>(run.widthMM * run.res + 0.5));
  EXPECT_EQ(progress_.back(), progressTotal_) << "the drum progress ends at its total";

  // Step 5: the record against the rules and the file, the remark, the protocol, the suction and the history.
  const auto blocks = e2e::CardBlocks();
  ASSERT_FALSE(blocks.empty()) << "blocks reached the laser card";
  for (const e2e::CardBlock& block : blocks) EXPECT_TRUE(block.triggered);
  ExpectThePattern(run);
  {
    HORV h = ORVFILE_GetHandle(home_.File("JOB.SEP").c_str());
    ASSERT_NE(h, 0u);
    char text[1100] = {};
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
    ORVFILE_GetParameter(h, KGVINDEX(12), text);
    EXPECT_STREQ(text, "first run");
    ORVFILE_DeleteHandle(h);
  }
  const std::vector<std::string> pdfs = Protocols();
  ASSERT_EQ(pdfs.size(), 1u);
  QProcess pdftotext;
  pdftotext.start("pdftotext", {QString::fromStdString(pdfs[0]), "-"});
  ASSERT_TRUE(pdftotext.waitForFinished(20000));
  EXPECT_TRUE(pdftotext.readAllStandardOutput().contains("JOB.SEP"));

  const int delay = static_cast<int>(HDWSETUP_GetSetupValue(90));
  const int offBefore = SuctionOffCommands();
  PumpUntil([] { return false; }, uint64_t(delay) * 1000);
  EXPECT_EQ(SuctionOffCommands(), offBefore) << "still on at the delay";
  ASSERT_TRUE(WaitFor("the suction off at delay + 1 s", [&] { return SuctionOffCommands() > offBefore; }, 1100));

  ASSERT_TRUE(lasertest::WaitUntil([&] { return controller_.Sent().size() == 40; })) << "the controller's frames";
  EXPECT_TRUE(lasertest::WaitUntil([&] {
    QApplication::processEvents();
    return app_->LaserMonitor().PacketCount() == 40;
  })) << app_->LaserMonitor().PacketCount() << " packets in the history, 40 sent";
  std::vector<int> points;
  Activate();
  QTimer::singleShot(0, Frame(), [&] {
    auto* dialog = dynamic_cast<CHistoryDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (int n = 1; n <= CHistoryDlg::kCharts; ++n)
      points.push_back(dialog->Chart(n) ? dialog->Chart(n)->ValueCount() : -1);
    dialog->EndDialog(IDOK);
  });
  ASSERT_TRUE(Frame()->Actions().Trigger(uires::ID_VIEW_LASER_HISTORY));
  EXPECT_EQ(points, std::vector<int>(CHistoryDlg::kCharts, 40))
      << "each chart of the history dialog, a point per packet";

  // Step 6: nothing to save, the shutdown in order.
  ExitInOrder();
  const std::string log = orvtest::ReadFile(lasers::DataLogPath(std::time(nullptr)));
  size_t lines = 0;
  for (char c : log) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 1 + controller_.Sent().size()) << "header and one line per valid packet";
}

TEST_F(AppRun, ThePanelOpenedFromThePageOutlivesTheSheetAndF4AndExitStillWork) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  CDispVesk* panel = app_->OperatorPanel();
  ASSERT_NE(panel, nullptr);
  QWidget* ownerSeen = nullptr;
  Output([&](framework::PropertySheet& sheet, CEngraveDlg& page) {
    QTimer::singleShot(0, panel, [&] {
      if (panel->isVisible()) ownerSeen = panel->parentWidget();
      panel->done(IDOK);
    });
    // The window system makes the modal sheet the active window.
    QApplication::setActiveWindow(&sheet);
    Click(page, uires::IDC_DISPLAY);
    if (ownerSeen != &sheet) ADD_FAILURE() << "the page's Display opened the panel over the sheet";
    sheet.PressCancel();
  });
  ASSERT_NE(ownerSeen, nullptr);

  // The sheet is gone; the panel is still the application's.
  ASSERT_EQ(app_->OperatorPanel(), panel);
  bool shown = false;
  Activate();
  QTimer::singleShot(0, panel, [&] {
    shown = panel->isVisible();
    panel->done(IDOK);
  });
  Key(Qt::Key_F4);
  EXPECT_TRUE(shown) << "F4 opened the panel again";
  ExitInOrder();
}

// Every opening of the Output sheet sends the suction start time; the machine
// takes it, and the log of the session names no refused command.
TEST_F(AppRun, APlainStartOutputAndExitLogNoRefusedCommand) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  iocards::sim::ClearRecords();
  for (int opening = 0; opening < 2; ++opening)
    Output([](framework::PropertySheet& sheet, CEngraveDlg&) { sheet.PressCancel(); });
  int taken = 0;
  for (const auto& command : iocards::sim::Commands())
    if (command.text == "Dd030") taken += command.accepted ? 1 : -100;
  EXPECT_EQ(taken, 2) << "Dd030 sent and taken at each opening";
  ExitInOrder();
  const std::string log = orvtest::ReadFile(home_.File("orv.log"));
  EXPECT_EQ(log.find("Fehler bei SendKommando"), std::string::npos) << log;
}

// The head's place before an Output: where it stands, and what the run did
// to the machine before its first block.
struct MachineBeforeTheRun {
  double drumRpm = 0.0;
  bool shutterOpened = false;
  size_t headMoves = 0;
};

MachineBeforeTheRun WhatTheRunDid(double drumRpm) {
  MachineBeforeTheRun seen;
  seen.drumRpm = drumRpm;
  for (const iocards::CommandRecord& command : iocards::sim::Commands())
    seen.shutterOpened = seen.shutterOpened || command.text == "Bo";
  for (const iocards::MoveRecord& move : iocards::sim::Moves()) seen.headMoves += move.axis == "head" ? 1 : 0;
  return seen;
}

// Types the start position into its field, leaves it by Tab, presses OK.
AppSession::SheetStep StartAt(const char* typed) {
  return [typed](framework::PropertySheet& sheet, CEngraveDlg& page) {
    QLineEdit* field = page.Item<QLineEdit>(uires::IDC_START_POSITION);
    if (!field) return sheet.PressCancel();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Tab);
    sheet.PressOK();
  };
}

// Steps 1 and 2 and one full run, the blocks it wrote kept.
class AppRunVariants : public AppRun {
 protected:
  // An Output with the start typed in, and what it did to the machine
  // before its first block.
  MachineBeforeTheRun OutputStartingAt(const char* typed) {
    iocards::sim::ClearRecords();
    double drumRpm = 0.0;
    duringRun_ = [&drumRpm](framework::PropertySheet&, CEngraveDlg&) {
      drumRpm = std::max(drumRpm, iocards::sim::DrumTargetRpm());
    };
    Output(StartAt(typed));
    duringRun_ = nullptr;
    return WhatTheRunDid(drumRpm);
  }
  std::vector<e2e::Bytes> FullRun() {
    iocards::sim::ClearRecords();
    Output([this](framework::PropertySheet& sheet, CEngraveDlg& page) { PressOKKeepingThePlan(sheet, page); });
    std::vector<e2e::Bytes> data;
    for (const e2e::CardBlock& block : e2e::CardBlocks()) data.push_back(block.data);
    return data;
  }
  // At the first pump past half the drum, once.
  void AtHalf(const std::function<void(framework::PropertySheet&, CEngraveDlg&)>& action) {
    auto done = std::make_shared<bool>(false);
    duringRun_ = [this, action, done](framework::PropertySheet& sheet, CEngraveDlg& page) {
      if (*done || progressTotal_ == 0 || progress_.empty() || progress_.back() < progressTotal_ / 2) return;
      *done = true;
      action(sheet, page);
    };
  }
};

TEST_F(AppRunVariants, CancelMidRunStopsAfterAPrefixSaysSoAndASecondOutputCompletes) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  iocards::sim::ClearRecords();
  AtHalf([](framework::PropertySheet& sheet, CEngraveDlg&) { sheet.PressCancel(); });
  messages_.Expect(0);  // the operator's stop, told as such
  Output(PressOK);
  duringRun_ = nullptr;
  std::vector<e2e::Bytes> cancelled;
  for (const e2e::CardBlock& block : e2e::CardBlocks()) cancelled.push_back(block.data);
  EXPECT_TRUE(Protocols().empty()) << "no protocol of a cancelled run";

  const std::vector<e2e::Bytes> full = FullRun();
  ASSERT_FALSE(cancelled.empty());
  ASSERT_LT(cancelled.size(), full.size());
  EXPECT_TRUE(std::equal(cancelled.begin(), cancelled.end(), full.begin())) << "the cancelled run's blocks are a prefix";
  EXPECT_EQ(Protocols().size(), 1u);
  EXPECT_EQ(progress_.back(), progressTotal_);
}

TEST_F(AppRunVariants, PauseAtHalfThenContinueGivesTheSamePicture) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  const std::vector<e2e::Bytes> plain = FullRun();
  // Pause at one pump and back to the engine; Continue at a pump after 3 s
  // of virtual time, every pump between seeing no new block.
  enum class Step { kRunning, kPausing, kPaused, kContinued } step = Step::kRunning;
  size_t blocksAtPause = 0;
  uint64_t pausedAt = 0;
  int pumpsPaused = 0;
  bool blockWhilePaused = false;
  duringRun_ = [&](framework::PropertySheet&, CEngraveDlg& page) {
    switch (step) {
      case Step::kRunning:
        if (progressTotal_ == 0 || progress_.empty() || progress_.back() < progressTotal_ / 2) return;
        // The engine pumps inside the button's handler too.
        step = Step::kPausing;
        Click(page, uires::IDC_PAUSE);
        blocksAtPause = iocards::sim::Blocks().size();
        pausedAt = winsys::NowMs();
        step = Step::kPaused;
        return;
      case Step::kPaused:
        ++pumpsPaused;
        blockWhilePaused = blockWhilePaused || iocards::sim::Blocks().size() != blocksAtPause;
        if (winsys::NowMs() - pausedAt < 3000) return;
        step = Step::kContinued;
        Click(page, uires::IDC_CONTINUE);
        return;
      case Step::kPausing:
      case Step::kContinued: return;
    }
  };
  const std::vector<e2e::Bytes> resumed = FullRun();
  duringRun_ = nullptr;
  ASSERT_EQ(step, Step::kContinued);
  EXPECT_GT(pumpsPaused, 1) << "the engine pumped while paused";
  EXPECT_FALSE(blockWhilePaused) << "no block written while paused";
  EXPECT_TRUE(resumed == plain) << resumed.size() << " blocks after the pause, " << plain.size() << " without";
  ExpectThePattern(run_);
}

// During a pause the engine still runs: inside the panel only the panel's
// keys work, and the main window's commands that move the head or change the
// job are refused with 2140; the run then ends as one without the pause.
TEST_F(AppRunVariants, DuringAPauseNoKeyOrCommandMovesTheHeadOrChangesTheJob) {
  WritePattern("JOB.SEP");
  WritePattern("SECOND.SEP");
  StartWithJob({"JOB.SEP"});
  const std::vector<e2e::Bytes> plain = FullRun();
  CDispVesk* panel = app_->OperatorPanel();
  ASSERT_NE(panel, nullptr);
  const std::string folder = home_.Path() + "/";
  session_.dialogs.chooser = [folder](ADDFILESPARAMS* p) {
    std::snprintf(p->pChosen[0].szDirectory, 260, "%s", folder.c_str());
    std::snprintf(p->pChosen[0].szName, 256, "%s", "SECOND.SEP");
    p->nChosen = 1;
    return IDOK;
  };
  auto headMoves = [] {
    size_t n = 0;
    for (const iocards::MoveRecord& move : iocards::sim::Moves()) n += move.axis == "head" ? 1 : 0;
    return n;
  };
  std::vector<std::string> problems;
  // `act` with `top` the window in front; a window it opens is a problem and is closed.
  auto check = [&](const std::string& what, QWidget* top, const std::function<void()>& act) {
    const size_t moves = headMoves();
    QTimer::singleShot(0, [&problems, what, top] {
      QWidget* front = QApplication::activeModalWidget();
      if (!front || front == top) return;
      problems.push_back(what + " opened a window");
      if (auto* dialog = qobject_cast<QDialog*>(front)) dialog->reject();
    });
    act();
    QApplication::processEvents();
    if (headMoves() != moves) problems.push_back(what + " moved the head");
  };
  bool panelShown = false;
  int testOutputBefore = -1, testOutputAfter = -1;
  AtHalf([&](framework::PropertySheet& sheet, CEngraveDlg& page) {
    Click(page, uires::IDC_PAUSE);
    QTimer::singleShot(0, panel, [&] {
      panelShown = panel->isVisible();
      QApplication::setActiveWindow(panel);
      for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
               {Qt::Key_F2, Qt::NoModifier}, {Qt::Key_F3, Qt::NoModifier}, {Qt::Key_F2, Qt::ControlModifier},
               {Qt::Key_F3, Qt::ControlModifier}, {Qt::Key_F7, Qt::ControlModifier}, {Qt::Key_F2, Qt::ShiftModifier}}) {
        const size_t boxes = messages_.shown.size();
        check("key " + QKeySequence(modifiers.toInt() | key).toString().toStdString() + " inside the panel", panel,
              [&] { QTest::keyClick(panel, key, modifiers); });
        if (messages_.shown.size() != boxes) problems.push_back("a key outside the panel's showed a box");
      }
      panel->done(IDOK);
    });
    Click(page, uires::IDC_DISPLAY);
    auto refused = [&](const std::string& what, const std::function<void()>& act) {
      const size_t boxes = messages_.shown.size();
      messages_.Expect(2140);
      check(what, &sheet, act);
      if (messages_.shown.size() != boxes + 1 || messages_.shown.back() != 2140)
        problems.push_back(what + " not refused once");
      messages_.expected.clear();
    };
    testOutputBefore = app_->Document()->IsTestOutput();
    for (int id : {uires::ID_UTIL_GO_HOME, uires::ID_UTIL_GO_FRONT, uires::ID_TB_GO_HOME, uires::ID_UTIL_MOVE_LEFT,
                   uires::ID_UTIL_GO_STARTPOS, uires::ID_UTIL_CHECK_ENCODER, uires::ID_UTIL_TOOLS,
                   uires::ID_PATTERN_NEW, uires::ID_PATTERN_ADD, uires::ID_FILE_SAVE_SCREEN, uires::ID_OUTPUT_TEST,
                   uires::ID_OUTPUT_START, uires::ID_APP_EXIT})
      refused("command " + std::to_string(id), [&] { Frame()->Actions().Trigger(id); });
    auto* screen = Find<CScreenView>(Frame());
    auto* output = screen ? screen->Item<QAbstractButton>(uires::IDC_OUTPUT) : nullptr;
    if (output)
      refused("the screen view's Output button", [output] { output->click(); });
    else
      problems.push_back("no Output button on the screen view");
    testOutputAfter = app_->Document()->IsTestOutput();
    Click(page, uires::IDC_CONTINUE);
  });
  const std::vector<e2e::Bytes> resumed = FullRun();
  duringRun_ = nullptr;
  EXPECT_TRUE(panelShown);
  EXPECT_EQ(problems, std::vector<std::string>{});
  EXPECT_EQ(testOutputAfter, testOutputBefore);
  EXPECT_EQ(app_->Document()->GetFileCount(), 1) << "the job unchanged";
  EXPECT_TRUE(Frame()->isVisible());
  EXPECT_TRUE(resumed == plain) << resumed.size() << " blocks after the pause, " << plain.size() << " without";
  ExpectThePattern(run_);
}

// The operator panel's lens moves, by key or button, are refused in a pause
// as the main window's head moves are: the rest of the file is engraved with
// the lens where the pause found it.
TEST_F(AppRunVariants, InAPauseThePanelsLensMovesAreRefusedAndTheRunGoesOnInFocus) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  CDispVesk* panel = app_->OperatorPanel();
  ASSERT_NE(panel, nullptr);
  enum class Step { kRunning, kPaused, kContinued, kSeen } step = Step::kRunning;
  size_t blocksAtPause = 0;
  int64_t lensAtPause = -1, lensAtNextBlock = -1;
  bool panelShown = false;
  duringRun_ = [&](framework::PropertySheet&, CEngraveDlg& page) {
    if (step == Step::kRunning) {
      if (progressTotal_ == 0 || progress_.empty() || progress_.back() < progressTotal_ / 2) return;
      step = Step::kPaused;
      Click(page, uires::IDC_PAUSE);
      blocksAtPause = iocards::sim::Blocks().size();
      lensAtPause = iocards::sim::LensPosition();
      QTimer::singleShot(0, panel, [&] {
        panelShown = panel->isVisible();
        QApplication::setActiveWindow(panel);
        for (Qt::Key key : {Qt::Key_F7, Qt::Key_F8}) {
          messages_.Expect(2140);
          QTest::keyClick(panel, key);
        }
        messages_.Expect(2140);
        if (auto* button = panel->Item<QAbstractButton>(uires::IDC_REPEAT_POSITION)) button->click();
        panel->done(IDOK);
      });
      Click(page, uires::IDC_DISPLAY);
      step = Step::kContinued;
      Click(page, uires::IDC_CONTINUE);
    } else if (step == Step::kContinued && iocards::sim::Blocks().size() > blocksAtPause) {
      step = Step::kSeen;
      lensAtNextBlock = iocards::sim::LensPosition();
    }
  };
  iocards::sim::ClearRecords();
  Output(PressOK);
  duringRun_ = nullptr;
  EXPECT_TRUE(panelShown);
  ASSERT_EQ(step, Step::kSeen) << "a block after Continue";
  EXPECT_TRUE(messages_.expected.empty()) << "each move refused with 2140";
  EXPECT_EQ(lensAtNextBlock, lensAtPause) << "the lens where the pause found it";
  EXPECT_EQ(progress_.back(), progressTotal_) << "the run went to its end";
}

// A run that advances the head onto the right sensor ends there with the
// sensor's error: nothing more is written, the drum stops, and the head
// stands short of the switch's end of the travel.
TEST_F(AppRunVariants, TheEndOfTheTravelEndsTheRunWithAnError) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  const iocards::MachineGeometry& machine = iocards::sim::Geometry();
  const int64_t before = iocards::sim::HeadPosition();
  FullRun();
  const auto first = iocards::sim::Blocks();
  ASSERT_GT(first.size(), 4u);
  const int64_t toFirstBlock = first.front().headSteps - before;
  const int64_t travel = first.back().headSteps - first.front().headSteps;
  ASSERT_GT(travel, 8);
  // The next run's first block half its travel before the right sensor.
  const int64_t target = machine.rightSensorAt - travel / 2 - toFirstBlock;
  const int64_t now = iocards::sim::HeadPosition();
  ASSERT_GT(target, now);
  for (int64_t left = target - now; left > 0;) {
    const int64_t chunk = std::min<int64_t>(left, 200000);
    ASSERT_EQ(ORVDEVIC_SmMove(static_cast<DWORD>(chunk), 1, 1), TRUE);
    left -= chunk;
  }
  ASSERT_EQ(iocards::sim::HeadPosition(), target);

  messages_.Expect(2120);  // the right sensor
  iocards::sim::ClearRecords();
  Output(PressOK);
  const auto blocks = iocards::sim::Blocks();
  EXPECT_LT(blocks.size(), first.size()) << "the run ended at the sensor";
  for (const iocards::BlockRecord& block : blocks) {
    if (block.headSteps == 0) continue;
    EXPECT_LE(block.headSteps, machine.rightSensorAt + travel / 4);
  }
  EXPECT_LT(progress_.back(), progressTotal_);
  EXPECT_LE(iocards::sim::HeadPosition(), machine.rightSwitchAt);
  EXPECT_EQ(iocards::sim::DrumTargetRpm(), 0.0) << "the drum switched off";
  EXPECT_EQ(Protocols().size(), 1u) << "only the first run's protocol";
  messages_.Expect(24, IDNO);  // the failed run leaves the job unsaved: closing asks
}

// Moves the head forward to `target` steps as the tools do, in chunks the
// driver takes.
void HeadForwardTo(int64_t target) {
  for (int64_t left = target - iocards::sim::HeadPosition(); left > 0;) {
    const int64_t chunk = std::min<int64_t>(left, 200000);
    ASSERT_EQ(ORVDEVIC_SmMove(static_cast<DWORD>(chunk), 1, 1), TRUE);
    left -= chunk;
  }
}

// The head's first move of the last run, in steps.
int64_t FirstHeadMove() {
  for (const iocards::MoveRecord& move : iocards::sim::Moves())
    if (move.axis == "head") return move.to - move.from;
  return 0;
}

// A stored start position below the machine's minimum start is raised when
// the sheet opens, and the operator is told so; Tab through the field keeps it.
TEST_F(AppRunVariants, TheStartPositionRaisedWhenTheSheetOpensSaysSo) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  app_->Document()->SetScreenPos("0");
  HDWSETUP_SetSetupValue(SETUP_SMALL_CIRC_MIN_START_MM, 104.375 + ORVDEVIC_GetPosition());
  std::string note, shown;
  Output([&note, &shown, this](framework::PropertySheet& sheet, CEngraveDlg& page) {
    note = Frame()->StatusBarWindow()->currentMessage().toStdString();
    shown = page.GetDlgItemText(uires::IDC_START_POSITION).toStdString();
    sheet.PressCancel();
  });
  ASSERT_GT(std::atof(shown.c_str()), 0.0) << "the machine's minimum start";
  EXPECT_EQ(note, "Startposition 0 is below the minimum start: the field shows " + shown + " mm");
}

// A start move that the right sensor cuts short ends the run there: the drum
// never turns, the shutter never opens, no block is written; the operator is
// told to move the head home.
TEST_F(AppRunVariants, AStartMoveCutShortAtTheSensorEndsTheRunBeforeTheDrumStarts) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  const iocards::MachineGeometry& machine = iocards::sim::Geometry();
  iocards::sim::ClearRecords();
  Output(StartAt("200"));
  ASSERT_FALSE(iocards::sim::Blocks().empty()) << "from where it stood the run goes";
  const int64_t startMove = FirstHeadMove();
  ASSERT_GT(startMove, 8);
  HeadForwardTo(machine.rightSensorAt - startMove / 2);

  messages_.Expect(2120);  // the right sensor
  const MachineBeforeTheRun seen = OutputStartingAt("200");
  EXPECT_EQ(seen.headMoves, 1u) << "the start move only";
  EXPECT_GE(iocards::sim::HeadPosition(), machine.rightSensorAt);
  EXPECT_EQ(seen.drumRpm, 0.0) << "the drum never started";
  EXPECT_FALSE(seen.shutterOpened);
  EXPECT_TRUE(iocards::sim::Blocks().empty());
  ASSERT_FALSE(messages_.texts.empty());
  EXPECT_NE(messages_.texts.back().find("move the head home (Go Home, F2) first"), std::string::npos)
      << messages_.texts.back();
  messages_.Expect(24, IDNO);  // the failed run leaves the job unsaved: closing asks
}

// With the head short of the right sensor but a start beyond the travel, and
// with the head standing on the sensor, an Output is refused before anything
// moves, saying why and to move the head home; after Go Home it runs.
TEST_F(AppRunVariants, AnOutputIntoTheSensorIsRefusedBeforeAnythingMoves) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  const iocards::MachineGeometry& machine = iocards::sim::Geometry();
  const struct {
    int64_t head;
    DWORD code;
    const char* why;
  } cases[] = {
      {machine.rightSensorAt - 1000, 2109, "lies beyond the head's travel"},
      {(machine.rightSensorAt + machine.rightSwitchAt) / 2, 2120, "The head stands on a limit switch or sensor."},
  };
  for (const auto& c : cases) {
    HeadForwardTo(c.head);
    messages_.Expect(c.code);
    const MachineBeforeTheRun seen = OutputStartingAt("200");
    EXPECT_EQ(seen.headMoves, 0u) << c.why;
    EXPECT_EQ(seen.drumRpm, 0.0) << c.why;
    EXPECT_FALSE(seen.shutterOpened) << c.why;
    EXPECT_TRUE(iocards::sim::Blocks().empty()) << c.why;
    ASSERT_FALSE(messages_.texts.empty());
    const std::string& text = messages_.texts.back();
    EXPECT_NE(text.find(c.why), std::string::npos) << text;
    EXPECT_NE(text.find("Nothing was moved: move the head home (Go Home, F2) first."), std::string::npos) << text;
  }

  ASSERT_EQ(ORVDEVIC_GoHome(), TRUE);
  iocards::sim::ClearRecords();
  Output(StartAt("200"));
  EXPECT_FALSE(iocards::sim::Blocks().empty()) << "from home the run goes";
  EXPECT_EQ(progress_.back(), progressTotal_);
}

// In a pause the machine stands: Escape and the title bar's close ask before
// they stop the run, and No keeps it; while it runs Escape stops at once.
// The operator's stop is then told as such, not as a failure.
TEST_F(AppRunVariants, InAPauseEscapeAndTheCloseAskWhileRunningEscapeStopsAtOnce) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  for (const bool paused : {true, false}) {
    SCOPED_TRACE(paused ? "paused" : "running");
    bool keptAfterNo = false;
    AtHalf([&](framework::PropertySheet& sheet, CEngraveDlg& page) {
      if (!paused) {
        messages_.Expect(0);  // the run was stopped by the operator
        QTest::keyClick(&sheet, Qt::Key_Escape);
        return;
      }
      Click(page, uires::IDC_PAUSE);
      messages_.Expect(0, IDNO);  // Escape: stop the paused run?
      QTest::keyClick(&sheet, Qt::Key_Escape);
      messages_.Expect(0, IDNO);  // the title bar's close
      sheet.close();
      keptAfterNo = sheet.isVisible() && page.IsRunActive() && !page.IsCancelled();
      messages_.Expect(0, IDYES);
      messages_.Expect(0);  // the run was stopped by the operator
      QTest::keyClick(&sheet, Qt::Key_Escape);
    });
    iocards::sim::ClearRecords();
    Output(PressOK);
    duringRun_ = nullptr;
    EXPECT_EQ(keptAfterNo, paused) << "No kept the paused run and its sheet";
    EXPECT_TRUE(messages_.expected.empty());
    EXPECT_LT(progress_.back(), progressTotal_) << "stopped before the end";
    EXPECT_TRUE(Protocols().empty());
  }
  EXPECT_EQ(std::count(messages_.shown.begin(), messages_.shown.end(), 2002u), 0) << "no failure box";
  messages_.Expect(24, IDNO);  // a stopped run leaves the job unsaved: closing asks
}

// The shutter command the machine got last ("Bo" open, "Bc" closed).
std::string LastShutterCommand() {
  std::string last;
  for (const iocards::CommandRecord& command : iocards::sim::Commands())
    if (command.text == "Bo" || command.text == "Bc") last = command.text;
  return last;
}

// The ways the operator stops a run from the sheet: its Cancel clicked,
// Escape (which asks in a pause, answered Yes), Space on the focused Cancel.
struct StopWay {
  const char* name;
  bool asks;
  void (*press)(framework::PropertySheet&);
};
constexpr StopWay kStopWays[] = {
    {"Cancel clicked", false, [](framework::PropertySheet& s) { QTest::mouseClick(s.CancelButton(), Qt::LeftButton); }},
    {"Escape answered Yes", true, [](framework::PropertySheet& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
    {"Space on the focused Cancel", false,
     [](framework::PropertySheet& s) {
       s.CancelButton()->setFocus();
       QTest::keyClick(s.CancelButton(), Qt::Key_Space);
     }},
};

class AppRunStops : public AppRunVariants {
 protected:
  void SetUp() override {
    AppRunVariants::SetUp();
    WritePattern("JOB.SEP");
    StartWithJob({"JOB.SEP"});
    // A run that a stop did not end is a failure long before its natural end.
    session_.runLimitMs = 240'000;
  }

  // At half the drum `enter` runs: it presses Pause or Continue, whose waits
  // pump, and calls Open() when the moments begin. At the pump `atMs` after
  // that, inside `enter`, the stop is pressed `way`'s way. The run must end
  // within a second of the machine's time after the press, with the shutter
  // closed and the drum off, before its end.
  void StopInside(const std::function<void(CEngraveDlg&)>& enter, uint64_t atMs, const StopWay& way) {
    SCOPED_TRACE(std::string(way.name) + " at " + std::to_string(atMs) + " ms");
    bool entered = false, pressed = false;
    uint64_t pressedAt = 0;
    continueOfferedInside_ = false;
    AtHalf([&](framework::PropertySheet&, CEngraveDlg& page) {
      entered = true;
      enter(page);
      inside_ = false;
      lastInsideMs_ = winsys::NowMs() - openedAt_;
    });
    const SheetStep atHalf = duringRun_;
    duringRun_ = [&, atHalf](framework::PropertySheet& sheet, CEngraveDlg& page) {
      if (!entered) return atHalf(sheet, page);
      if (!inside_ || pressed) return;
      continueOfferedInside_ = continueOfferedInside_ || page.IsItemEnabled(uires::IDC_CONTINUE);
      if (winsys::NowMs() - openedAt_ < atMs) return;
      pressed = true;
      pressedAt = winsys::NowMs();
      if (way.asks) messages_.Expect(0, IDYES);  // stop the paused run?
      messages_.Expect(0);                       // the run was stopped by the operator
      way.press(sheet);
    };
    iocards::sim::ClearRecords();
    Output(PressOK);
    duringRun_ = nullptr;
    ASSERT_TRUE(pressed) << "the action took only " << lastInsideMs_ << " ms";
    EXPECT_FALSE(continueOfferedInside_) << "Continue offered while it could not be taken";
    ExpectEndedSafely(pressedAt);
  }
  // The run ended within a second of the machine's time after the stop, the
  // machine safe, before the run's end.
  void ExpectEndedSafely(uint64_t pressedAt) {
    EXPECT_LT(winsys::NowMs() - pressedAt, 1000u) << "the run ended within a second of the stop";
    EXPECT_FALSE(app_->IsRunGoingOn());
    EXPECT_EQ(LastShutterCommand(), "Bc") << "the shutter closed";
    EXPECT_EQ(iocards::sim::DrumTargetRpm(), 0.0) << "the drum off";
    EXPECT_LT(progress_.back(), progressTotal_) << "stopped before the end";
    EXPECT_TRUE(messages_.expected.empty());
    messages_.expected.clear();
  }
  void Open() {
    inside_ = true;
    openedAt_ = winsys::NowMs();
  }

  bool inside_ = false;
  uint64_t openedAt_ = 0, lastInsideMs_ = 0;
  bool continueOfferedInside_ = false;
};

// A Pause takes a few seconds of the machine's time (its two waits for the
// drum); a stop at any moment of them ends the run, and Continue is not
// offered before the Pause has been taken. The program can exit afterwards.
TEST_F(AppRunStops, AStopAtAnyMomentOfAPauseEndsTheRun) {
  for (const StopWay& way : kStopWays) {
    for (const uint64_t atMs : {0, 900, 2200}) {
      StopInside(
          [this](CEngraveDlg& page) {
            Open();
            Click(page, uires::IDC_PAUSE);
          },
          atMs, way);
    }
  }
  messages_.Expect(24, IDNO);  // a stopped run leaves the job unsaved: closing asks
  ExitInOrder();
}

// The same inside a Continue: its wait and the drum's start-up.
TEST_F(AppRunStops, AStopAtAnyMomentOfAContinueEndsTheRun) {
  // The emulated drum's start-up pumps only in its first tenth of a second.
  for (const uint64_t atMs : {0, 110}) {
    StopInside(
        [this](CEngraveDlg& page) {
          Click(page, uires::IDC_PAUSE);
          EXPECT_TRUE(page.IsItemEnabled(uires::IDC_CONTINUE)) << "Continue offered once the Pause is taken";
          Open();
          Click(page, uires::IDC_CONTINUE);
        },
        atMs, kStopWays[0]);
  }
  messages_.Expect(24, IDNO);
  ExitInOrder();
}

// And at the start of the run, while the machine prepares it.
TEST_F(AppRunStops, AStopAtAnyMomentOfTheStartEndsTheRun) {
  for (const uint64_t atMs : {0, 700, 1400}) {
    SCOPED_TRACE(std::to_string(atMs) + " ms after OK");
    uint64_t okAt = 0, pressedAt = 0;
    bool pressed = false;
    duringRun_ = [&](framework::PropertySheet& sheet, CEngraveDlg& page) {
      if (pressed || !page.IsRunActive() || (!progress_.empty() && progress_.back() > 0)) return;
      if (winsys::NowMs() - okAt < atMs) return;
      pressed = true;
      pressedAt = winsys::NowMs();
      messages_.Expect(0);  // the run was stopped by the operator
      kStopWays[0].press(sheet);
    };
    iocards::sim::ClearRecords();
    Output([&](framework::PropertySheet& sheet, CEngraveDlg& page) {
      okAt = winsys::NowMs();
      PressOK(sheet, page);
    });
    duringRun_ = nullptr;
    ASSERT_TRUE(pressed) << "the first rows came before " << atMs << " ms";
    ExpectEndedSafely(pressedAt);
  }
  messages_.Expect(24, IDNO);
  ExitInOrder();
}

// In a pause Escape asks in a real box whose default is No: Escape then
// Enter keeps the run, which then goes to its end.
TEST_F(AppRunVariants, InAPauseEscapeThenEnterKeepsTheRun) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  framework::QtMessageSink boxes;
  bool asked = false, kept = false;
  AtHalf([&](framework::PropertySheet& sheet, CEngraveDlg& page) {
    Click(page, uires::IDC_PAUSE);
    faultbook::SetMessageSink(&boxes);
    QTimer::singleShot(0, [&asked] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      asked = box && box->text().startsWith("The run is paused. Stop it?");
      if (box) QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(&sheet, Qt::Key_Escape);
    faultbook::SetMessageSink(&messages_);
    kept = sheet.isVisible() && page.IsRunActive() && !page.IsCancelled();
    Click(page, uires::IDC_CONTINUE);
  });
  iocards::sim::ClearRecords();
  Output(PressOK);
  duringRun_ = nullptr;
  EXPECT_TRUE(asked);
  EXPECT_TRUE(kept) << "Enter answered No";
  EXPECT_EQ(progress_.back(), progressTotal_) << "the run went to its end";
}

// A session end during a run cancels it as the sheet's Cancel does (the
// program's loop then closes the window once the run has ended).
TEST_F(AppRunVariants, ASessionEndDuringARunCancelsIt) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  CSessionEnd end;
  bool runOnAtTheRequest = false;
  AtHalf([&](framework::PropertySheet&, CEngraveDlg&) {
    runOnAtTheRequest = app_->IsRunGoingOn();
    end.Request();
  });
  messages_.Expect(0);  // the stop by the session end, told as such
  Output(PressOK);
  duringRun_ = nullptr;
  EXPECT_TRUE(runOnAtTheRequest);
  EXPECT_FALSE(app_->IsRunGoingOn());
  EXPECT_LT(progress_.back(), progressTotal_) << "stopped before the end";
  EXPECT_TRUE(Protocols().empty());
  messages_.Expect(24, IDNO);  // a cancelled run leaves the job unsaved: closing asks
}

TEST_F(AppRunVariants, ARunPastItsLimitFailsNamingItAndIsCancelled) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  std::vector<std::string> failures;
  session_.OnFailure([&failures](const std::string& what) { failures.push_back(what); });
  session_.runLimitMs = 10000;
  messages_.Expect(0);  // the operator's stop, told as such
  Output(PressOK);
  session_.OnFailure([](const std::string& what) { ADD_FAILURE() << what; });
  EXPECT_EQ(failures, std::vector<std::string>{"the run did not end within 10000 ms; Cancel pressed"});
  EXPECT_LT(progress_.back(), progressTotal_);
  EXPECT_TRUE(Protocols().empty());
  messages_.Expect(24, IDNO);  // a cancelled run leaves the job unsaved: closing asks
}

TEST_F(AppRunVariants, ADamagedFileWithAGoodOneShowsItsErrorAndTheGoodOneIsEngraved) {
  WritePattern("JOB.SEP");
  orvtest::WriteFile(home_.File("BAD.SEP"), std::string(300, 'x'));
  messages_.Expect(1028);  // the separation header is not valid
  StartWithJob({"BAD.SEP", "JOB.SEP"});
  ASSERT_EQ(app_->Document()->GetFileCount(), 1);
  EXPECT_FALSE(FullRun().empty());
  EXPECT_EQ(Protocols().size(), 1u);
}

TEST_F(AppRunVariants, CloseWithChangedDataAnsweredCancelKeepsRunning) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  app_->Document()->GetDataManager()->SetModified(1);
  messages_.Expect(24, IDCANCEL);
  EXPECT_FALSE(Exit());
  EXPECT_TRUE(Frame()->isVisible());
  EXPECT_TRUE(app_->LaserMonitorThread().IsRunning());
  app_->Document()->GetDataManager()->SetModified(0);
}

}  // namespace
}  // namespace e2eapp
