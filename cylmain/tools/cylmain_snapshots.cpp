// A tour of the running operator application: started in-process offscreen
// on the emulated machine with a simulated laser controller, it does what an
// operator does and saves a PNG of every window at its moment into the
// folder given on the command line.
//   cylmain_snapshots <folder>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "app_session.h"
#include "cylmain/calibration/exposing_head_tools.h"
#include "cylmain/calibration/my_dialog.h"
#include "cylmain/history/history_dlg.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/output/engrave_dlg.h"
#include "cylmain/panel/disp_vesk.h"
#include "framework/dialog_items.h"
#include "framework/property_sheet.h"
#include "pickwin/pickwin.h"
#include "rigsetup/rigsetup.h"
#include "snapshot_folder.h"
#include "uires/resource_ids.h"
#include "winsys/winsys.h"

namespace {

constexpr const char* kPatternName = "ROSES.SEP";
// The simulated controller answers about every 15 ms for longer than the
// tour lasts, as a machine's does; the history is opened once it holds a
// stretch of each curve.
constexpr int kLaserFrames = 4000;
constexpr int kHistoryPackets = 400;
// Control ids of the add-files dialog.
constexpr int kFoundFiles = 2378, kAddFile = 2383, kGenerateOverview = 2550;

// A chequerboard of 8 rows by 40 pixels, so the preview shows at a glance
// whether rows and pixels came through the right way round.
e2e::Pattern Chequers(uint32_t rows, uint32_t pixels) {
  e2e::Pattern p;
  p.pixels = pixels;
  for (uint32_t r = 0; r < rows; ++r) {
    e2e::Bytes row(pixels);
    for (uint32_t y = 0; y < pixels; ++y) row[y] = (r / 8 + y / 40) % 2 == 0 ? 1 : 0;
    p.rows.push_back(row);
  }
  return p;
}

QWidget* Control(QWidget& window, int id) {
  for (QWidget* w : window.findChildren<QWidget*>())
    if (framework::ControlId(w) == id) return w;
  return nullptr;
}

class Tour {
 public:
  Tour(orvtest::SnapshotFolder& shots, e2eapp::AppSession& session) : shots_(shots), s_(session) {}

  void Run() {
    if (!StartAfterPowerFailure()) return;
    AddPattern();
    Panel();
    Engrave();
    History();
    ExposingHeadTools();
    CalibrationPages();
    About();
    if (!s_.Exit()) s_.Fail("the exit command left the main window open");
  }

 private:
  // Runs `step` inside the first modal window that `open` brings up, from
  // that window's own loop, when `is` accepts it; any other modal window is
  // a failure. A window the step left open is closed, so the tour goes on.
  bool InModal(const char* what, const std::function<void()>& open, const std::function<bool(QWidget&)>& is,
               const std::function<void(QWidget&)>& step) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* window = QApplication::activeModalWidget();
      if (ran || !window) return;
      ran = true;
      poll.stop();
      if (is(*window))
        step(*window);
      else
        s_.Fail(std::string("another window opened in place of ") + what);
      if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) dialog->reject();
    });
    poll.start();
    open();
    poll.stop();
    if (!ran) s_.Fail(std::string(what) + " did not open");
    return ran;
  }

  template <typename T>
  static bool Is(QWidget& window) {
    return dynamic_cast<T*>(&window) != nullptr;
  }

  // A command as the menu gives it: only when its update handler enables it.
  void Command(int id, const char* what, const std::function<bool(QWidget&)>& is,
               const std::function<void(QWidget&)>& step) {
    framework::CommandActions& actions = s_.Frame()->Actions();
    QAction* action = actions.Action(id);
    actions.UpdateAction(id, action);
    if (!action->isEnabled()) {
      s_.Fail(std::string(what) + ": command " + std::to_string(id) + " is disabled");
      return;
    }
    s_.Activate();
    InModal(what, [action] { action->trigger(); }, is, step);
  }

  void Click(QWidget& window, int id) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(window, id)))
      button->click();
    else
      s_.Fail("no button " + std::to_string(id));
  }

  // The application asks for the distance to resume from before its main
  // window takes commands; the operator leaves it empty, so nothing resumes.
  bool StartAfterPowerFailure() {
    s_.app->SetCommandLine({"powerrecovery"});
    bool started = false;
    InModal(
        "the power-recovery question", [&] { started = s_.Start(); }, Is<CMyDialog>,
        [&](QWidget& dialog) { shots_.Save(dialog, "01_power_recovery"); });
    if (!started) s_.Fail("the application did not start");
    return started;
  }

  // Ctrl+F2 with the pattern library's own chooser, the pattern picked from
  // the data folder, then the main window with the job.
  void AddPattern() {
    winsys::WriteProfileString("FILEPATH", "0PATH:", s_.home.Path() + "/");
    s_.dialogs.chooser = [](ADDFILESPARAMS* p) { return ORVDLG_GetAddFilesDialog(p); };
    s_.Activate();
    InModal(
        "the add-files dialog", [&] { s_.Key(Qt::Key_F2, Qt::ControlModifier); },
        [](QWidget& w) { return Control(w, kFoundFiles) != nullptr; },
        [&](QWidget& dialog) {
          auto* found = qobject_cast<QListWidget*>(Control(dialog, kFoundFiles));
          const QList<QListWidgetItem*> items = found ? found->findItems(kPatternName, Qt::MatchExactly) : QList<QListWidgetItem*>{};
          if (items.isEmpty()) return s_.Fail(std::string("the add-files dialog does not list ") + kPatternName);
          found->setCurrentItem(items.front());
          Click(dialog, kAddFile);
          Click(dialog, kGenerateOverview);
          shots_.Save(dialog, "02_add_files");
          Click(dialog, IDOK);
        });
    QApplication::processEvents();
    if (s_.app->Document()->GetFileCount() != 1) s_.Fail("the job does not hold the chosen pattern");
    shots_.Save(*s_.Frame(), "03_main_window_job");
  }

  // F4: the panel with its timer ticking, then OK.
  void Panel() {
    s_.Activate();
    InModal(
        "the operator panel", [&] { s_.Key(Qt::Key_F4); }, Is<CDispVesk>,
        [&](QWidget& panel) {
          s_.PumpUntil([] { return false; }, 1500);
          shots_.Save(panel, "04_operator_panel");
          static_cast<CDispVesk&>(panel).done(IDOK);
        });
  }

  // Ctrl+F3 and OK: taken a third of the way down the drum, then paused
  // there by the page's Pause button, and continued to the end.
  void Engrave() {
    bool taken = false;
    s_.duringRun = [&](framework::PropertySheet& sheet, CEngraveDlg& page) {
      if (taken || s_.progressTotal == 0 || s_.progress.empty() || s_.progress.back() < s_.progressTotal / 3) return;
      taken = true;
      // The page's 1 s timer shows the lasers and the suction.
      s_.PumpUntil([] { return false; }, 1100);
      shots_.Save(sheet, "05_output_running");
      Click(page, uires::IDC_PAUSE);
      s_.PumpUntil([] { return false; }, 1500);
      shots_.Save(sheet, "06_output_paused");
      Click(page, uires::IDC_CONTINUE);
    };
    s_.Output([](framework::PropertySheet& sheet, CEngraveDlg&) { sheet.PressOK(); });
    s_.duringRun = nullptr;
    if (!taken) s_.Fail("the run ended before a third of the drum was seen");
    if (s_.progress.empty() || s_.progress.back() != s_.progressTotal) s_.Fail("the drum progress did not reach its total");
  }

  // The monitor thread collects the controller's frames; the history shows them.
  void History() {
    const bool all = lasertest::WaitUntil(
        [&] {
          QApplication::processEvents();
          return s_.app->LaserMonitor().PacketCount() >= kHistoryPackets;
        },
        std::chrono::seconds(20));
    if (!all) s_.Fail("the history did not get the controller's frames");
    Command(uires::ID_VIEW_LASER_HISTORY, "the laser history", Is<CHistoryDlg>,
            [&](QWidget& dialog) { shots_.Save(dialog, "07_laser_history"); });
  }

  // Only a service operator has the exposing-head tools.
  void ExposingHeadTools() {
    const int mode = HDWSETUP_GetOperatorMode();
    rigsetup::SetOperatorMode(3);
    Command(uires::ID_UTIL_EXPOSING_HEAD_TOOLS, "the exposing-head tools", Is<CExposingHeadTools>,
            [&](QWidget& dialog) { shots_.Save(dialog, "08_exposing_head_tools"); });
    rigsetup::SetOperatorMode(mode);
  }

  // In calibration mode the Output sheet adds its calibration pages.
  void CalibrationPages() {
    rigsetup::SetCalibrationMode(true);
    s_.Output([&](framework::PropertySheet& sheet, CEngraveDlg&) {
      if (!sheet.SetActivePage(1)) return s_.Fail("the Output sheet has no calibration page");
      shots_.Save(sheet, "09_calibration_page");
      if (!sheet.SetActivePage(2)) return s_.Fail("the Output sheet has no beam correction page");
      shots_.Save(sheet, "10_beam_correction_page");
      sheet.PressCancel();
    });
    rigsetup::SetCalibrationMode(false);
  }

  void About() {
    Command(uires::ID_APP_ABOUT, "the About box", [](QWidget& w) { return qobject_cast<QDialog*>(&w) != nullptr; },
            [&](QWidget& dialog) { shots_.Save(dialog, "11_about"); });
  }

  orvtest::SnapshotFolder& shots_;
  e2eapp::AppSession& s_;
};

}  // namespace

int main(int argc, char** argv) {
  orvtest::SnapshotFolder shots;
  // The session brings its own data folder.
  if (const int failed = shots.Open(argc, argv, {})) return failed;
  QApplication qt(argc, argv);
  int failures = 0;
  {
    e2eapp::AppSession session;
    if (!session.Ready()) {
      std::fprintf(stderr, "the simulated laser controller has no pseudo-terminal\n");
      return 1;
    }
    session.pattern = Chequers(64, 640);
    session.WritePattern(kPatternName);
    session.controller.SetRecording(false);
    session.controller.StartEcho(kLaserFrames);
    Tour(shots, session).Run();
    session.Close();
    failures = session.Failures();
  }
  return failures || shots.ExitCode() ? 1 : 0;
}
