// Start-up and exit of the whole application in emulation: the order of the
// steps, both failures, the command line, the power-recovery distance, the
// window's show state and position.

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include "app_fixture.h"
#include "cylmain/app/command_line_info.h"
#include "cylmain/output/callback_context.h"
#include "cylmain/frame/alert_line.h"
#include "cylmain/frame/mdi_splitter.h"
#include "cylmain/views/screen_view.h"
#include "framework/dialog_items.h"

namespace apptest {
namespace {

// Goes through all top-level widgets of the process, so a splash left open counts as much as the
// main window.
bool NoWindowShown() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) return false;
  return true;
}

// Follows one complete run, from start to exit. Positions in the log stand for the order in time,
// and the recorded status events give the order of the closing steps.
TEST_F(StartupTest, StartsAndExitsInOrder) {
  ASSERT_TRUE(Start());
  ASSERT_NE(Frame(), nullptr);
  EXPECT_EQ(app_->MainWindow(), Frame());
  EXPECT_TRUE(Frame()->isVisible());
  EXPECT_TRUE(Frame()->isMaximized()) << "FullScreen defaults to 1";
  EXPECT_TRUE(messages_.codes.empty());
  EXPECT_TRUE(iocards::sim::CardsCreated());
  EXPECT_NE(app_->Document(), nullptr);
  EXPECT_EQ(app_->InitBlock().bEmulation, 1);
  EXPECT_EQ(app_->InitBlock().pfnHdwCallback, &TestCallback);

  const size_t init = LogAt("CEngrApp --- InitInstance\n");
  const size_t setPoints = LogAt("Sollwerte f\xC3\xBCr AnalogRack: 200 200 200 ");
  // Both positions are asserted before they are compared: npos is the largest size_t, so a missing
  // set-point line would otherwise pass as coming after the start.
  ASSERT_NE(init, std::string::npos);
  ASSERT_NE(setPoints, std::string::npos);
  EXPECT_LT(LogAt("CEngrApp --- Konstruktor\n"), init);
  EXPECT_LT(init, setPoints);
  EXPECT_TRUE(app_->LaserMonitorThread().IsRunning());

  // Set to 1 first, so that the 0 found after the exit can only have been written by it. The
  // default of -1 tells a missing entry from a cleared one.
  winsys::WriteProfileInt("Settings", "RecoverFromPowerFailure", 1);
  // Exit() also resets started_, so TearDown() does not shut the application down a second time.
  Exit();
  EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", -1), 0);
  EXPECT_FALSE(app_->LaserMonitorThread().IsRunning());
  EXPECT_FALSE(iocards::sim::CardsCreated());
  EXPECT_EQ(app_->MainWindow(), nullptr);
  // The shutting-down window opens after the run flag is cleared and goes before
  // every status window is removed.
  const auto& events = status_.events;
  auto shown = std::find_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.ends_with(" shutting down....."); });
  ASSERT_NE(shown, events.end());
  // The event reads "show <h> <text>". The handle begins after the five characters of "show " and
  // ends at the next space: in "show 12 text" that space is at 7, which gives two characters,
  // "12".
  const std::string handle = shown->substr(5, shown->find(' ', 5) - 5);
  // Each search begins where the one before ended, so an earlier "hide" or "all removed" cannot
  // satisfy it. If the hide is missing, the next search starts at the end and fails too.
  auto hidden = std::find(shown, events.end(), "hide " + handle);
  EXPECT_NE(hidden, events.end());
  EXPECT_NE(std::find(hidden, events.end(), "all removed"), events.end());
  EXPECT_EQ(events.back(), "all removed");
  // The monitor found no line and said so before it ended.
  EXPECT_NE(LogAt("Laser monitor: "), std::string::npos);
}

TEST_F(StartupTest, SoftwareFailureShowsTheErrorAndNoWindowButStillStartsTheThread) {
  // The device has to be set before Start(), since the step that fails on it runs during
  // InitInstance().
  rigsetup::SetDevice("NO-SUCH-DEVICE");
  EXPECT_FALSE(Start());
  EXPECT_FALSE(messages_.codes.empty()) << "the pending error is shown";
  EXPECT_TRUE(NoWindowShown()) << "neither the main window nor the splash";
  EXPECT_TRUE(status_.Has("all removed"));
  EXPECT_TRUE(app_->LaserMonitorThread().IsRunning());
  EXPECT_NE(LogAt("Sollwerte f\xC3\xBCr AnalogRack:"), std::string::npos) << "the rest of the start-up ran";
  // The menu is trimmed only after a good software step.
  ASSERT_NE(Frame(), nullptr);
  // Six popups are the untrimmed menu bar. After a good start there are five, as
  // MenuHasNoViewPopupAndNoRepeatPositionItem expects.
  EXPECT_EQ(Frame()->menuBar()->actions().size(), 6);
}

TEST_F(StartupTest, HardwareFailureShowsTheErrorAndRunsTheRest) {
  iocards::Faults faults;
  faults.transmissionErrors = -1;
  // Set after SetUp() has reset the simulated machine and before the start that is to meet the
  // fault.
  iocards::sim::SetFaults(faults);
  // The start returns FALSE as it does for a software failure, but here the main window is already
  // up and stays visible.
  EXPECT_FALSE(Start());
  EXPECT_FALSE(messages_.codes.empty());
  ASSERT_NE(Frame(), nullptr);
  EXPECT_TRUE(Frame()->isVisible()) << "the software step had shown it";
  EXPECT_TRUE(app_->LaserMonitorThread().IsRunning());
  EXPECT_NE(LogAt("Sollwerte f\xC3\xBCr AnalogRack:"), std::string::npos);
}

// A setup file cut short is filled from the shipped list, emulation on
// included: the operator is told once the main window is up.
TEST_F(StartupTest, ADamagedSetupFileIsToldWithTheEmulationItTurnedOn) {
  // The single value left in the file differs from nothing by chance: the last expectation reads
  // 800 back, to show that filling in the missing values keeps those the file still holds.
  orvtest::WriteFile(rigsetup::SetupFilePath(), "[Values]\n22=800\n");
  rigsetup::Reset();
  const StartupNotice seen = StartWithNotices();
  ASSERT_TRUE(seen.started);
  // Asserted, because the first text is read right after it. The exact count also catches a second
  // notice about the same file.
  ASSERT_EQ(messages_.texts.size(), 1u);
  const std::string& notice = messages_.texts[0];
  EXPECT_NE(notice.find("setup.ini.damaged-"), std::string::npos) << notice;
  EXPECT_NE(notice.find("Setup 119: emulation = 1"), std::string::npos) << notice;
  EXPECT_NE(notice.find("runs in emulation"), std::string::npos) << notice;
  EXPECT_TRUE(seen.windowUp);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX), 800.0);
}

// A value of 119 that is neither 0 nor 1 runs the machine in emulation: the
// start says so, with the value, once the main window is up.
TEST_F(StartupTest, AnEmulationTheSetupFileDoesNotPlainlyAskForIsTold) {
  HDWSETUP_InitDefaultList();
  std::string text = orvtest::ReadFile(rigsetup::SetupFilePath());
  // Without this check a missing entry would go unnoticed: npos + 1 is 0, and the replacement
  // would overwrite the first five characters of the file.
  ASSERT_NE(text.find("\n119=1\n"), std::string::npos);
  // The newlines in the search text keep entries such as 1119=1 or 119=10 from matching. Adding 1
  // steps over the leading newline, so the five characters of "119=1" are replaced and both line
  // breaks stay.
  text.replace(text.find("\n119=1\n") + 1, 5, "119=2");
  orvtest::WriteFile(rigsetup::SetupFilePath(), text);
  rigsetup::Reset();
  const StartupNotice seen = StartWithNotices();
  ASSERT_TRUE(seen.started);
  ASSERT_EQ(messages_.texts.size(), 1u);
  const std::string& notice = messages_.texts[0];
  EXPECT_NE(notice.find("runs in emulation"), std::string::npos) << notice;
  EXPECT_NE(notice.find("holds '2'"), std::string::npos) << notice;
  EXPECT_TRUE(seen.windowUp);
}

// A lock file that cannot be opened keeps every save from the disk: the
// status bar says so, on real time, for as long as it lasts.
TEST_F(StartupTest, ALockFileThatCannotBeOpenedIsInTheStatusBarWhileItLasts) {
  // The waits below run on the wall clock, so the application has to as well; SetUp() leaves it on
  // virtual time. It is switched before the start, so the whole run uses one clock.
  winsys::SetVirtualTime(false);
  ASSERT_TRUE(Start());
  CAlertLine* line = Frame()->AlertLine();
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->isVisible()) << line->text().toStdString();
  // Each case pairs a lock file with a save that needs it, so the same steps cover the profile and
  // the setup file.
  const struct Case {
    const char* what;
    std::string lock;
    std::function<bool()> save;
  } cases[] = {
      {"the profile's", home_.File("VeldmarkOrv.ini.lock"),
       [] { return winsys::WriteProfileString("Settings", "Probe", "1"); }},
      {"the setup file's", rigsetup::SetupFilePath() + ".lock", [] { return HDWSETUP_SetSetupValue(71, 700.5) != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // mkfifo fails when the path exists, and an earlier save may have left a lock file there.
    std::filesystem::remove(c.lock);
    // A FIFO stands where a regular file is expected. Unlike removed permissions, this also stops
    // a test that runs as root.
    ASSERT_EQ(::mkfifo(c.lock.c_str(), 0644), 0);
    EXPECT_FALSE(c.save());
    // qWaitFor keeps processing events while it polls, so the window's timers can run. The text
    // must name this case's lock, not just any trouble.
    EXPECT_TRUE(QTest::qWaitFor([&] { return line->isVisible() && line->text().contains(QString::fromStdString(c.lock)); },
                                10000))
        << line->text().toStdString();
    EXPECT_EQ(line->text().count(QString::fromStdString(c.lock)), 1) << "told once";
    EXPECT_NE(LogAt(c.lock), std::string::npos) << "the log keeps it";
    std::filesystem::remove(c.lock);
    // With the FIFO gone the same save has to work again. Waiting for the line to disappear also
    // gives the next case a hidden line to start from.
    EXPECT_TRUE(c.save());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !line->isVisible(); }, 10000)) << line->text().toStdString();
  }
}

TEST_F(StartupTest, MenuHasNoViewPopupAndNoRepeatPositionItem) {
  ASSERT_TRUE(Start());
  QStringList titles;
  for (QAction* popup : Frame()->menuBar()->actions()) titles << popup->text();
  EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Output", "&Utilities", "&Help"}));
  // Index 3 is "&Utilities" in the list of titles just compared.
  QMenu* utilities = Frame()->menuBar()->actions()[3]->menu();
  ASSERT_NE(utilities, nullptr);
  // An action without data yields 0 here, so separators pass.
  for (QAction* item : utilities->actions()) EXPECT_NE(item->data().toInt(), 32876) << item->text().toStdString();
  // The keys of the View popup still reach their commands.
  EXPECT_NE(Frame()->Actions().Find(32866), nullptr);
}

// The word counts with no prefix, a slash or a hyphen, but its case and length must match:
// "PowerRecovery" and "powerrecovery2" go to the other words. A slash alone is also kept there,
// and a file name beside the word does not disturb it.
TEST(CommandLineTest, OnlyTheExactWordAsksForPowerRecovery) {
  const struct {
    std::vector<std::string> words;
    int recovery;
    size_t others;
  } cases[] = {
      {{"powerrecovery"}, 1, 0},   {{"/powerrecovery"}, 1, 0}, {{"-powerrecovery"}, 1, 0},
      {{"PowerRecovery"}, 0, 1},   {{"powerrecovery2"}, 0, 1}, {{"job.sep", "powerrecovery"}, 1, 1},
      {{}, 0, 0},                  {{"/"}, 0, 1},
  };
  for (const auto& c : cases) {
    CLyxCommandLineInfo info;
    info.ParseCommandLine(c.words);
    EXPECT_EQ(info.m_bPowerRecovery, c.recovery) << (c.words.empty() ? "" : c.words.back());
    EXPECT_EQ(info.m_Others.size(), c.others);
  }
}

// An empty text and "0" are passed over silently, "abc" is refused with a message, and a number
// sets the flag and is stored as typed, so " 7 " keeps its blanks. The application is constructed
// but not started, which is enough for this call.
TEST_F(StartupTest, PowerRecoveryDistanceIsStoredOnlyWhenANumberOtherThan0) {
  const struct {
    const char* text;
    int flag;  // -1: nothing written
    bool refused;
  } cases[] = {{"", -1, false}, {"0", -1, false}, {"12.5", 1, false}, {"abc", -1, true}, {" 7 ", 1, false}};
  for (const auto& c : cases) {
    // The entries are primed with values that differ from the defaults used when reading, -5 and
    // "?". An untouched entry can thus be told from one that was removed.
    winsys::WriteProfileString("Settings", "RecoverFromPowerFailure", "-1");
    winsys::WriteProfileString("Settings", "RecoverFromPowerFailureDistance", "-");
    // The sink collects codes across the cases, so an earlier refusal would count for the next
    // text.
    messages_.codes.clear();
    app_->StorePowerRecoveryDistance(c.text);
    EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", -5), c.flag) << c.text;
    EXPECT_EQ(winsys::GetProfileString("Settings", "RecoverFromPowerFailureDistance", "?"), c.flag == 1 ? c.text : "-")
        << c.text;
    EXPECT_EQ(!messages_.codes.empty(), c.refused) << c.text;
  }
}

TEST_F(StartupTest, PowerRecoveryIsAskedOnlyWithTheWordAndClearedAtExit) {
  int asked = 0;
  // The prompt is replaced before the start, because the question is asked during InitInstance().
  // The counter shows that it is asked once.
  app_->SetPowerRecoveryPrompt([&asked] {
    ++asked;
    return std::string("12.5");
  });
  ASSERT_TRUE(Start({"/powerrecovery"}));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", 0), 1);
  EXPECT_EQ(winsys::GetProfileString("Settings", "RecoverFromPowerFailureDistance", ""), "12.5");
  Exit();
  // The exit clears the flag but leaves the distance, so the two entries are checked separately.
  EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", -1), 0);
  EXPECT_EQ(winsys::GetProfileString("Settings", "RecoverFromPowerFailureDistance", ""), "12.5");
}

TEST_F(StartupTest, FullScreenOtherThan1ShowsTheWindowNormally) {
  // Without this entry the window would start maximized, as the first start test shows.
  winsys::WriteProfileString("STARTUP", "FullScreen", "0");
  // A normal placement stored by the window itself.
  winsys::WriteProfileInt("MainWindow", "WindowFScreen", 0);
  winsys::WriteProfileInt("MainWindow", "WindowRight", 640);
  winsys::WriteProfileInt("MainWindow", "WindowBottom", 480);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Frame()->isVisible());
  EXPECT_FALSE(Frame()->isMaximized());
}

// The screen view's column holds its whole form (the file list and the
// Output button included) with the data view beside it, whatever the font.
TEST_F(StartupTest, TheScreenViewsColumnHoldsItsWholeForm) {
  ASSERT_TRUE(Start());
  CScreenView* view = nullptr;
  for (QWidget* widget : Frame()->findChildren<QWidget*>())
    if (!view) view = dynamic_cast<CScreenView*>(widget);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isVisible());
  int controls = 0;
  for (QWidget* control : view->findChildren<QWidget*>()) {
    // Only direct children are measured, since widgets inside a control have positions relative to
    // that control. isVisibleTo() leaves out the ones hidden on purpose.
    if (control->parentWidget() != view || !control->isVisibleTo(view)) continue;
    ++controls;
    const QRect inView(control->mapTo(view, QPoint(0, 0)), control->size());
    // QRect::right() is the last column inside the rectangle, left + width - 1. A control that
    // fills a view 200 wide has right() 199 and just passes.
    EXPECT_LE(inView.right(), view->width() - 1)
        << "control " << framework::ControlId(control) << " cut at the column's edge " << view->width();
  }
  // Guards against a loop that skipped everything and so proved nothing.
  EXPECT_GT(controls, 5);
  // It still hides.
  IPaneHost* panes = app_->PaneHost();
  ASSERT_NE(panes, nullptr);
  // The view sets a minimum width in its constructor, which must not keep its pane from being
  // hidden.
  panes->ShowPane(PANE_SCREEN_VIEW, false);
  EXPECT_FALSE(panes->IsPaneVisible(PANE_SCREEN_VIEW));
  panes->ShowPane(PANE_SCREEN_VIEW, true);
  EXPECT_TRUE(panes->IsPaneVisible(PANE_SCREEN_VIEW));
  EXPECT_TRUE(panes->IsPaneVisible(PANE_DATA_VIEW));
}

TEST_F(StartupTest, StoredPositionMovesTheWindowWhenBothAreSetAndStaysOnTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    int px, py;
    // A 0 in either coordinate counts as not set, so the first two cases keep the stored
    // placement. The last one lies far outside and has to be brought back onto the screen.
    bool moved;
  } cases[] = {{0, 50, false}, {50, 0, false}, {30, 40, true}, {100000, -100000, true}};
  for (const auto& c : cases) {
    // All entries are written again for each case, so nothing that the previous run stored on its
    // way out can decide the next one.
    winsys::WriteProfileString("STARTUP", "FullScreen", "0");
    winsys::WriteProfileInt("MainWindow", "WindowFScreen", 0);
    winsys::WriteProfileInt("MainWindow", "WindowLeft", 10);
    winsys::WriteProfileInt("MainWindow", "WindowTop", 20);
    winsys::WriteProfileInt("MainWindow", "WindowRight", 410);
    winsys::WriteProfileInt("MainWindow", "WindowBottom", 320);
    winsys::WriteProfileInt("FrameWnd", "PX", c.px);
    winsys::WriteProfileInt("FrameWnd", "PY", c.py);
    ASSERT_TRUE(Start());
    const QPoint at = Frame()->pos();
    if (!c.moved) {
      // geometry() leaves out the window frame and pos() includes it. The stored placement is
      // compared with the first, the moved position with the second.
      EXPECT_EQ(Frame()->geometry().topLeft(), QPoint(10, 20)) << c.px << "," << c.py;
    } else {
      EXPECT_TRUE(area.contains(at)) << at.x() << "," << at.y();
      // The exact point is expected only where nothing has to be corrected; for the far one it is
      // enough that it lies on the screen.
      if (c.px == 30) {
        EXPECT_EQ(at, QPoint(30, 40));
      }
    }
    // Each case needs a start of its own, so the application is shut down here and the same object
    // is started again.
    Exit();
  }
}

TEST_F(StartupTest, SetPointLogLineLimitsEachValueTo255) {
  // 300 is cut to 255 and 17 passes unchanged. The second laser is not written and shows its
  // default of 200, so the limit is seen to act on each value separately.
  winsys::WriteProfileInt("Settings", "PowerLaser1", 300);
  winsys::WriteProfileInt("Settings", "PowerLaser3", 17);
  ASSERT_TRUE(Start());
  EXPECT_NE(LogAt("Sollwerte f\xC3\xBCr AnalogRack: 255 200 17 "), std::string::npos) << Log();
}

}  // namespace
}  // namespace apptest
