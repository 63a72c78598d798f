// The application object: its language tables, the panes through the
// registered host, and the laser-values notice queued to the GUI thread.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <map>
#include <thread>

#include "cylmain/app/engr_app.h"
#include "test_home.h"

namespace {

class AppTest : public orvtest::HomeTest {
 protected:
  CEngrApp app_;
};

TEST_F(AppTest, HelpFileAndLanguageNameByLanguageNumber) {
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
  auto* inner = new LaserValuesCounter(central);
  window.setCentralWidget(central);
  app_.SetMainWindow(&window);
  std::thread([] { CEngrApp::PostLaserValues(); }).join();
  EXPECT_EQ(inner->count, 0) << "queued, not delivered from the other thread";
  QApplication::processEvents();
  EXPECT_EQ(central->count, 1);
  EXPECT_EQ(inner->count, 1);
  app_.SetMainWindow(nullptr);
}

}  // namespace
