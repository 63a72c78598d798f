#pragma once

// The whole operator application in-process, offscreen, on virtual time: a
// fresh data folder with the configured emulated machine, the simulated laser
// controller on a pty answering healthy, and a message sink that reports any
// box it was not told to expect. The steps drive the windows by control id
// and key only, as an operator does. Free of any test framework, so a test
// fixture, a snapshot tour and a benchmark share it; the owner creates the
// QApplication first.

#include <QApplication>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cylmain/app/engr_app.h"
#include "cylmain/frame/main_frame.h"
#include "faultbook/faultbook.h"
#include "laser_controller_sim.h"
#include "rigstatus/rigstatus.h"
#include "scripted_dialogs.h"
#include "support/engrave_model.h"
#include "temp_home.h"

class CEngraveDlg;
namespace framework {
class PropertySheet;
}

namespace e2eapp {

// Each box must be announced with its code and the answer to give; any other
// goes to `unexpected` and gets its default answer.
class StrictSink : public faultbook::MessageSink {
 public:
  struct Expected {
    DWORD code;
    int answer;
  };
  int Show(const faultbook::MessageRequest& r) override;
  void Expect(DWORD code, int answer = IDOK) { expected.push_back({code, answer}); }
  std::deque<Expected> expected;
  std::vector<DWORD> shown;
  std::vector<std::string> texts;  // of the boxes shown, in order
  std::function<void(const std::string&)> unexpected;
};

// The shutdown's status windows, as texts in order.
class StatusLog : public rigstatus::StatusSink {
 public:
  void InfoOpened(DWORD) override {}
  void InfoShown(DWORD, DWORD, const std::string& text) override { events.push_back("show " + text); }
  void InfoHidden(DWORD) override { events.push_back("hide"); }
  void InfoFinished() override {}
  void AllRemoved() override {}
  void StatusBoxShown(DWORD, const std::string&) override {}
  void StatusBoxHidden() override {}
  std::vector<std::string> events;
};

class AppSession {
 public:
  using SheetStep = std::function<void(framework::PropertySheet&, CEngraveDlg&)>;

  // Installs the sinks and the scripted dialogs and builds the application
  // object; Start() runs its start-up.
  AppSession();
  // Close() unless done.
  ~AppSession();
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  // Where a failed step is reported; by default it goes to stderr. Failures()
  // counts them either way.
  void OnFailure(std::function<void(const std::string&)> report) { report_ = std::move(report); }
  int Failures() const { return failures_; }
  void Fail(const std::string& what);

  // The pty of the simulated controller opened.
  bool Ready() const { return controller.Ok(); }
  // Start-up with the machine, the controller and the protocol value; false
  // when InitInstance refused.
  bool Start();
  // Ctrl+F2 choosing the named files of the data folder.
  void AddFiles(const std::vector<std::string>& names);
  // Ctrl+F3, then `onSheet` inside the open sheet (it presses OK or Cancel);
  // `duringRun` runs at every pump meanwhile and the drum progress seen there
  // is kept in `progress`; a run past `runLimitMs` is a failure and is
  // cancelled. False when the sheet did not open or stayed open.
  bool Output(const SheetStep& onSheet);
  // Makes the main window active (before scheduling what runs in a modal window).
  void Activate();
  // A key of the main window's accelerators, as the operator presses it.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The exit command; true when the main window closed.
  bool Exit();
  // Ends the application if still running, removes the sinks and reports the
  // boxes announced but never shown. Idempotent.
  void Close();

  // What the job's first file is engraved with: `plan`'s machine values, the
  // file's engraving values as the document holds them and the record's
  // circumference and lacquer flag. Values the plan cannot hold (one
  // resolution for the file and the engraving) are failures.
  e2e::RunPlan RunPlanOfJob();

  // The one-bit `pattern` with the `plan`'s values, written to the data folder.
  std::string WritePattern(const std::string& name);
  std::string ProtocolFolder() const { return home.File("protocols"); }
  std::vector<std::string> Protocols() const;
  CMainFrame* Frame() const { return app->MainFrame(); }
  // Pumps on virtual time until pred holds, at most `ms`; false when it did not.
  bool PumpUntil(const std::function<bool()>& pred, uint64_t ms);
  // PumpUntil, failing with "waited <ms> ms for <what>" when it ran out.
  bool WaitFor(const std::string& what, const std::function<bool()>& pred, uint64_t ms);

  bool Started() const { return started_; }

  orvtest::TempHome home;
  StrictSink messages;
  StatusLog status;
  jobtest::ScriptedDialogs dialogs;
  lasertest::LaserControllerSim controller;
  e2e::RunPlan plan;
  e2e::Pattern pattern;
  std::unique_ptr<CEngrApp> app;
  // Called at every pump of a run with the engrave page.
  SheetStep duringRun;
  // A run still going after this much virtual time fails and is cancelled
  // (one job of the tests takes about 100 s).
  uint64_t runLimitMs = 30 * 60 * 1000;
  // The drum progress of the last Output: each new value seen at a pump, and
  // the total it counts to.
  std::vector<DWORD> progress;
  DWORD progressTotal = 0;

 private:
  std::function<void(const std::string&)> report_;
  int failures_ = 0;
  bool started_ = false;
  bool closed_ = false;
};

}  // namespace e2eapp
