// The graph editor through its exports, driven by control id offscreen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <fstream>

#include "framework/file_dialogs.h"
#include "framework/window_handle.h"
#include "graph/curve_points.h"
#include "graph_fixture.h"

namespace pwtest {

// The ASSERT leaves only this helper when the control is missing; the calling test carries on and
// fails at its own checks.
void GraphTest::Click(int id) {
  auto* button = Control<QAbstractButton>(id);
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

void GraphTest::TypePoint(int k, const char* text) {
  auto* edit = Control<QLineEdit>(kPointIds[k]);
  ASSERT_NE(edit, nullptr) << k;
  // setText does not emit editingFinished, which a line edit sends on Enter or loss of focus, so
  // the helper emits it to make the editor take the value.
  edit->setText(QString::fromUtf8(text));
  emit edit->editingFinished();
}

// Turns a curve position and level, both 0 to 255, into a widget pixel. The factor (2x + 1) / 512
// is the centre of cell x out of 256, which keeps rounding away from cell borders: in a widget 512
// wide, x = 20 lands on pixel 41. The height is flipped because widget rows count downwards, so
// level 200 at height 512 is row 511 - 401 = 110.
QPoint GraphTest::Pixel(int x, int y) const {
  const QWidget* curve = Control(kCurveId);
  const int w = curve->width(), h = curve->height();
  // The middle of the grid cell.
  return {static_cast<int>(std::lround((2 * x + 1) * w / 512.0)),
          h - 1 - static_cast<int>(std::lround((2 * y + 1) * h / 512.0))};
}

void GraphTest::Mouse(QEvent::Type type, int x, int y) {
  QWidget* curve = Control(kCurveId);
  const QPointF at = Pixel(x, y);
  // On release the button is no longer among those held, as in a real mouse event.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, curve->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  // sendEvent delivers at once, so the curve has handled the event before the helper returns.
  QApplication::sendEvent(curve, &event);
}

namespace {

using pickwin::CurveValues;

// Percent to level is rounded to the nearest: 33 percent of 255 is 84.15 and gives 84, 50 percent
// is 127.5 and gives 128. The way back rounds too, since 84 is 32.94 percent and must show as 33
// again. Entries above 100 are capped, and negative or non-numeric text counts as 0.
TEST(GraphConstants, ThresholdPercentAndLevels) {
  EXPECT_EQ(pickwin::ThresholdLevel(50), 128);
  EXPECT_EQ(pickwin::ThresholdLevel(100), 255);
  EXPECT_EQ(pickwin::ThresholdLevel(150), 255);
  EXPECT_EQ(pickwin::ThresholdLevel(0), 0);
  struct Case {
    const char* entry;
    unsigned percent;
    WORD level;
  } cases[] = {{"150", 100, 255}, {"33", 33, 84}, {"100", 100, 255}, {"0", 0, 0}, {"-5", 0, 0}, {"x", 0, 0}, {"50", 50, 128}};
  for (const Case& c : cases) {
    EXPECT_EQ(pickwin::PercentFromEntry(c.entry), c.percent) << c.entry;
    EXPECT_EQ(pickwin::LevelOfPercent(c.percent), c.level) << c.entry;
  }
  EXPECT_EQ(pickwin::PercentOfLevel(128), 50u);
  EXPECT_EQ(pickwin::PercentOfLevel(255), 100u);
  EXPECT_EQ(pickwin::PercentOfLevel(84), 33u);
}

TEST(GraphConstants, LinearFillFollowsTheLineRoundedDownBothWays) {
  for (const auto& [from, to] : std::initializer_list<std::pair<WORD, WORD>>{{0, 255}, {255, 0}, {10, 13}, {200, 190}}) {
    CurveValues points{};
    points[51] = from;
    points[77] = to;
    pickwin::LinearFill(points, 51, 77);
    for (int j = 52; j < 77; ++j) {
      // The double keeps the division exact. With whole numbers the falling run from 255 to 0
      // would give 255 - 9 = 246 at index 52, while the line is at 245.19 and floor gives 245.
      const double line = from + (j - 51) * (double(to) - from) / 26;
      EXPECT_EQ(points[j], static_cast<WORD>(std::floor(line))) << from << "->" << to << " at " << j;
    }
    // A falling run ends within a step of its end point as a rising one does.
    EXPECT_LE(std::abs(int(points[76]) - int(to)), std::max(1, std::abs(int(to) - int(from)) / 26 + 1));
  }
}

// With 0 at 10 and 100 at 20, one step is 10 levels, but the climb starts at index 11 instead of
// 10. Index 12 therefore holds 10 and index 19 holds (19 - 11) * 10 = 80, leaving a jump of 20 to
// the end point, which stays as set.
TEST(GraphConstants, MouseFillRepeatsTheSetPointThenApproachesOneStepLate) {
  CurveValues points{};
  pickwin::CurveFlags set{};
  points[10] = 0, set[10] = true;
  points[20] = 100, set[20] = true;
  pickwin::MouseFill(points, set, 10, 20);
  EXPECT_EQ(points[11], 0);
  EXPECT_EQ(points[12], 10);
  EXPECT_EQ(points[19], 80);
  EXPECT_EQ(points[20], 100);
}

// The eleven entries sit along the curve, with entry 0 at index 0, entry 3 at 77, entry 5 at 128
// and entry 10 at 255. The test types into two of them and compares the whole curve, so changes
// beyond the neighbouring points would be noticed.
TEST_F(GraphTest, SupportPointsShowAndSetTheirPercent) {
  Show(GRAPHMODE_PATTERN);
  // The identity curve: 128 shows as 50.
  EXPECT_EQ(Control<QLineEdit>(kPointIds[5])->text(), "50");
  EXPECT_EQ(Control<QLineEdit>(kPointIds[10])->text(), "100");
  TypePoint(0, "150");
  // The capped value is written back into the field, so the operator sees what was taken.
  EXPECT_EQ(Control<QLineEdit>(kPointIds[0])->text(), "100");
  TypePoint(3, "33");
  Click(IDOK);
  ASSERT_EQ(calls_.size(), 1u);
  const auto& g = calls_[0].graph;
  EXPECT_EQ(g[0], 255);
  EXPECT_EQ(g[77], 84);
  // Both sides of each typed point are filled on the line to its neighbours.
  CurveValues expected{};
  for (int i = 0; i < 256; ++i) expected[i] = static_cast<WORD>(i);
  expected[0] = 255;
  // Rebuilds the expected curve with the same fill: 0 to 26 for the first entry, then 51 to 77 and
  // 77 to 102 on both sides of the second. The typed levels must be in place before each fill, as
  // it reads its end points from the array.
  pickwin::LinearFill(expected, 0, 26);
  expected[77] = 84;
  pickwin::LinearFill(expected, 51, 77);
  pickwin::LinearFill(expected, 77, 102);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(g[i], expected[i]) << i;
  EXPECT_LT(g[25], g[0]);  // the falling run from 255 at 0 down to 26
}

// The move to 30 lies left of the last point at 60, so only its height counts and index 60 becomes
// 250. The release then draws from 250 at 60 down to 50 at 100. Index 60 is left out of both
// falling checks because the curve jumps up there.
TEST_F(GraphTest, DrawingWithTheMouse) {
  Show(GRAPHMODE_PATTERN);
  Mouse(QEvent::MouseButtonPress, 20, 200);
  Mouse(QEvent::MouseMove, 60, 100);
  Mouse(QEvent::MouseMove, 30, 250);  // leftwards: taken at the last point
  Mouse(QEvent::MouseButtonRelease, 100, 50);
  Click(IDOK);
  ASSERT_EQ(calls_.size(), 1u);
  const auto& g = calls_[0].graph;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(g[i], i) << "left of the press " << i;
  EXPECT_EQ(g[20], 200);
  EXPECT_EQ(g[21], 200);  // the first filled point repeats the set one
  EXPECT_EQ(g[60], 250);
  EXPECT_EQ(g[100], 50);
  for (int i = 101; i < 256; ++i) EXPECT_EQ(g[i], i) << "right of the release " << i;
  // The run to 60 was drawn towards 100 before the leftward move set 60 again.
  for (int i = 22; i < 60; ++i) EXPECT_TRUE(g[i] <= g[i - 1] && g[i] >= 100) << i;
  for (int i = 62; i < 100; ++i) EXPECT_TRUE(g[i] <= g[i - 1] && g[i] >= 50) << i;
}

// Each event after the press lies left of 200 and is therefore taken at 200, with just its height
// used. The level there goes from 10 to 240, and the identity curve below 200 must stay untouched.
TEST_F(GraphTest, ADragLeftwardsChangesNothingLeftOfThePreviousPoint) {
  Show(GRAPHMODE_PATTERN);
  Mouse(QEvent::MouseButtonPress, 200, 10);
  Mouse(QEvent::MouseMove, 100, 10);
  Mouse(QEvent::MouseMove, 50, 240);
  Mouse(QEvent::MouseButtonRelease, 20, 240);
  Click(IDOK);
  ASSERT_EQ(calls_.size(), 1u);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(calls_[0].graph[i], i) << i;
  EXPECT_EQ(calls_[0].graph[200], 240);
}

// Runs one record through several rounds of showing and closing; calls_ keeps growing, so each
// index below is the position in the whole sequence.
TEST_F(GraphTest, OkCancelAndApplyReachTheCallerThroughTheCallback) {
  Show(GRAPHMODE_PATTERN);
  TypePoint(5, "0");
  Click(IDOK);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].action, GRAPH_ACTION_OK);
  EXPECT_EQ(calls_[0].graph[128], 0);
  EXPECT_FALSE(calls_[0].palette);
  EXPECT_TRUE(calls_[0].keptWindow && calls_[0].keptCallback);
  // The result is stored in the record as well as handed to the callback.
  EXPECT_EQ(record_.byGraph[128], 0);
  EXPECT_FALSE(ORVDLG_IsGraphVisible(&record_));
  EXPECT_NE(record_.pSheetWnd, nullptr);  // hidden, not gone

  // Cancel returns to the record as it was given.
  for (int i = 0; i < 256; ++i) record_.byGraph[i] = static_cast<BYTE>(i);
  Show(GRAPHMODE_PATTERN);
  EXPECT_TRUE(ORVDLG_IsGraphVisible(&record_));
  TypePoint(5, "0");
  Click(IDCANCEL);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].action, GRAPH_ACTION_CANCEL);
  EXPECT_EQ(calls_[1].graph[128], 128);
  EXPECT_FALSE(ORVDLG_IsGraphVisible(&record_));

  // Apply, then Cancel: the applied curve stays.
  Show(GRAPHMODE_PATTERN);
  // 20 percent of 255 is 51. Apply makes that the state Cancel returns to, so the 90 typed
  // afterwards is dropped while the 51 remains.
  TypePoint(5, "20");
  Click(kApplyId);
  EXPECT_TRUE(ORVDLG_IsGraphVisible(&record_));
  TypePoint(5, "90");
  Click(IDCANCEL);
  ASSERT_EQ(calls_.size(), 4u);
  EXPECT_EQ(calls_[2].action, GRAPH_ACTION_APPLY);
  EXPECT_EQ(calls_[3].action, GRAPH_ACTION_CANCEL);
  EXPECT_EQ(calls_[3].graph[128], 51);
  EXPECT_EQ(record_.byGraph[128], 51);

  // The close box cancels too.
  Show(GRAPHMODE_PATTERN);
  Window()->close();
  ASSERT_EQ(calls_.size(), 5u);
  EXPECT_EQ(calls_[4].action, GRAPH_ACTION_CANCEL);
}

// OK has to store the curve and hide the window by itself, because a caller without a callback
// reads the result from the record.
TEST_F(GraphTest, WithoutACallbackTheActionsOnlyUpdateTheRecord) {
  record_.pfnCallback = nullptr;
  Show(GRAPHMODE_PATTERN);
  TypePoint(10, "0");
  Click(IDOK);
  EXPECT_EQ(record_.byGraph[255], 0);
  EXPECT_NE(record_.pSheetWnd, nullptr);
}

// The callback runs while the window is still handling the click, so no code after the call may
// rely on the window or on the record still pointing to it.
TEST_F(GraphTest, TheCallbackMayDeleteTheWindowInsideEveryAction) {
  deleteInCallback_ = true;
  for (int id : {IDOK, IDCANCEL, kApplyId}) {
    Show(GRAPHMODE_PATTERN);
    // QPointer turns null when the widget is destroyed, which lets the test watch the window
    // without touching a dead object.
    QPointer<QWidget> window = Window();
    Click(id);
    EXPECT_EQ(record_.pSheetWnd, nullptr) << id;
    EXPECT_FALSE(ORVDLG_IsGraphVisible(&record_));
    // The record is cleared at once, but destruction of the widget may be left to a deferred
    // delete. This delivers such events now, as no event loop runs between the steps.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << id;
  }
  ASSERT_EQ(calls_.size(), 3u);
  // Online updates too: from the button, from a drawn curve, from a typed point.
  for (int how = 0; how < 3; ++how) {
    // Switching on online mode calls back too. For the drawn curve and the typed point that first
    // call has to leave the window alive, so deletion is enabled only after the click.
    deleteInCallback_ = how == 0;
    Show(GRAPHMODE_PATTERN);
    QPointer<QWidget> window = Window();
    Click(kOnlineId);
    deleteInCallback_ = true;
    if (how == 1) {
      Mouse(QEvent::MouseButtonPress, 10, 10);
      Mouse(QEvent::MouseButtonRelease, 90, 10);
    } else if (how == 2) {
      TypePoint(4, "70");
    }
    EXPECT_EQ(record_.pSheetWnd, nullptr) << how;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << how;
  }
  // The next show makes a new window.
  Show(GRAPHMODE_PATTERN);
  EXPECT_TRUE(ORVDLG_IsGraphVisible(&record_));
}

// For a .sep file online mode keeps sending: the button gives the first update and each later edit
// gives another, with a palette made from the current curve.
TEST_F(GraphTest, OnlineStaysOnForOwnPatternsAndSendsThePalette) {
  Show(GRAPHMODE_PATTERN, "/data/a.sep");
  Click(kOnlineId);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].action, GRAPH_ACTION_ONLINE);
  ASSERT_TRUE(calls_[0].palette);
  const auto& p = *calls_[0].palette;
  EXPECT_EQ(p[0].peRed, 255);
  // An entry is 255 minus the curve level, so level 100 gives 155. By that rule entry 255 would be
  // 0, which is why its white is checked separately.
  EXPECT_EQ(p[100].peRed, 155);
  EXPECT_EQ(p[100].peGreen, 155);
  EXPECT_EQ(p[100].peFlags, 0x01);
  // Not a layer file: the last entry is white paper.
  EXPECT_EQ(p[255].peRed, 255);
  TypePoint(5, "0");
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].action, GRAPH_ACTION_ONLINE);
  // Typing 0 percent sets level 0 at index 128, and 255 - 0 gives full red.
  EXPECT_EQ((*calls_[1].palette)[128].peRed, 255);
  EXPECT_EQ(calls_[1].graph[0], 0);  // the record, copied before the call
}

// For a .D08 file the button still sends one update, but neither the typed point nor the drawn
// line may send another.
TEST_F(GraphTest, OnlineOnATaggedPatternSendsOneUpdateOnly) {
  Show(GRAPHMODE_PATTERN, "/data/a.D08");
  Click(kOnlineId);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].action, GRAPH_ACTION_ONLINE);
  TypePoint(5, "0");
  Mouse(QEvent::MouseButtonPress, 10, 10);
  Mouse(QEvent::MouseButtonRelease, 90, 10);
  EXPECT_EQ(calls_.size(), 1u);
}

// The mask is a temporary view. Level 64 at index 128 shows as 100 percent, while level 0 at index
// 0 stays 0. Switching the mask off must bring back the curve of i / 2 unchanged.
TEST_F(GraphTest, MaskSetsEveryInkedToneAndLocksTheOtherControls) {
  for (int i = 0; i < 256; ++i) record_.byGraph[i] = static_cast<BYTE>(i / 2);
  Show(GRAPHMODE_PATTERN);
  Click(kMaskId);
  EXPECT_FALSE(Control(IDOK)->isEnabled());
  EXPECT_FALSE(Control(kPointIds[3])->isEnabled());
  // The mask button has to stay usable, as it is the way out of the locked state.
  EXPECT_TRUE(Control(kMaskId)->isEnabled());
  EXPECT_TRUE(Control(kOnlineId)->isEnabled());
  EXPECT_TRUE(Control(kFileNameId)->isEnabled());
  EXPECT_EQ(Control<QLineEdit>(kPointIds[5])->text(), "100");
  EXPECT_EQ(Control<QLineEdit>(kPointIds[0])->text(), "0");
  Click(kMaskId);
  // click() does nothing on a disabled button, so the OK below reaches the callback only if the
  // lock was lifted.
  EXPECT_TRUE(Control(IDOK)->isEnabled());
  Click(IDOK);
  ASSERT_EQ(calls_.size(), 1u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(calls_[0].graph[i], i / 2) << i;
}

TEST_F(GraphTest, FileModeHidesMaskOnlineApplyAndReturnsThePoints) {
  const std::string path = home_.File("device.gph");
  BYTE graph[256];
  for (int i = 0; i < 256; ++i) graph[i] = static_cast<BYTE>(255 - i);
  ASSERT_TRUE(ORVDLG_WriteGraphData(path.c_str(), graph, 256));
  ASSERT_TRUE(ORVDLG_ReadGraphData(path.c_str(), record_.byGraph, 256));
  Show(GRAPHMODE_FILE, path.c_str());
  EXPECT_TRUE(sink_.codes.empty());
  // isHidden reports that a control was itself hidden, whatever the state of the window around it.
  for (int id : {kMaskId, kOnlineId, kApplyId}) EXPECT_TRUE(Control(id)->isHidden()) << id;
  EXPECT_FALSE(Control(kOpenId)->isHidden());
  EXPECT_EQ(Control<QLabel>(kFileNameId)->text().toStdString(), path);  // not upper-cased
  TypePoint(10, "50");
  Click(IDOK);
  ASSERT_EQ(calls_.size(), 1u);
  // 50 percent gives level 128 at the last index, where the file held 0; index 0 keeps the 255
  // from the file.
  EXPECT_EQ(calls_[0].graph[255], 128);
  EXPECT_EQ(calls_[0].graph[0], 255);
}

// The error names the file and the window opens with the curve already in the record, here the
// identity, so entry 5 shows 50.
TEST_F(GraphTest, AMissingGraphFileIsReportedAndTheWindowStillOpens) {
  Show(GRAPHMODE_FILE, home_.File("none.gph").c_str());
  ASSERT_EQ(sink_.codes.size(), 1u);
  EXPECT_EQ(sink_.codes[0], 4532u);
  EXPECT_NE(sink_.texts[0].find("none.gph"), std::string::npos);
  EXPECT_TRUE(ORVDLG_IsGraphVisible(&record_));
  EXPECT_EQ(Control<QLineEdit>(kPointIds[5])->text(), "50");
}

// The limits are written back into the caller's record: 0.001 to 100 for the raster width, 0 to 90
// for the angle and at most 100 for the threshold percent.
TEST_F(GraphTest, PatternModeClampsTheRecord) {
  record_.dRasterWidth = 0;
  record_.dRasterAngle = 120;
  record_.wThresholdPercent = 300;
  Show(GRAPHMODE_PATTERN, "/data/mixed.Sep");
  EXPECT_DOUBLE_EQ(record_.dRasterWidth, 0.001);
  EXPECT_DOUBLE_EQ(record_.dRasterAngle, 90);
  EXPECT_EQ(record_.wThresholdPercent, 100);
  // The path as given: a folder's case is part of its name.
  EXPECT_STREQ(record_.szFileName, "/data/mixed.Sep");
  EXPECT_EQ(Control<QLabel>(kFileNameId)->text().toStdString(), "/data/mixed.Sep");
  ORVDLG_ShowGraph(&record_, GRAPHMODE_HIDE);
  EXPECT_FALSE(ORVDLG_IsGraphVisible(&record_));
  record_.dRasterWidth = 1000;
  record_.dRasterAngle = -3;
  Show(GRAPHMODE_PATTERN, "/data/mixed.Sep");
  EXPECT_DOUBLE_EQ(record_.dRasterWidth, 100);
  EXPECT_DOUBLE_EQ(record_.dRasterAngle, 0);
  EXPECT_TRUE(ORVDLG_IsGraphVisible(&record_));
  // NaN compares false with both limits, so two plain comparisons would let it through. It has to
  // end up at the lower limit instead.
  record_.dRasterWidth = std::nan("");
  record_.dRasterAngle = std::nan("");
  Show(GRAPHMODE_PATTERN, "/data/mixed.Sep");
  EXPECT_DOUBLE_EQ(record_.dRasterWidth, 0.001);
  EXPECT_DOUBLE_EQ(record_.dRasterAngle, 0);
}

TEST_F(GraphTest, TwoLevelOnAGreyPatternTakesThePatternLibrarysTable) {
  const std::string path = home_.File("two.GRT");
  HORV h = ORVFILE_CreateORVEx(path.c_str(), 8, 16, 0, PUB_1BIT);
  ASSERT_NE(h, 0u);
  BYTE expected[256] = {};
  // The 128 matches the 50 percent set in the record below, so both sides compute the table from
  // the same threshold.
  ASSERT_TRUE(ORVFILE_Recalculate2LVGraph(h, 128, expected));
  record_.hPattern = h;
  record_.wRasterType = 0;
  record_.wThresholdPercent = 50;
  Show(GRAPHMODE_PATTERN, path.c_str());
  // With raster type 0 the table is computed from the threshold, so the controls for editing the
  // curve are hidden while OK and Online stay available.
  for (int id : kPointIds) EXPECT_TRUE(Control(id)->isHidden()) << id;
  EXPECT_TRUE(Control(kCurveId)->isHidden());
  EXPECT_TRUE(Control(kMaskId)->isHidden());
  EXPECT_FALSE(Control(kOnlineId)->isHidden());
  EXPECT_TRUE(Control(IDOK)->isEnabled());
  Click(IDOK);
  ASSERT_EQ(calls_.size(), 1u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(calls_[0].graph[i], expected[i]) << i;
  // An editable raster brings the curve back.
  record_.wRasterType = 3;
  Show(GRAPHMODE_PATTERN, path.c_str());
  EXPECT_FALSE(Control(kCurveId)->isHidden());
  EXPECT_TRUE(Control(kCurveId)->isEnabled());
  // The window goes first, while the pattern handle in its record is still valid.
  ORVDLG_DeleteGraph(&record_);
  ORVFILE_DeleteHandle(h);
}

TEST_F(GraphTest, TheCurveIsBlackOnACyanGround) {
  Show(GRAPHMODE_PATTERN);
  QWidget* curve = Control(kCurveId);
  const QImage image = curve->grab().toImage();
  ASSERT_FALSE(image.isNull());
  const int w = image.width(), h = image.height();
  // Between grid lines, away from the diagonal.
  EXPECT_EQ(image.pixelColor(w * 15 / 100, h * 55 / 100), QColor(0, 255, 255));
  int black = 0;
  for (int x = 5; x < w - 5; x += 7) {
    // Height of the diagonal at this column, flipped because image rows count downwards. One row
    // either side is accepted for rounding and line drawing.
    const int y = h - 1 - x * (h - 1) / (w - 1);
    for (int dy = -1; dy <= 1; ++dy)
      if (image.pixelColor(x, y + dy) == QColor(0, 0, 0)) ++black, dy = 2;
  }
  // One hit is counted per column, as setting dy to 2 ends the inner loop. At a width of 256 there
  // are 36 columns and 34 hits are enough, which allows for two misses.
  EXPECT_GE(black, (w - 10) / 7 - 1);
}

// Replaces the file dialogs with scripted answers. An answer has to be set before the click that
// opens the dialog, and the requests are recorded for checking afterwards.
class GraphEditorFiles : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    framework::SetFileDialogSink(&files_);
  }
  void TearDown() override {
    // The framework holds a pointer to a member of this fixture, so it must be cleared before the
    // fixture is destroyed.
    framework::SetFileDialogSink(nullptr);
    GraphTest::TearDown();
  }
  // Answers the relief-depth dialog once it is up.
  void AnswerDepth(const char* text, int button) {
    // The dialog is modal and blocks the click that opens it, so the answer is queued beforehand
    // and runs in the dialog's own event loop. The text is captured as a pointer and must still
    // exist by then, as string literals do.
    QTimer::singleShot(0, [text, button] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Which deepness do you have selected for reliefing?");
      for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // The text is filled in by a loop of its own, so that it is in place before the button
        // click closes the dialog.
        if (framework::ControlId(w) == 2341) qobject_cast<QLineEdit*>(w)->setText(text);
      }
      for (QWidget* w : dialog->findChildren<QWidget*>())
        if (framework::ControlId(w) == button) qobject_cast<QAbstractButton*>(w)->click();
    });
  }
  framework::ScriptedFileDialogSink files_;
};

TEST_F(GraphEditorFiles, AWrittenFileOpenedInFileModeThenAPointTyped) {
  BYTE graph[256];
  for (int i = 0; i < 256; ++i) graph[i] = static_cast<BYTE>(i < 128 ? 2 * i : 255);
  const std::string path = home_.File("curve.gph");
  ASSERT_TRUE(ORVDLG_WriteGraphData(path.c_str(), graph, 256));
  // File mode reports a missing file on opening, so a valid one is written first; the curve under
  // test comes in later through Open.
  const std::string device = home_.File("device.gph");
  ASSERT_TRUE(ORVDLG_WriteGraphData(device.c_str(), record_.byGraph, 256));
  Show(GRAPHMODE_FILE, device.c_str());
  files_.AnswerFiles(std::vector<std::string>{path});
  Click(kOpenId);
  ASSERT_EQ(files_.fileRequests.size(), 1u);
  const auto& request = files_.fileRequests[0];
  EXPECT_FALSE(request.save);
  EXPECT_EQ(request.fileName, "*.GPM");
  EXPECT_EQ(request.filter, "Extended Graph-Files (*.gpm);;Graph-Files (*.gph);;All Files (*.*)");
  EXPECT_EQ(Control<QLabel>(kFileNameId)->text().toStdString(), path);
  EXPECT_TRUE(Control(kCurveId)->isEnabled());
  // 40 percent of 255 is 102, which is the level the file already has at index 51. The neighbours
  // are 52 at 26 and 154 at 77, so both refilled runs rise by 2 per step and the result equals the
  // curve in the file.
  TypePoint(2, "40");
  Click(IDOK);
  ASSERT_EQ(calls_.size(), 1u);
  CurveValues expected{};
  for (int i = 0; i < 256; ++i) expected[i] = graph[i];
  expected[51] = 102;
  pickwin::LinearFill(expected, 26, 51);
  pickwin::LinearFill(expected, 51, 77);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(calls_[0].graph[i], expected[i]) << i;
  // In file mode the opened file becomes the record's file, so the name must follow.
  EXPECT_STREQ(record_.szFileName, path.c_str());
}

TEST_F(GraphEditorFiles, ADepthListForTheDepthItReachesGivesTheIdentity) {
  const std::string path = home_.File("steps.GPM");
  {
    // The inner scope closes the stream, so the whole list is on disk before the editor reads it.
    std::ofstream out(path, std::ios::binary);
    for (int k = 0; k < 4096; ++k) out << k << "\r\n";
  }
  // The record starts with a flat zero curve, so an identity result can only come from the depth
  // list.
  for (int i = 0; i < 256; ++i) record_.byGraph[i] = 0;
  Show(GRAPHMODE_PATTERN);
  files_.AnswerFiles(std::vector<std::string>{path});
  AnswerDepth("4095", IDOK);
  Click(kOpenId);
  Click(IDOK);
  ASSERT_EQ(calls_.size(), 1u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(calls_[0].graph[i], i) << i;
  EXPECT_TRUE(sink_.codes.empty());

  // Deeper than the list: warned, the curve still made; Cancel's text counts too.
  Show(GRAPHMODE_PATTERN);
  files_.AnswerFiles(std::vector<std::string>{path});
  // 8190 is twice the last depth in the list, so the list covers just the first half: the curve is
  // expected to reach 255 by index 128 and stay there.
  AnswerDepth("8190", IDCANCEL);
  Click(kOpenId);
  ASSERT_EQ(sink_.codes.size(), 1u);
  EXPECT_EQ(sink_.codes[0], 4942u);
  Click(IDOK);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].graph[0], 0);
  EXPECT_EQ(calls_[1].graph[128], 255);
  EXPECT_EQ(calls_[1].graph[255], 255);
}

// Three ways to get no curve: the dialog is cancelled, the file does not exist, or it exists but
// is empty. After each the window must go on working with the identity curve.
TEST_F(GraphEditorFiles, OpenCancelledOrUnreadableLeavesTheCurve) {
  Show(GRAPHMODE_PATTERN);
  files_.AnswerFiles(std::nullopt);
  Click(kOpenId);
  EXPECT_TRUE(Control(kCurveId)->isEnabled());
  files_.AnswerFiles(std::vector<std::string>{home_.File("gone.gph")});
  Click(kOpenId);
  ASSERT_EQ(sink_.codes.size(), 1u);
  EXPECT_EQ(sink_.codes[0], 65u);
  // This file can be opened, so it tests missing contents where the one before tests a missing
  // file.
  orvtest::WriteFile(home_.File("empty.gpm"), "");
  files_.AnswerFiles(std::vector<std::string>{home_.File("empty.gpm")});
  Click(kOpenId);
  Click(IDOK);
  ASSERT_EQ(calls_.size(), 1u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(calls_[0].graph[i], i);
  EXPECT_STREQ(record_.szFileName, "/data/PATTERN.SEP");  // pattern mode keeps its name
}

TEST_F(GraphEditorFiles, SaveWritesTheCurveAndInFileModeNamesTheFile) {
  const std::string device = home_.File("device.gph");
  ASSERT_TRUE(ORVDLG_WriteGraphData(device.c_str(), record_.byGraph, 256));
  Show(GRAPHMODE_FILE, device.c_str());
  TypePoint(10, "0");
  // The name has no extension, so the editor must add .GPH itself; the file is read back under the
  // longer name.
  const std::string target = home_.File("saved");
  files_.AnswerFiles(std::vector<std::string>{target});
  Click(kSaveId);
  ASSERT_EQ(files_.fileRequests.size(), 1u);
  EXPECT_TRUE(files_.fileRequests[0].save);
  EXPECT_EQ(files_.fileRequests[0].fileName, "*.GPH");
  BYTE back[256];
  ASSERT_TRUE(ORVDLG_ReadGraphData((target + ".GPH").c_str(), back, 256));
  EXPECT_EQ(back[255], 0);
  // Index 100 lies far from the last entry, so the refill after typing there must leave it alone.
  EXPECT_EQ(back[100], 100);
  EXPECT_EQ(Control<QLabel>(kFileNameId)->text().toStdString(), target + ".GPH");
  // A folder that cannot take the file: error 65, the name stays.
  files_.AnswerFiles(std::vector<std::string>{home_.File("no/such/dir/x.gph")});
  Click(kSaveId);
  ASSERT_EQ(sink_.codes.size(), 1u);
  EXPECT_EQ(sink_.codes[0], 65u);
  EXPECT_EQ(Control<QLabel>(kFileNameId)->text().toStdString(), target + ".GPH");
}

// The object differs from the plain export when the file is missing: Show returns false and opens
// no window, where the export reports the error and opens it anyway.
TEST_F(GraphTest, TheFactoryHandsOutGraphObjects) {
  void* object = nullptr;
  ASSERT_TRUE(DllGetSimpleClassObject(&object));
  auto* factory = static_cast<ICServerFactory*>(object);
  IGraphDialog* graph = nullptr;
  EXPECT_EQ(factory->CreateInstance("Other", &graph), 0);
  EXPECT_EQ(graph, nullptr);
  ASSERT_EQ(factory->CreateInstance("GraphObject", &graph), 1);
  ASSERT_NE(graph, nullptr);
  EXPECT_TRUE(sink_.codes.empty());  // a log line, not a box
  orv::CopyText(record_.szFileName, home_.File("absent.gph"));
  EXPECT_FALSE(graph->Show(&record_, GRAPHMODE_FILE));
  EXPECT_FALSE(ORVDLG_IsGraphVisible(&record_));
  BYTE curve[256];
  for (int i = 0; i < 256; ++i) curve[i] = 7;
  const std::string path = home_.File("obj.gph");
  ASSERT_TRUE(ORVDLG_WriteGraphData(path.c_str(), curve, 256));
  orv::CopyText(record_.szFileName, path);
  EXPECT_TRUE(graph->Show(&record_, GRAPHMODE_FILE));
  // The 7 is found only in the file, so Show has loaded it into the record. The record's own curve
  // would not give that value here.
  EXPECT_EQ(record_.byGraph[200], 7);
  EXPECT_TRUE(ORVDLG_IsGraphVisible(&record_));
  graph->Hide();
  EXPECT_FALSE(ORVDLG_IsGraphVisible(&record_));
  EXPECT_NE(record_.pSheetWnd, nullptr);
  // Hide keeps the window for the next Show; Release is what removes it and clears the pointer in
  // the record.
  graph->Release();
  EXPECT_EQ(record_.pSheetWnd, nullptr);
}

TEST_F(GraphTest, AWindowGoneWithItsOwnerIsNotFollowed) {
  auto* owner = new QWidget;
  record_.hwndParent = framework::WindowHandle(owner);
  Show(GRAPHMODE_PATTERN);
  EXPECT_EQ(Window()->parentWidget(), owner);
  // Qt destroys child widgets together with their parent, so the pointer in the record is now
  // stale. The two calls below must recognise that without using it.
  delete owner;
  EXPECT_FALSE(ORVDLG_IsGraphVisible(&record_));
  ORVDLG_DeleteGraph(&record_);
  EXPECT_EQ(record_.pSheetWnd, nullptr);
  // This handle belongs to the deleted owner and must not be passed to the next Show as a parent.
  record_.hwndParent = nullptr;
  Show(GRAPHMODE_PATTERN);
  EXPECT_TRUE(ORVDLG_IsGraphVisible(&record_));
}

}  // namespace
}  // namespace pwtest
