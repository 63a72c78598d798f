// One engraving through the running application, as an operator does it:
// start, add a file, a remark, the operator panel, the Output sheet, then the
// machine's record, the file, the protocol, the suction, the history and the
// exit checked from the outside.

#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "app_run_fixture.h"
#include "cylmain/job/data_view.h"
#include "cylmain/lasers/laser_data_log.h"
#include "cylmain/output/engrave_dlg.h"
#include "cylmain/panel/disp_vesk.h"
#include "cylmain/views/screen_view.h"
#include "framework/property_sheet.h"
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

// 64 rows of 640 one-bit pixels, each row its own arrangement.
e2e::Pattern OneBitPattern() {
  e2e::Pattern p;
  p.pixels = 640;
  for (uint32_t r = 0; r < 64; ++r) {
    e2e::Bytes row(p.pixels);
    for (uint32_t y = 0; y < p.pixels; ++y) row[y] = ((y + 3 * r) / (1 + r % 5)) % 2 == 0 ? 1 : 0;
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

  // Step 4: the Output sheet engraves the job.
  iocards::sim::ClearRecords();
  Output(PressOK);
  ASSERT_FALSE(progress_.empty()) << "drum progress recorded";
  for (size_t i = 1; i < progress_.size(); ++i) ASSERT_GE(progress_[i], progress_[i - 1]) << "at " << i;
  EXPECT_GT(progressTotal_, 0u);
  EXPECT_EQ(progress_.back(), progressTotal_) << "the drum progress ends at its total";

  // Step 5: the record, the file, the protocol, the suction and the history.
  const auto blocks = e2e::CardBlocks();
  ASSERT_FALSE(blocks.empty()) << "blocks reached the laser card";
  for (const e2e::CardBlock& block : blocks) EXPECT_TRUE(block.triggered);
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
  ASSERT_TRUE(PumpUntil([&] { return SuctionOffCommands() > offBefore; }, 1100)) << "suction off at delay + 1 s";

  ASSERT_TRUE(lasertest::WaitUntil([&] { return controller_.Sent().size() == 40; })) << "the controller's frames";
  EXPECT_TRUE(lasertest::WaitUntil([&] {
    QApplication::processEvents();
    return app_->LaserMonitor().PacketCount() == 40;
  })) << app_->LaserMonitor().PacketCount() << " packets in the history, 40 sent";

  // Step 6: nothing to save, the shutdown in order.
  status_.events.clear();
  ASSERT_TRUE(Exit()) << "closed without a question";
  EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", -1), 0);
  const std::vector<std::string> shutdown = {"show shutting down.....", "hide"};
  EXPECT_NE(std::search(status_.events.begin(), status_.events.end(), shutdown.begin(), shutdown.end()),
            status_.events.end());
  const std::string log = orvtest::ReadFile(lasers::DataLogPath(std::time(nullptr)));
  size_t lines = 0;
  for (char c : log) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 1 + controller_.Sent().size()) << "header and one line per valid packet";
  EXPECT_FALSE(app_->LaserMonitorThread().IsRunning());
  const QWidgetList windows = QApplication::topLevelWidgets();
  EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }))
      << "no window left";
}

// Steps 1 and 2 and one full run, the blocks it wrote kept.
class AppRunVariants : public AppRun {
 protected:
  std::vector<e2e::Bytes> FullRun() {
    iocards::sim::ClearRecords();
    Output(PressOK);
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

TEST_F(AppRunVariants, CancelMidRunStopsWith2002AfterAPrefixAndASecondOutputCompletes) {
  WritePattern("JOB.SEP");
  StartWithJob({"JOB.SEP"});
  iocards::sim::ClearRecords();
  AtHalf([](framework::PropertySheet& sheet, CEngraveDlg&) { sheet.PressCancel(); });
  messages_.Expect(2002);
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
  bool paused = false, continued = false;
  AtHalf([&](framework::PropertySheet&, CEngraveDlg& page) {
    page.OnPause();
    const size_t before = iocards::sim::Blocks().size();
    PumpUntil([] { return false; }, 3000);
    paused = iocards::sim::Blocks().size() == before;
    page.OnContinue();
    continued = true;
  });
  const std::vector<e2e::Bytes> resumed = FullRun();
  duringRun_ = nullptr;
  EXPECT_TRUE(paused) << "no block written while paused";
  EXPECT_TRUE(continued);
  EXPECT_EQ(resumed, plain);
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
