#pragma once

// The whole operator application in-process, offscreen, on virtual time: a
// fresh data folder with the configured emulated machine, the simulated laser
// controller on a pty answering healthy, and a message sink that fails the
// test on any box it was not told to expect. The steps drive the windows by
// control id and key only, as an operator does.

#include <gtest/gtest.h>

#include <QApplication>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cylmain/app/engr_app.h"
#include "cylmain/frame/main_frame.h"
#include "faultbook/faultbook.h"
#include "job_fixture.h"
#include "laser_controller_sim.h"
#include "rigstatus/rigstatus.h"
#include "support/engrave_model.h"
#include "test_home.h"

class CEngraveDlg;
namespace framework {
class PropertySheet;
}

namespace e2eapp {

// Each box must be announced with its code and the answer to give.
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

class AppRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Step 1: start-up with the machine, the controller and the protocol value.
  void StartApplication();
  // Step 2: Ctrl+F2 choosing the named files of the data folder.
  void AddFiles(const std::vector<std::string>& names);
  // Step 4: Ctrl+F3, then `onSheet` inside the open sheet (it presses OK).
  // The drum progress seen at every pump is kept in progress_.
  void Output(const std::function<void(framework::PropertySheet&, CEngraveDlg&)>& onSheet);
  // Makes the main window active (before scheduling what runs in a modal window).
  void Activate();
  // A key of the main window's accelerators, as the operator presses it.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Step 6: the exit command; true when the main window closed.
  bool Exit();

  // The one-bit pattern the runs engrave, written to the data folder.
  std::string WritePattern(const std::string& name);
  std::string ProtocolFolder() const { return home_.File("protocols"); }
  std::vector<std::string> Protocols() const;
  CMainFrame* Frame() const { return app_->MainFrame(); }
  // Pumps on virtual time until pred holds, at most `ms`; false when it did not.
  bool PumpUntil(const std::function<bool()>& pred, uint64_t ms);

  orvtest::TempHome home_;
  StrictSink messages_;
  StatusLog status_;
  jobtest::ScriptedDialogs dialogs_;
  lasertest::LaserControllerSim controller_;
  e2e::RunPlan spec_;
  e2e::Pattern pattern_;
  std::unique_ptr<CEngrApp> app_;
  // Called at every pump of a run with the engrave page.
  std::function<void(framework::PropertySheet&, CEngraveDlg&)> duringRun_;
  std::vector<DWORD> progress_;
  DWORD progressTotal_ = 0;
  bool started_ = false;
};

}  // namespace e2eapp
