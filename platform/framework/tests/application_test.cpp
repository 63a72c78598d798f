// The application object, timers on the virtual clock, and the sinks.

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressDialog>

#include "framework/application.h"
#include "framework/file_dialogs.h"
#include "framework/progress_sink.h"
#include "framework/qt_sinks.h"
#include "framework/timers.h"
#include "rigstatus/rigstatus.h"
#include "test_home.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

namespace {

TEST(ApplicationTest, ProfileIdleHooksAndThePumpBehindTheHelper) {
  orvtest::TempHome home;
  framework::Application app;
  EXPECT_EQ(framework::Application::Current(), &app);
  app.SetRegistryKey("VeldmarkOrv");
  EXPECT_EQ(app.RegistryKey(), "VeldmarkOrv");
  EXPECT_TRUE(app.WriteProfileInt("Settings", "CheckLasers", 3));
  EXPECT_TRUE(app.WriteProfileString("MainWindow", "WindowLeft", "12"));
  // Section and key were written as "Settings" and "CheckLasers"; reading them back in other
  // letter cases must find the same entry.
  EXPECT_EQ(app.GetProfileInt("SETTINGS", "checklasers", 0), 3);
  EXPECT_EQ(app.GetProfileString("mainwindow", "WindowLeft", ""), "12");
  EXPECT_EQ(app.GetProfileInt("Settings", "Missing", 7), 7);

  std::vector<int> counts;
  int updates = 0;
  app.SetIdleUpdate([&] { ++updates; });
  app.AddIdleHook([&](int count) {
    counts.push_back(count);
    // True asks for another idle call: counts 0 and 1 continue and 2 stops, which gives the three
    // calls expected below.
    return count < 2;
  });
  app.RunIdle();
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 2}));
  // The update callback runs once for the whole idle pass, not once for each of the three hook
  // calls.
  EXPECT_EQ(updates, 1);

  // A hook that always wants more does not hang the loop.
  app.AddIdleHook([](int) { return true; });
  counts.clear();
  app.RunIdle();
  // The first hook is still installed and records each call, so the length of counts shows how
  // long the always-true hook kept the pass going.
  EXPECT_LT(counts.size(), 100u);

  // The helper's pump reaches Qt and the virtual-clock timers.
  int ticks = 0;
  // The constructor enters the set in the live list that DeliverAllDue walks, so the set needs no
  // registration with the application.
  framework::TimerSet timers([&](int) { ++ticks; });
  timers.SetTimer(1, 100);
  app.InstallMessagePump();
  // A timer is due once dueMs <= now, so advancing by exactly its 100 ms period is enough.
  winsys::AdvanceVirtualTime(100);
  // DeliverDue is not called here; the tick has to arrive through the installed pump.
  EXPECT_EQ(HELPER_CheckForMessage(), TRUE);
  EXPECT_EQ(ticks, 1);
}

TEST(TimerTest, TimersByIdFireOnTheVirtualClockAndCoalesce) {
  orvtest::TempHome home;
  std::vector<int> fired;
  framework::TimerSet timers([&](int id) { fired.push_back(id); });
  timers.SetTimer(2001, 5000);
  timers.SetTimer(500, 1000);

  // One millisecond short of timer 500's period, so nothing may fire; the next single millisecond
  // makes it due.
  winsys::AdvanceVirtualTime(999);
  timers.DeliverDue();
  EXPECT_TRUE(fired.empty());
  winsys::AdvanceVirtualTime(1);
  timers.DeliverDue();
  EXPECT_EQ(fired, std::vector<int>{500});

  // Late ticks are not queued up: one tick per id per delivery.
  fired.clear();
  // The clock is now 11000 ms past the start. Timer 500 was rearmed for 2000 and timer 2001 is due
  // at 5000, so both are overdue. Fire counts the next period from the current time, so the missed
  // periods of timer 500 yield one tick, not ten.
  winsys::AdvanceVirtualTime(10000);
  timers.DeliverDue();
  EXPECT_EQ(fired, (std::vector<int>{500, 2001}));

  fired.clear();
  EXPECT_TRUE(timers.KillTimer(500));
  EXPECT_FALSE(timers.KillTimer(500));
  timers.SetTimer(2001, 5000);  // setting again restarts the period
  // The killed timer 500 would have come due within these 4999 ms, so the empty list also shows
  // that KillTimer stopped it.
  winsys::AdvanceVirtualTime(4999);
  timers.DeliverDue();
  EXPECT_TRUE(fired.empty());
  winsys::AdvanceVirtualTime(1);
  timers.DeliverDue();
  EXPECT_EQ(fired, std::vector<int>{2001});

  // A handler may kill its own timer.
  framework::TimerSet* self = nullptr;
  int once = 0;
  // The handler reaches its set through self, which is filled in after construction; no tick can
  // come earlier because no timer is set yet.
  framework::TimerSet oneShot([&](int id) {
    ++once;
    self->KillTimer(id);
  });
  self = &oneShot;
  oneShot.SetTimer(9, 10);
  // Five periods of 10 ms pass. The first delivery ticks once and the handler erases the entry, so
  // the second finds nothing. Fire stores the new due time before calling the handler and does not
  // touch the entry afterwards.
  winsys::AdvanceVirtualTime(50);
  framework::TimerSet::DeliverAllDue();
  framework::TimerSet::DeliverAllDue();
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(oneShot.IsRunning(9));
}

TEST(SinkTest, OneCallInstallsTheQtSinksAndRemovesThem) {
  orvtest::TempHome home;
  {
    // The returned object keeps the Qt sinks installed; the end of this block destroys it, and the
    // checks after the block expect null sinks.
    auto sinks = framework::InstallQtSinks();
    const DWORD handle = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
    ASSERT_NE(handle, 0u);
    // Passing the handle from the open call changes the text of that window instead of opening
    // another.
    HDWGUI_ShowHDWInfo(handle, 3002, nullptr);
    QWidget* window = sinks->Status().InfoWindow(handle);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->findChild<QLabel*>()->text().toStdString(), rigstatus::InfoText(3002));
    HDWGUI_HideHDWInfo(handle);
    EXPECT_EQ(sinks->Status().InfoWindow(handle), nullptr);

    framework::ProgressBegin("Loading", "file.sep", 0, 200);
    ASSERT_NE(sinks->Progress().Dialog(), nullptr);
    framework::ProgressSetPosition(500);  // beyond the range: held at the end
    EXPECT_EQ(sinks->Progress().Dialog()->value(), 200);
    EXPECT_FALSE(framework::ProgressCancelRequested());
    framework::ProgressEnd();
    EXPECT_EQ(sinks->Progress().Dialog(), nullptr);

    // The window the dialog belongs to may take it down first.
    framework::ProgressBegin("Loading", "file.sep", 0, 10);
    // Dialog() must turn null after the outside delete, and the position, cancel and end calls
    // that follow must cope without a dialog.
    delete sinks->Progress().Dialog();
    EXPECT_EQ(sinks->Progress().Dialog(), nullptr);
    framework::ProgressSetPosition(5);
    EXPECT_FALSE(framework::ProgressCancelRequested());
    framework::ProgressEnd();
  }
  EXPECT_EQ(framework::CurrentProgressSink(), nullptr);
  EXPECT_EQ(faultbook::CurrentMessageSink(), nullptr);
  EXPECT_EQ(rigstatus::CurrentStatusSink(), nullptr);

  // A sink installed over the Qt ones stays when they go.
  progressbox::RecordingProgressSink progress;
  framework::ScriptedFileDialogSink files;
  {
    auto sinks = framework::InstallQtSinks();
    // These replace the Qt sinks while sinks is still alive, so its destruction must leave
    // pointers it did not install alone.
    framework::SetProgressSink(&progress);
    framework::SetFileDialogSink(&files);
  }
  EXPECT_EQ(framework::CurrentProgressSink(), &progress);
  EXPECT_EQ(framework::CurrentFileDialogSink(), &files);
  // Both sinks are locals of this test, so the global pointers are cleared before they go out of
  // scope.
  framework::SetProgressSink(nullptr);
  framework::SetFileDialogSink(nullptr);
  // Headless again: a chooser answers cancelled without blocking.
  EXPECT_FALSE(framework::ChooseFiles({}).has_value());
}

TEST(SinkTest, ScriptedChoosersAndTheRecordingProgressAnswerAsTold) {
  framework::ScriptedFileDialogSink files;
  framework::SetFileDialogSink(&files);
  // Answers are used up in the order they were queued: two files, then a cancel. The third
  // ChooseFiles call finds its queue empty, and the folder answer is not taken for it.
  files.AnswerFiles(std::vector<std::string>{"/data/a.sep", "/data/b.sep"});
  files.AnswerFiles(std::nullopt);
  files.AnswerFolder(std::string("/data"));
  framework::FileDialogRequest request;
  request.multiple = true;
  request.filter = "Patterns (*.sep)";
  EXPECT_EQ(framework::ChooseFiles(request), (std::vector<std::string>{"/data/a.sep", "/data/b.sep"}));
  EXPECT_FALSE(framework::ChooseFiles(request).has_value());
  EXPECT_FALSE(framework::ChooseFiles(request).has_value());  // nothing queued: cancelled
  EXPECT_EQ(framework::ChooseFolder({"Raster folder", ""}), std::optional<std::string>("/data"));
  // Requests are recorded even when the answer is a cancel, so all three calls appear.
  ASSERT_EQ(files.fileRequests.size(), 3u);
  EXPECT_EQ(files.fileRequests[0].filter, "Patterns (*.sep)");
  framework::SetFileDialogSink(nullptr);

  framework::RecordingProgressSink progress;
  // The loop reports 1, 2 and 3; the cancel request then ends it before position 4, well short of
  // the limit of 10.
  progress.cancelAt = 3;
  framework::SetProgressSink(&progress);
  framework::ProgressBegin("Copy", "", 0, 10);
  int position = 0;
  while (!framework::ProgressCancelRequested() && position < 10) framework::ProgressSetPosition(++position);
  framework::ProgressEnd();
  EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(progress.open);
  framework::SetProgressSink(nullptr);
}

}  // namespace
