#pragma once

// The application session as a test fixture: a failed step of the session is
// a failure of the test, and the steps the test cannot go on without assert.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_session.h"

namespace e2eapp {

class AppRunTest : public ::testing::Test {
 protected:
  using SheetStep = AppSession::SheetStep;

  void SetUp() override;
  void TearDown() override;

  // Step 1: start-up with the machine, the controller and the protocol value.
  void StartApplication();
  // Step 2: Ctrl+F2 choosing the named files of the data folder.
  void AddFiles(const std::vector<std::string>& names) { session_.AddFiles(names); }
  // Step 4: Ctrl+F3, then `onSheet` inside the open sheet (it presses OK).
  // The drum progress seen at every pump is kept in progress_.
  void Output(const SheetStep& onSheet) { session_.Output(onSheet); }
  void Activate() { session_.Activate(); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { session_.Key(key, modifiers); }
  // Step 6: the exit command; true when the main window closed.
  bool Exit() { return session_.Exit(); }

  std::string WritePattern(const std::string& name) { return session_.WritePattern(name); }
  std::string ProtocolFolder() const { return session_.ProtocolFolder(); }
  std::vector<std::string> Protocols() const { return session_.Protocols(); }
  CMainFrame* Frame() const { return session_.Frame(); }
  bool PumpUntil(const std::function<bool()>& pred, uint64_t ms) { return session_.PumpUntil(pred, ms); }
  bool WaitFor(const std::string& what, const std::function<bool()>& pred, uint64_t ms) {
    return session_.WaitFor(what, pred, ms);
  }

  AppSession session_;
  orvtest::TempHome& home_ = session_.home;
  StrictSink& messages_ = session_.messages;
  StatusLog& status_ = session_.status;
  lasertest::LaserControllerSim& controller_ = session_.controller;
  e2e::Pattern& pattern_ = session_.pattern;
  std::unique_ptr<CEngrApp>& app_ = session_.app;
  SheetStep& duringRun_ = session_.duringRun;
  const std::vector<DWORD>& progress_ = session_.progress;
  const DWORD& progressTotal_ = session_.progressTotal;
};

}  // namespace e2eapp
