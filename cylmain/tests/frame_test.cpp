// The main window's placement in the profile, its title and its toolbar.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QToolButton>

#include "cylmain/frame/shaded_frame.h"
#include "cylmain/frame/tool_bar_ex.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

class FrameTest : public orvtest::HomeTest {
 protected:
  // The default "-" tells a missing entry from a stored number.
  static std::string Stored(const char* key) { return winsys::GetProfileString("MainWindow", key, "-"); }
  // The profile holds edges, not a size: a frame 400 wide at left 40 is stored with right 440.
  static void Store(int left, int top, int right, int bottom, int maximised) {
    winsys::WriteProfileInt("MainWindow", "WindowLeft", left);
    winsys::WriteProfileInt("MainWindow", "WindowTop", top);
    winsys::WriteProfileInt("MainWindow", "WindowRight", right);
    winsys::WriteProfileInt("MainWindow", "WindowBottom", bottom);
    winsys::WriteProfileInt("MainWindow", "WindowFScreen", maximised);
  }
};

TEST_F(FrameTest, NothingStoredGivesTheDefaultRectangleMaximised) {
  CPersFrame frame;
  frame.show();
  EXPECT_TRUE(frame.isMaximized());
  EXPECT_EQ(frame.NormalRect(), QRect(0, 0, 630, 470));
}

TEST_F(FrameTest, StoredPlacementIsShownAndAnEmptyOneMaximises) {
  Store(40, 30, 440, 330, 0);
  {
    // The inner block ends this frame before the next placement is stored, so its own writing at
    // the end cannot replace those values.
    CPersFrame frame;
    frame.show();
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_EQ(frame.geometry(), QRect(40, 30, 400, 300));
  }
  // A rectangle without area is no usable placement, so the frame opens maximised although the
  // stored flag says 0.
  Store(0, 0, 0, 0, 0);
  CPersFrame frame;
  frame.show();
  EXPECT_TRUE(frame.isMaximized());
}

TEST_F(FrameTest, ClosingStoresTheNormalRectangleAndWhetherMaximised) {
  Store(40, 30, 440, 330, 0);
  {
    CPersFrame frame;
    frame.show();
    frame.setGeometry(50, 60, 500, 400);
    // Events are processed between the two changes so that the frame has taken the new geometry as
    // its normal rectangle before it is maximised.
    QApplication::processEvents();
    frame.showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(frame.isMaximized());
    frame.close();
  }  // the settings are written when the frame ends
  EXPECT_EQ(Stored("WindowFScreen"), "1");
  // The edges are those of the rectangle from before maximising: 50 + 500 = 550 and 60 + 400 =
  // 460, not the size of the screen.
  EXPECT_EQ(Stored("WindowLeft"), "50");
  EXPECT_EQ(Stored("WindowTop"), "60");
  EXPECT_EQ(Stored("WindowRight"), "550");
  EXPECT_EQ(Stored("WindowBottom"), "460");
  {
    CPersFrame frame;
    frame.show();
    EXPECT_TRUE(frame.isMaximized());
    // The frame comes back maximised yet still knows the rectangle it returns to with showNormal.
    EXPECT_EQ(frame.NormalRect(), QRect(50, 60, 500, 400));
    frame.showNormal();
    QApplication::processEvents();
    frame.close();
  }
  EXPECT_EQ(Stored("WindowFScreen"), "0");
}

// Replaces the title's second part, which otherwise comes from the document, with a fixed text.
class VersionFrame : public CShadedFrame {
 protected:
  QString GetTitleSuffix() const override { return QStringLiteral("- 2.4"); }
};

TEST_F(FrameTest, TitleIsFrameTitleAndSuffix) {
  CShadedFrame frame;
  frame.SetFrameTitle("Orv");
  // Without a document the suffix falls back to "Untitled".
  EXPECT_EQ(frame.windowTitle(), "Orv Untitled");
  framework::Document document;
  frame.SetDocument(&document);
  document.SetTitle("Job 7");
  frame.OnUpdateFrameTitle();
  EXPECT_EQ(frame.windowTitle(), "Orv Job 7");

  VersionFrame derived;
  derived.SetFrameTitle("Orv");
  // This frame has no document either, but the overridden suffix takes the place of "Untitled".
  EXPECT_EQ(derived.windowTitle(), "Orv - 2.4");
}

TEST_F(FrameTest, LoadToolBarFillsTheGivenFlatToolbar) {
  constexpr int kCommands[] = {100, 0, 101};
  const uires::ToolbarTemplate toolbar{400, 16, 15, kCommands, std::size(kCommands)};
  CShadedFrame frame;
  auto* bar = new CToolBarEx(&frame);
  bar->SetHotTextColor(QColor(0, 0, 255));
  frame.SetToolBar(bar);
  // The toolbar set beforehand is filled and returned; no second one is made, so settings such as
  // the hot text colour stay with it.
  EXPECT_EQ(frame.LoadToolBar(toolbar, nullptr), bar);
  EXPECT_EQ(frame.ToolBar(), bar);
  // The 0 between the two commands takes an action of its own, so three entries give three
  // actions.
  ASSERT_EQ(bar->actions().size(), 3);
  auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions()[0]));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->autoRaise());
  EXPECT_TRUE(bar->styleSheet().contains("#0000ff"));
}

}  // namespace
