// The application object: its language tables, the panes through the
// registered host, and the laser-values notice queued to the GUI thread.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <map>
#include <thread>

#include "cylmain/app/engr_app.h"
#include "faultbook/faultbook.h"
#include "test_home.h"
#include "uires/resource_ids.h"

namespace {

// Drives a CEngrApp that googletest builds afresh for each test, with local recorders taking the
// calls that would reach panes, message boxes and child widgets. The tests after the table lookup
// register a recorder or a window by address, act on app_, then read back what arrived. app_
// belongs to the fixture and outlives the locals of a test body, so pointers to them are set back
// to nullptr at the end. The message sink is registered with faultbook rather than with app_, so a
// new fixture would not reset it.
class AppTest : public orvtest::HomeTest {
 protected:
  CEngrApp app_;
};

TEST_F(AppTest, HelpFileAndLanguageNameByLanguageNumber) {
  // Numbers 1 to 4 have their own row; 0, 7 and -1 probe just below, above and under zero, and
  // must all fall back to English.
  struct Case {
    int language;
    const char* help;
    const char* name;
  } cases[] = {{1, "lyxger.hlp", "GERMAN"},  {2, "lyxfrn.hlp", "FRENCH"}, {3, "lyxitl.hlp", "ITALIAN"},
               {4, "lyxspn.hlp", "SPANISH"}, {0, "lyxeng.hlp", "ENGLISH"}, {7, "lyxeng.hlp", "ENGLISH"},
               {-1, "lyxeng.hlp", "ENGLISH"}};
  for (const Case& c : cases) {
    EXPECT_EQ(app_.GetHelpFileName(c.language), c.help) << c.language;
    EXPECT_EQ(app_.GetLanguageName(c.language), c.name) << c.language;
  }
  EXPECT_EQ(app_.GetInterfaceLevel(0), 2);
  EXPECT_EQ(app_.GetInterfaceLevel(-5), 2);
}

struct RecordingPanes : IPaneHost {
  void ShowPane(int id, bool show) override { shown[id] = show; }
  // A pane that was never shown or hidden counts as hidden; the count test comes first because
  // at() throws on a missing id.
  bool IsPaneVisible(int id) const override { return shown.count(id) && shown.at(id); }
  std::map<int, bool> shown;
};

TEST_F(AppTest, PanesGoToTheRegisteredHostAndGive0WithoutOne) {
  EXPECT_EQ(app_.ShowGraphPane(true), 0);
  EXPECT_EQ(app_.ShowDataPane(true), 0);
  RecordingPanes panes;
  app_.SetPaneHost(&panes);
  EXPECT_EQ(app_.ShowDataPane(true), 1);
  EXPECT_EQ(app_.ShowGraphPane(false), 1);
  EXPECT_TRUE(panes.shown.at(PANE_DATA_VIEW));
  // at() throws if the id never arrived, so this also proves that a hide request is passed on and
  // not dropped.
  EXPECT_FALSE(panes.shown.at(PANE_GRAPH_VIEW));
  app_.SetPaneHost(nullptr);
  EXPECT_EQ(app_.ShowDataPane(false), 0);
}

TEST_F(AppTest, CommandsNeedAMainWindow) {
  EXPECT_FALSE(app_.IsCommandEnabled(32872));
  QMainWindow window;
  app_.SetMainWindow(&window);
  EXPECT_TRUE(app_.IsCommandEnabled(32872));
  app_.SetMainWindow(nullptr);
}

struct RecordingSink : faultbook::MessageSink {
  int Show(const faultbook::MessageRequest& r) override {
    // Code and text share one string, so a match on "2140 " with its blank cannot be met by a
    // longer code such as 21400.
    boxes.push_back(std::to_string(r.code) + " " + r.text);
    return r.defaultAnswer;
  }
  std::vector<std::string> boxes;
};

// Paused or not, a run refuses what would move the head or the lens, drive
// the machine beside the engine or change its job, once each with 2140 and
// the command's name; the rest, and everything while idle, passes silently.
TEST_F(AppTest, TheRunGuardRefusesMovesJobChangesAndASecondOutputOnlyDuringARun) {
  RecordingSink sink;
  faultbook::SetMessageSink(&sink);
  using namespace uires;
  const int refused[] = {ID_UTIL_GO_HOME,     ID_UTIL_GO_FRONT,     ID_TB_MOVE_RIGHT,    ID_UTIL_GO_STARTPOS,
                         ID_UTIL_REPEAT_POSITION, ID_UTIL_TOOLS,    ID_PATTERN_ADD,      ID_FILE_SAVE_SCREEN,
                         ID_OUTPUT_START,     ID_OUTPUT_TEST,       IDC_OUTPUT,          ID_APP_EXIT,
                         IDC_REPEAT_POSITION, IDC_ENGRAVE_POSITION};
  const int passed[] = {ID_VIEW_DISPLAY, IDC_SUCTION_ON, IDC_SUCTION_OFF, ID_APP_ABOUT, ID_VIEW_LASER_HISTORY};
  for (int id : refused) EXPECT_TRUE(app_.AllowsCommand(id)) << id << " while idle";
  EXPECT_TRUE(sink.boxes.empty());

  // Setting the flag alone is enough for IsRunGoingOn, so no engine or job is needed here.
  app_.m_bEngravingRunning = true;
  ASSERT_TRUE(app_.IsRunGoingOn());
  for (int id : refused) {
    // Emptied for each id, so a size of 1 below means one notice for this very command.
    sink.boxes.clear();
    EXPECT_FALSE(app_.AllowsCommand(id)) << id;
    ASSERT_EQ(sink.boxes.size(), 1u) << id;
    EXPECT_TRUE(sink.boxes[0].starts_with("2140 ")) << sink.boxes[0];
    EXPECT_NE(sink.boxes[0].find("is not possible until it has ended or been cancelled."), std::string::npos);
  }
  // The panel's keys have no menu text; their buttons name them.
  sink.boxes.clear();
  app_.AllowsCommand(IDC_REPEAT_POSITION);
  app_.AllowsCommand(IDC_ENGRAVE_POSITION);
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_NE(sink.boxes[0].find("\"Rep. Pos.\""), std::string::npos) << sink.boxes[0];
  EXPECT_NE(sink.boxes[1].find("\"Engr. Pos.\""), std::string::npos) << sink.boxes[1];
  sink.boxes.clear();
  // The run flag is still set here, so these commands pass during a run and not merely while idle.
  for (int id : passed) EXPECT_TRUE(app_.AllowsCommand(id)) << id;
  EXPECT_TRUE(sink.boxes.empty());

  app_.m_bEngravingRunning = false;
  for (int id : refused) EXPECT_TRUE(app_.AllowsCommand(id)) << id << " after the run";
  EXPECT_TRUE(sink.boxes.empty());
  faultbook::SetMessageSink(nullptr);
}

class LaserValuesCounter : public QWidget {
 public:
  using QWidget::QWidget;
  int count = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == LaserValuesEventType()) ++count;
    return QWidget::event(e);
  }
};

TEST_F(AppTest, LaserValuesReachTheMainWindowsDescendantsOnlyOnTheGuiThread) {
  QMainWindow window;
  auto* central = new LaserValuesCounter(&window);
  // A child of the central widget, not of the window, so its count shows that the notice goes
  // deeper than direct children.
  auto* inner = new LaserValuesCounter(central);
  window.setCentralWidget(central);
  app_.SetMainWindow(&window);
  // join() makes sure the post has happened before the counts are read; the GUI thread has not
  // processed events since, so inner must still be at 0.
  std::thread([] { CEngrApp::PostLaserValues(); }).join();
  EXPECT_EQ(inner->count, 0) << "queued, not delivered from the other thread";
  QApplication::processEvents();
  EXPECT_EQ(central->count, 1);
  EXPECT_EQ(inner->count, 1);
  app_.SetMainWindow(nullptr);
}

}  // namespace
