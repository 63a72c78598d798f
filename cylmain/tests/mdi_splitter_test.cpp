// The document frame's panes on a 1000 x 700 frame: which pane each request
// shows, the stored sizes, and the bars that only an operator of mode 2 may
// move.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "cylmain/app/engr_app.h"
#include "cylmain/frame/mdi_splitter.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

class MDISplitterTest : public orvtest::HomeTest {
 protected:
  std::unique_ptr<CMDISplitter> MakeFrame(int width = 1000) {
    auto frame = std::make_unique<CMDISplitter>(app_);
    frame->OnCreateClient(new QWidget, new QWidget, new QWidget);
    frame->resize(width, 700);
    frame->show();
    QApplication::processEvents();
    return frame;
  }
  static int Column0(const CMDISplitter& frame) { return frame.Outer().sizes()[0]; }
  static int DataRow(const CMDISplitter& frame) { return frame.Inner().sizes()[0]; }
  static int GraphRow(const CMDISplitter& frame) { return frame.Inner().sizes()[1]; }
  static std::string Stored(const char* key) { return winsys::GetProfileString("SPLITTER", key, "none"); }

  CEngrApp app_;
};

// On a window of any width, also one wider than the old fixed fill size.
TEST_F(MDISplitterTest, PaneRequestsFromTheFirstLayout) {
  for (int width : {1000, 1800, 2600}) {
    SCOPED_TRACE("width " + std::to_string(width));
    auto frame = MakeFrame(width);
    EXPECT_EQ(app_.PaneHost(), frame.get());
    // At first the screen view takes the width.
    EXPECT_GE(Column0(*frame), width - 10);
    EXPECT_TRUE(frame->IsPaneVisible(PANE_SCREEN_VIEW));
    EXPECT_FALSE(frame->IsPaneVisible(PANE_GRAPH_VIEW));
    EXPECT_FALSE(frame->IsPaneVisible(PANE_DATA_VIEW));
    EXPECT_FALSE(frame->IsPaneVisible(999));

    struct Step {
      const char* what;
      int id;
      bool show;
      int column0;  // -1: fills the frame
      bool screen, data, graph;
    };
    const Step steps[] = {
        {"graph while the screen view fills", PANE_GRAPH_VIEW, true, 240, true, false, true},
        {"data view", PANE_DATA_VIEW, true, 240, true, true, false},
        {"data view again: nothing", PANE_DATA_VIEW, true, 240, true, true, false},
        {"graph again", PANE_GRAPH_VIEW, true, 240, true, false, true},
        {"graph hidden: data view", PANE_GRAPH_VIEW, false, 240, true, true, false},
        {"screen view hidden", PANE_SCREEN_VIEW, false, 0, false, true, false},
        {"screen view back", PANE_SCREEN_VIEW, true, 240, true, true, false},
        {"data view hidden: screen view fills", PANE_DATA_VIEW, false, -1, true, false, false},
        {"data view back", PANE_DATA_VIEW, true, 240, true, true, false},
        {"data view hidden again", PANE_DATA_VIEW, false, -1, true, false, false},
        {"forced data view", PANE_DATA_VIEW_FORCED, true, 240, true, true, false},
        {"unknown id: no change", 999, false, 240, true, true, false},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      frame->ShowPane(s.id, s.show);
      QApplication::processEvents();
      if (s.column0 < 0)
        EXPECT_GE(Column0(*frame), width - 10);
      else
        EXPECT_EQ(Column0(*frame), s.column0);
      EXPECT_EQ(frame->IsPaneVisible(PANE_SCREEN_VIEW), s.screen);
      EXPECT_EQ(frame->IsPaneVisible(PANE_DATA_VIEW), s.data);
      EXPECT_EQ(frame->IsPaneVisible(PANE_GRAPH_VIEW), s.graph);
    }
    frame.reset();
    EXPECT_EQ(app_.PaneHost(), nullptr);
  }
}

TEST_F(MDISplitterTest, HidingTheScreenViewKeepsItsWidthForLater) {
  CINIData("SPLITTER", "Column0", 240).SetInt(200).Write();
  auto frame = MakeFrame();
  frame->ShowPane(PANE_GRAPH_VIEW, true);
  EXPECT_EQ(Column0(*frame), 200);
  frame->ShowPane(PANE_SCREEN_VIEW, false);
  EXPECT_EQ(Column0(*frame), 0);
  frame->ShowPane(PANE_SCREEN_VIEW, true);
  EXPECT_EQ(Column0(*frame), 200);
  frame.reset();
  EXPECT_EQ(Stored("Column0"), "200");
  EXPECT_EQ(Stored("Row0"), "700");
}

TEST_F(MDISplitterTest, AWideStoredColumnStartsAt240) {
  CINIData("SPLITTER", "Column0", 240).SetInt(500).Write();
  auto frame = MakeFrame();
  frame->ShowPane(PANE_GRAPH_VIEW, true);
  EXPECT_EQ(Column0(*frame), 240);
}

// Drags the outer bar 100 pixels to the right.
void DragOuterBar(CMDISplitter& frame) {
  QSplitterHandle* handle = frame.Outer().handle(1);
  ASSERT_NE(handle, nullptr);
  const QPoint start = handle->rect().center();
  QTest::mousePress(handle, Qt::LeftButton, {}, start);
  QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(100, 0)), handle->mapToGlobal(QPointF(start + QPoint(100, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(100, 0));
  QApplication::processEvents();
}

TEST_F(MDISplitterTest, OnlyOperatorMode2MovesTheBarsAndStoresTheSizes) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    rigsetup::SetOperatorMode(mode);
    winsys::WriteProfileString("SPLITTER", "Column0", "240");
    auto frame = MakeFrame();
    frame->ShowPane(PANE_GRAPH_VIEW, true);
    ASSERT_EQ(Column0(*frame), 240);
    DragOuterBar(*frame);
    const int expected = mode == 2 ? 340 : 240;
    EXPECT_EQ(Column0(*frame), expected);
    // A resize keeps what the operator set.
    frame->resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(Column0(*frame), expected);
    frame.reset();
    EXPECT_EQ(Stored("Column0"), std::to_string(expected));
    if (mode == 2) {
      EXPECT_EQ(Stored("Row0"), "0");  // the data view was hidden
    }
  }
}

TEST(LayoutPanes, IdealSizesRoomAndMinimum) {
  struct Case {
    std::vector<int> ideal;
    int room;
    std::vector<int> sizes;
  } cases[] = {
      {{240, 0}, 1000, {240, 755}},   // bar 5
      {{2000, 0}, 1000, {1000, 0}},   // the first takes all
      {{5, 0}, 1000, {0, 995}},       // below minimum: hidden
      {{990, 0}, 1000, {995, 0}},     // a rest below minimum goes to the one before
      {{0, 1500}, 700, {0, 695}},
      {{1500, 0}, 700, {700, 0}},
      {{300}, 700, {700}},
      {{240, 0}, 0, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(LayoutPanes(c.ideal, c.room, 10, 5), c.sizes) << c.ideal[0] << " in " << c.room;
}

TEST(MDISplitterStyle, LosesCaptionPartsAndGainsAThinBorder) {
  EXPECT_EQ(CMDISplitter::FrameStyle(0xFFFFFFFFu), 0xFFFFFFFFu & ~0x14F0000u);
  EXPECT_EQ(CMDISplitter::FrameStyle(0x14F0000u), 0x800001u);
}

}  // namespace
