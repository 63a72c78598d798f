#include "app_run_fixture.h"

#include <QDir>
#include <QTest>
#include <QTimer>

#include "cylmain/output/engrave_dlg.h"
#include "cylmain/output/progress.h"
#include "framework/property_sheet.h"
#include "framework/timers.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "support/engrave_run.h"
#include "winsys/winsys.h"

namespace e2eapp {

int StrictSink::Show(const faultbook::MessageRequest& r) {
  shown.push_back(r.code);
  if (expected.empty() || expected.front().code != r.code) {
    ADD_FAILURE() << "unexpected message " << r.code << ": " << r.text;
    return r.defaultAnswer;
  }
  const int answer = expected.front().answer;
  expected.pop_front();
  return answer;
}

void AppRunTest::SetUp() {
  faultbook::SetMessageSink(&messages_);
  rigstatus::SetStatusSink(&status_);
  jobtest::ScriptedDialogs::Current() = &dialogs_;
  SetPatternDialogs(&jobtest::ScriptedDialogs::Table());
  ASSERT_TRUE(controller_.Ok());
  controller_.SetHealthy(true);
  iocards::sim::Reset();
  iocards::sim::SetRecording(200000);
  app_ = std::make_unique<CEngrApp>();
}

void AppRunTest::TearDown() {
  if (started_) {
    app_->DestroyMainWindow();
    app_->ExitInstance();
  }
  app_.reset();
  iocards::sim::Reset();
  SetPatternDialogs(nullptr);
  jobtest::ScriptedDialogs::Current() = nullptr;
  rigstatus::SetStatusSink(nullptr);
  faultbook::SetMessageSink(nullptr);
  EXPECT_TRUE(messages_.expected.empty()) << messages_.expected.size() << " expected messages never came, first "
                                          << (messages_.expected.empty() ? 0 : messages_.expected.front().code);
}

void AppRunTest::StartApplication() {
  e2e::WriteMachine(spec_);
  HDWSETUP_SetSetupValue(SETUP_PRINT_PROTOCOL, 1.0);
  winsys::WriteProfileString("Settings", "LaserPort", controller_.SlavePath());
  started_ = true;
  ASSERT_TRUE(app_->InitInstance()) << "start-up";
  QApplication::processEvents();
}

void AppRunTest::AddFiles(const std::vector<std::string>& names) {
  const std::string folder = home_.Path() + "/";
  dialogs_.chooser = [&names, folder](ADDFILESPARAMS* p) {
    for (size_t i = 0; i < names.size(); ++i) {
      std::snprintf(p->pChosen[i].szDirectory, 260, "%s", folder.c_str());
      std::snprintf(p->pChosen[i].szName, 256, "%s", names[i].c_str());
    }
    p->nChosen = static_cast<int>(names.size());
    return IDOK;
  };
  Activate();
  Key(Qt::Key_F2, Qt::ControlModifier);
  QApplication::processEvents();
}

void AppRunTest::Output(const std::function<void(framework::PropertySheet&, CEngraveDlg&)>& onSheet) {
  bool opened = false;
  progress_.clear();
  Activate();
  QTimer::singleShot(0, Frame(), [&] {
    auto* sheet = dynamic_cast<framework::PropertySheet*>(QApplication::activeModalWidget());
    if (!sheet) return;
    CEngraveDlg* page = nullptr;
    for (QWidget* w : sheet->findChildren<QWidget*>())
      if (!page) page = dynamic_cast<CEngraveDlg*>(w);
    if (!page) return sheet->PressCancel();
    opened = true;
    winsys::SetMessagePump([this, page, sheet] {
      if (CProgress* drum = page->DrumProgress()) {
        if (progress_.empty() || progress_.back() != drum->Current()) progress_.push_back(drum->Current());
        progressTotal_ = drum->Total();
      }
      if (duringRun_) duringRun_(*sheet, *page);
    });
    onSheet(*sheet, *page);
    winsys::SetMessagePump(nullptr);
    if (sheet->isVisible()) sheet->PressCancel();
  });
  Key(Qt::Key_F3, Qt::ControlModifier);
  EXPECT_TRUE(opened) << "Ctrl+F3 opened the Output sheet with its engrave page";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the sheet closed";
}

void AppRunTest::Activate() {
  // The window's keys reach it only while it is the active window.
  Frame()->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(Frame())) << "main window active";
}

void AppRunTest::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(Frame(), key, modifiers); }

bool AppRunTest::Exit() {
  Frame()->Actions().Trigger(57665);
  QApplication::processEvents();
  const bool closed = !Frame()->isVisible();
  if (closed) {
    started_ = false;
    app_->DestroyMainWindow();
    app_->ExitInstance();
  }
  return closed;
}

std::string AppRunTest::WritePattern(const std::string& name) {
  std::string error;
  const std::string path = home_.File(name);
  HORV h = e2e::WritePattern(path, pattern_, spec_, &error);
  EXPECT_NE(h, 0u) << error;
  if (h) ORVFILE_DeleteHandle(h);
  return path;
}

std::vector<std::string> AppRunTest::Protocols() const {
  std::vector<std::string> names;
  for (const QString& n : QDir(QString::fromStdString(ProtocolFolder())).entryList({"*.pdf"}, QDir::Files))
    names.push_back(ProtocolFolder() + "/" + n.toStdString());
  return names;
}

bool AppRunTest::PumpUntil(const std::function<bool()>& pred, uint64_t ms) {
  const uint64_t end = winsys::NowMs() + ms;
  while (!pred()) {
    if (winsys::NowMs() >= end) return false;
    winsys::AdvanceVirtualTime(100);
    framework::TimerSet::DeliverAllDue();
    QApplication::processEvents();
  }
  return true;
}

}  // namespace e2eapp
