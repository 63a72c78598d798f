// LED cells and groups, the LED button and the flat bitmap button, by pixels
// and paint events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <map>

#include "bitmap_fixture.h"
#include "cylmain/controls/bitmap_button_ex.h"
#include "cylmain/controls/led_button.h"
#include "cylmain/controls/led_control.h"
#include "framework/template_dialog.h"
#include "test_home.h"

namespace {

using uires::ControlKind;

// The ids run from 200 without a gap because the group test finds each control as 200 + i.
constexpr uires::ControlTemplate kCells[] = {
    {200, ControlKind::StaticText, 0, "", {5, 5, 12, 20}, nullptr},
    {201, ControlKind::StaticText, 0, "", {20, 5, 12, 20}, nullptr},
    {202, ControlKind::StaticText, 0, "", {35, 5, 12, 20}, nullptr},
    {203, ControlKind::StaticText, 0, "", {50, 5, 12, 20}, nullptr},
    {204, ControlKind::StaticText, 0, "", {65, 5, 12, 20}, nullptr},
    {205, ControlKind::StaticText, 0, "", {80, 5, 12, 20}, nullptr},
};
constexpr uires::DialogTemplate kPanel = {960, "IDD_TEST_LEDS", "LEDs", uires::DS_POPUP, 100, 30,
                                          "MS Sans Serif", 8, kCells, std::size(kCells)};

// Counts the paint events each watched widget gets.
class PaintCounter : public QObject {
 public:
  std::map<QObject*, int> paints;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The map's operator[] starts a widget at 0, so a cell that was never painted also reads as 0
    // later. Returning false lets the event go on to the widget, which still paints itself.
    if (event->type() == QEvent::Paint) ++paints[watched];
    return false;
  }
};

class ImageControlsTest : public orvtest::HomeTest {};

TEST_F(ImageControlsTest, LedGroupRepaintsOnlyTheCellsThatChanged) {
  framework::TemplateDialog panel(kPanel);
  const uint32_t ids[] = {200, 201, 202, 203, 204, 205};
  CLEDGroup group(&panel, ids, 6);
  panel.show();
  QApplication::processEvents();
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(group.Cell(i), nullptr);
    EXPECT_EQ(panel.GetDlgItem(200 + i), group.Cell(i)) << "the cell takes the control's id";
  }
  EXPECT_EQ(std::string(group.Text()), "000000");

  PaintCounter counter;
  // The filters go in only after the first processEvents, so the paints caused by show() are not
  // counted.
  for (int i = 0; i < 6; ++i) group.Cell(i)->installEventFilter(&counter);
  // Against "000000" only positions 3 to 5 differ, so cells 0 to 2 must get no paint and the
  // others exactly one.
  group.SetText("000123");
  QApplication::processEvents();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(counter.paints[group.Cell(i)], i < 3 ? 0 : 1) << "cell " << i;
  EXPECT_EQ(group.Cell(5)->Character(), QChar('3'));

  group.SetText("98765432109876");
  EXPECT_EQ(std::string(group.Text()), "987654") << "cut to the cell count";
  // The cells held 9 8 7 6 5 4. The new text overwrites the first two and puts its terminator in
  // cell 2, so Text() ends there while cell 3 keeps its '6'.
  group.SetText("12");
  EXPECT_EQ(std::string(group.Text()), "12");
  EXPECT_EQ(group.Cell(2)->Character(), QChar(0)) << "the terminator shows as an empty cell";
  EXPECT_EQ(group.Cell(3)->Character(), QChar('6')) << "beyond it the old characters stay";
}

TEST_F(ImageControlsTest, LedCellDrawsGreenOnBlackInsideItsFrame) {
  CLEDControl cell;
  cell.resize(24, 36);
  cell.SetDigit(8);
  const QImage image = cell.grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 10), QColor(128, 128, 128));
  EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::black));
  int green = 0;
  // The limit on red keeps the grey frame (128, 128, 128) and any white out of the count, leaving
  // only the lit segments.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) green += image.pixelColor(x, y).green() > 128 && image.pixelColor(x, y).red() < 64;
  EXPECT_GT(green, 10);
}

TEST_F(ImageControlsTest, LedLayoutFollowsHeightAndImage) {
  struct Case {
    int height;
    bool centre;
    int cellWidth, cellHeight;
    LedLayout expected;
  };
  // With centring and no image the LED's y is half the height, 24 / 2 = 12. With an image the cell
  // itself is centred: (24 - 10) / 2 = 7, and 0 when it is as high as the button. A 36 pixel wide
  // cell also moves the text from 20 to 41.
  const Case cases[] = {
      {24, true, 0, 0, {20, {7, 12}}},   {24, false, 0, 0, {20, {7, 7}}}, {14, false, 0, 0, {20, {3, 3}}},
      {24, true, 10, 10, {20, {1, 7}}}, {36, true, 36, 36, {41, {1, 0}}},
  };
  for (const Case& c : cases) {
    const LedLayout got = LayoutLed(c.height, c.centre, c.cellWidth, c.cellHeight);
    EXPECT_EQ(got.textOffset, c.expected.textOffset) << c.height << " " << c.cellWidth;
    EXPECT_EQ(got.led, c.expected.led) << c.height << " " << c.cellWidth;
  }
}

TEST_F(ImageControlsTest, LedButtonShowsTheCellOfItsState) {
  ScopedResources resources;
  const QColor cells[] = {QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 255, 0)};
  // Three cells of 10 columns each: x / 10 gives 0 for columns 0 to 9, 1 for 10 to 19 and 2 for 20
  // to 29.
  const uires::BitmapResource strip = SolidColumns(700, 30, 10, [&](int x) { return cells[x / 10]; });
  resources.table.AddBitmap(&strip);
  CLedButton button(0, true);
  button.resize(120, 24);
  button.setText("Laser 1");
  button.SetImage(700, 10);
  ASSERT_EQ(button.CellSize(), QSize(10, 10));
  // Ending on 0 makes the button return to its first cell after showing another.
  for (int state : {1, 2, 0}) {
    button.SetState(state);
    const QImage image = button.grab().toImage();
    // The cell's corner is at (1, 7), as the layout test expects for height 24 and a 10 x 10 cell;
    // adding 5 reaches its middle.
    EXPECT_EQ(image.pixelColor(1 + 5, 7 + 5), cells[state]) << state;
  }
  const QImage image = button.grab().toImage();
  EXPECT_EQ(image.pixelColor(60, 1), QColor(100, 0, 0)) << "the panel ground";
  EXPECT_GE(button.CaptionRect().left(), 20);

  CLedButton missing(0, true);
  // No bitmap 999 was added to the table, so the button is left without a cell.
  missing.SetImage(999, 10);
  EXPECT_EQ(missing.CellSize(), QSize(0, 0));
}

class CaptionButton : public CBitmapButtonEx {
 public:
  using CBitmapButtonEx::CBitmapButtonEx;

 protected:
  QColor GetFaceColor() const override { return QColor(0, 128, 0); }
  void DrawCaption(QPainter& painter, const QRect& rect) override {
    // With a rect that starts at the button's corner the mark covers pixels 3 and 4 both ways,
    // which is where the test looks for yellow.
    painter.fillRect(QRect(rect.left() + 3, rect.top() + 3, 2, 2), Qt::yellow);
  }
};

TEST_F(ImageControlsTest, BitmapButtonDrawsFaceImageCaptionAndEdges) {
  ScopedResources resources;
  const uires::BitmapResource arrow = SolidColumns(267, 10, 10, [](int) { return QColor(255, 0, 0); });
  resources.table.AddBitmap(&arrow);
  const QColor white(255, 255, 255), grey(128, 128, 128), face(192, 192, 192);

  CBitmapButtonEx button(267, false);
  button.resize(40, 30);
  EXPECT_EQ(button.ImageSize(), QSize(10, 10));
  QImage up = button.grab().toImage();
  // A 10 x 10 image in 40 x 30 starts at (40 - 10) / 2 = 15 and (30 - 10) / 2 = 10, so it spans x
  // 15 to 24 and y 10 to 19. Columns 14 and 25 are the first face pixels beside it.
  EXPECT_EQ(up.pixelColor(20, 15), QColor(255, 0, 0)) << "image centred";
  EXPECT_EQ(up.pixelColor(15, 10), QColor(255, 0, 0));
  EXPECT_EQ(up.pixelColor(24, 19), QColor(255, 0, 0));
  EXPECT_EQ(up.pixelColor(14, 15), face);
  EXPECT_EQ(up.pixelColor(25, 15), face);
  EXPECT_EQ(up.pixelColor(0, 15), white);
  EXPECT_EQ(up.pixelColor(20, 0), white);
  EXPECT_EQ(up.pixelColor(39, 15), grey);
  EXPECT_EQ(up.pixelColor(20, 29), grey);

  button.setDown(true);
  QImage down = button.grab().toImage();
  EXPECT_EQ(down.pixelColor(20, 15), QColor(255, 0, 0)) << "the pressed image";
  // Pressing turns the left and top edges from white to grey, and the right column falls back to
  // the face colour.
  EXPECT_EQ(down.pixelColor(0, 15), grey);
  EXPECT_EQ(down.pixelColor(20, 0), grey);
  EXPECT_EQ(down.pixelColor(39, 15), face) << "no lower edge while pressed";

  CaptionButton plain;
  plain.resize(40, 30);
  EXPECT_EQ(plain.ImageSize(), QSize(0, 0));
  const QImage drawn = plain.grab().toImage();
  // Without an image nothing covers the centre, so the face colour shows there.
  EXPECT_EQ(drawn.pixelColor(20, 15), QColor(0, 128, 0)) << "the derived face colour";
  EXPECT_EQ(drawn.pixelColor(3, 3), QColor(Qt::yellow)) << "the caption hook after the image";
}

}  // namespace
