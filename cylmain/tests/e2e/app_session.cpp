/*
 * Runs the whole engraving application inside a test process and operates it through its main
 * window with keys, menu actions and scripted dialogs. Construction puts the test's sinks and
 * dialogs in place, Start brings the application up, and Close or Exit takes it down. In between,
 * a test adds files, runs the Output sheet and reads back the job's parameters. Problems don't
 * stop the session: they go to Fail, which counts and reports them, so one test can collect
 * several.
 */
#include "app_session.h"

#include <QDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <iostream>

#include "cylmain/job/data_trans.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/output/engrave_dlg.h"
#include "cylmain/output/progress.h"
#include "framework/property_sheet.h"
#include "framework/timers.h"
#include "iocards/sim_machine.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "support/engrave_run.h"
#include "winsys/winsys.h"

namespace e2eapp {

// Expectations are matched strictly in order, and a mismatch does not use one up. With 10 and 20
// expected, an early 20 is reported and gets its default answer, while 10 stays in front for the
// next message.
int StrictSink::Show(const faultbook::MessageRequest& r) {
  shown.push_back(r.code);
  texts.push_back(r.text);
  if (expected.empty() || expected.front().code != r.code) {
    if (unexpected) unexpected("unexpected message " + std::to_string(r.code) + ": " + r.text);
    return r.defaultAnswer;
  }
  const int answer = expected.front().answer;
  expected.pop_front();
  return answer;
}

// The sinks and dialogs are installed before the application is built, so they already serve its
// constructor. They are pointers to members of this session, which is why Close has to clear them
// again.
AppSession::AppSession() {
  messages.unexpected = [this](const std::string& what) { Fail(what); };
  faultbook::SetMessageSink(&messages);
  rigstatus::SetStatusSink(&status);
  jobtest::ScriptedDialogs::Current() = &dialogs;
  SetPatternDialogs(&jobtest::ScriptedDialogs::Table());
  controller.SetHealthy(true);
  iocards::sim::Reset();
  iocards::sim::SetRecording(200000);
  app = std::make_unique<CEngrApp>();
}

AppSession::~AppSession() { Close(); }

void AppSession::Fail(const std::string& what) {
  ++failures_;
  if (report_)
    report_(what);
  else
    std::cerr << "app session: " << what << "\n";
}

void AppSession::Close() {
  // The destructor calls Close too, so an explicit earlier call must make the second one do
  // nothing.
  if (closed_) return;
  closed_ = true;
  if (started_) {
    started_ = false;
    app->DestroyMainWindow();
    app->ExitInstance();
  }
  // The application goes before the sinks, so messages raised during its destruction are still
  // checked against the expected list.
  app.reset();
  iocards::sim::Reset();
  SetPatternDialogs(nullptr);
  jobtest::ScriptedDialogs::Current() = nullptr;
  rigstatus::SetStatusSink(nullptr);
  faultbook::SetMessageSink(nullptr);
  if (!messages.expected.empty())
    Fail(std::to_string(messages.expected.size()) + " expected messages never came, first " +
         std::to_string(messages.expected.front().code));
}

bool AppSession::Start() {
  e2e::WriteMachine(plan);
  HDWSETUP_SetSetupValue(SETUP_PRINT_PROTOCOL, 1.0);
  winsys::WriteProfileString("Settings", "LaserPort", controller.SlavePath());
  // Set before InitInstance, so that Close also tears down a start that failed halfway.
  started_ = true;
  // As the program's main does: the engine's waits pump Qt and the timers.
  app->InstallMessagePump();
  app->InstallIdleProcessing();
  if (!app->InitInstance()) return false;
  QApplication::processEvents();
  return true;
}

void AppSession::AddFiles(const std::vector<std::string>& names) {
  const std::string folder = home.Path() + "/";
  // The chooser stays installed after this method returns, so it holds its own copies of the names
  // and folder.
  dialogs.chooser = [names, folder](ADDFILESPARAMS* p) {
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

bool AppSession::Output(const SheetStep& onSheet) {
  bool opened = false;
  progress.clear();
  progressTotal = 0;
  Activate();
  // The sheet is modal and keeps the key press below from returning until it closes. The work on
  // it is therefore queued first and runs from the sheet's own event loop.
  QTimer::singleShot(0, Frame(), [&] {
    auto* sheet = dynamic_cast<framework::PropertySheet*>(QApplication::activeModalWidget());
    if (!sheet) return;
    CEngraveDlg* page = nullptr;
    for (QWidget* w : sheet->findChildren<QWidget*>())
      if (!page) page = dynamic_cast<CEngraveDlg*>(w);
    // Without the page the sheet is cancelled, which ends the modal loop; opened stays false and
    // is reported after the key press.
    if (!page) return sheet->PressCancel();
    opened = true;
    const uint64_t deadline = winsys::NowMs() + runLimitMs;
    bool stopped = false;
    // The application's own pump keeps running, so the page's timers and the
    // window's events go on during the run as on the machine.
    const winsys::MessagePump appPump = winsys::CurrentMessagePump();
    winsys::SetMessagePump([this, page, sheet, deadline, &stopped, appPump] {
      if (appPump) appPump();
      if (!stopped && winsys::NowMs() > deadline) {
        stopped = true;
        Fail("the run did not end within " + std::to_string(runLimitMs) + " ms; Cancel pressed");
        sheet->PressCancel();
      }
      if (CProgress* drum = page->DrumProgress()) {
        // Only changes are kept: readings of 0, 0, 5, 5, 9 are stored as 0, 5, 9.
        if (progress.empty() || progress.back() != drum->Current()) progress.push_back(drum->Current());
        progressTotal = drum->Total();
      }
      if (duringRun) duringRun(*sheet, *page);
    });
    onSheet(*sheet, *page);
    // The replacement pump refers to locals of this callback, so the application's pump must be
    // back before they go out of scope.
    winsys::SetMessagePump(appPump);
    if (sheet->isVisible()) sheet->PressCancel();
  });
  Key(Qt::Key_F3, Qt::ControlModifier);
  if (!opened) Fail("Ctrl+F3 did not open the Output sheet with its engrave page");
  const bool closed = QApplication::activeModalWidget() == nullptr;
  if (!closed) Fail("the Output sheet stayed open");
  return opened && closed;
}

void AppSession::Activate() {
  // The window's keys reach it only while it is the active window.
  Frame()->activateWindow();
  if (!QTest::qWaitForWindowActive(Frame())) Fail("the main window did not become active");
}

void AppSession::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(Frame(), key, modifiers); }

// If the window stays visible, started_ remains set and Close does the teardown later. After a
// successful exit it is cleared, so the teardown is not repeated.
bool AppSession::Exit() {
  Frame()->Actions().Trigger(57665);
  QApplication::processEvents();
  const bool closed = !Frame()->isVisible();
  if (closed) {
    started_ = false;
    app->DestroyMainWindow();
    app->ExitInstance();
  }
  return closed;
}

// Starts from a copy of the plan and overwrites it with what the loaded job holds. Without a file
// or record, the plan comes back unchanged after a failure is noted.
e2e::RunPlan AppSession::RunPlanOfJob() {
  e2e::RunPlan run = plan;
  CEngraveSetup record;
  CEngrDataTrans* file = app->Document() ? app->Document()->GetCurrentDataTrans() : nullptr;
  if (!file || !app->Document()->FillEngraveSetup(&record)) {
    Fail("no engraving record of the job");
    return run;
  }
  const HORV h = file->GetHandle();
  auto value = [h](KGVINDEX index) {
    double v = 0.0;
    ORVFILE_GetParameter(h, index, v);
    return v;
  };
  run.res = value(KGV_ENG_RES_X);
  // Both must equal the engraving X resolution exactly. KGV_RES_Y may differ and is carried
  // separately in fileResY.
  for (KGVINDEX other : {KGV_ENG_RES_Y, KGV_RES_X})
    if (value(other) != run.res)
      Fail("resolution " + std::to_string(other) + " is " + std::to_string(value(other)) + ", not " +
           std::to_string(run.res));
  run.fileResY = value(KGV_RES_Y);
  run.repeatWidthMM = value(KGV_ENG_REPEAT_WIDTH);
  run.repeatHeightMM = value(KGV_ENG_REPEAT_HEIGHT);
  run.repeats = static_cast<int>(value(KGV_ENG_REPEATS));
  run.widthMM = value(KGV_ENG_WIDTH);
  run.beginMM = value(KGV_ENG_BEGIN);
  run.speed = value(KGV_ENG_SPEED);
  run.engraveMode = static_cast<int>(value(KGV_ENG_MODE));
  run.startYMM = value(KGV_START_Y);
  run.endOffsetMM = value(KGV_END_OFFSET_X);
  run.circumferenceMM = record.dbUmfang;
  run.lacquer = record.bLacquerScreen != 0;
  return run;
}

std::string AppSession::WritePattern(const std::string& name) {
  std::string error;
  const std::string path = home.File(name);
  HORV h = e2e::WritePattern(path, pattern, plan, &error);
  if (!h) Fail("writing " + path + ": " + error);
  if (h) ORVFILE_DeleteHandle(h);
  return path;
}

std::vector<std::string> AppSession::Protocols() const {
  std::vector<std::string> names;
  for (const QString& n : QDir(QString::fromStdString(ProtocolFolder())).entryList({"*.pdf"}, QDir::Files))
    names.push_back(ProtocolFolder() + "/" + n.toStdString());
  return names;
}

// The condition is tested before the deadline, so one that already holds succeeds even with ms at
// 0. Each round moves virtual time on by 100 ms first, so that timers falling due in that step are
// delivered in the same round.
bool AppSession::PumpUntil(const std::function<bool()>& pred, uint64_t ms) {
  const uint64_t end = winsys::NowMs() + ms;
  while (!pred()) {
    if (winsys::NowMs() >= end) return false;
    winsys::AdvanceVirtualTime(100);
    framework::TimerSet::DeliverAllDue();
    QApplication::processEvents();
  }
  return true;
}

bool AppSession::WaitFor(const std::string& what, const std::function<bool()>& pred, uint64_t ms) {
  if (PumpUntil(pred, ms)) return true;
  Fail("waited " + std::to_string(ms) + " ms for " + what);
  return false;
}

}  // namespace e2eapp
