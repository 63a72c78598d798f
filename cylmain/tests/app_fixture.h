#pragma once

// The whole application started offscreen in emulation: a fresh data folder,
// virtual time, scripted message and status sinks, the laser line a path that
// does not exist, and the simulated machine recording its calls.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "cylmain/app/engr_app.h"
#include "cylmain/frame/main_frame.h"
#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "job_fixture.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace apptest {

// Records the status windows as "open <h>", "show <h> <text>", "hide <h>", "all removed".
class RecordingStatusSink : public rigstatus::StatusSink {
 public:
  void InfoOpened(DWORD handle) override { events.push_back("open " + std::to_string(handle)); }
  void InfoShown(DWORD handle, DWORD, const std::string& text) override {
    events.push_back("show " + std::to_string(handle) + " " + text);
  }
  void InfoHidden(DWORD handle) override { events.push_back("hide " + std::to_string(handle)); }
  void InfoFinished() override {}
  void AllRemoved() override { events.push_back("all removed"); }
  void StatusBoxShown(DWORD code, const std::string&) override { events.push_back("box " + std::to_string(code)); }
  void StatusBoxHidden() override {}
  bool Has(const std::string& event) const {
    for (const std::string& e : events)
      if (e == event) return true;
    return false;
  }
  std::vector<std::string> events;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faultbook::SetMessageSink(&messages_);
    rigstatus::SetStatusSink(&status_);
    iocards::sim::Reset();
    iocards::sim::SetRecording(4000);
    winsys::WriteProfileString("Settings", "LaserPort", home_.File("no-laser-line"));
    app_ = std::make_unique<CEngrApp>();
  }
  void TearDown() override {
    if (started_) Exit();
    app_.reset();
    iocards::sim::Reset();
    rigstatus::SetStatusSink(nullptr);
    faultbook::SetMessageSink(nullptr);
  }

  BOOL Start(std::vector<std::string> arguments = {}) {
    app_->SetCommandLine(std::move(arguments));
    started_ = true;
    const BOOL result = app_->InitInstance();
    QApplication::processEvents();
    return result;
  }
  void Exit() {
    started_ = false;
    app_->DestroyMainWindow();
    app_->ExitInstance();
  }
  // A start whose boxes are start-up notices: whether it started, and
  // whether the main window was up when the last of them was shown.
  struct StartupNotice {
    bool started = false;
    bool windowUp = false;
  };
  StartupNotice StartWithNotices() {
    StartupNotice seen;
    messages_.onShow = [&](const faultbook::MessageRequest&) { seen.windowUp = Frame() && Frame()->isVisible(); };
    seen.started = Start() == TRUE;
    messages_.onShow = nullptr;
    return seen;
  }
  CMainFrame* Frame() const { return app_->MainFrame(); }
  std::string Log() const { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }
  // Position of the text in the log, npos when it is missing.
  size_t LogAt(const std::string& text) const { return Log().find(text); }

  orvtest::TempHome home_;
  jobtest::ScriptedSink messages_;
  RecordingStatusSink status_;
  std::unique_ptr<CEngrApp> app_;
  bool started_ = false;
};

}  // namespace apptest
