// The gradient progress bar: its arithmetic as pure functions, then pixels.

#include <gtest/gtest.h>

#include <QImage>

#include "cylmain/controls/progress_ctrl_x.h"
#include "test_home.h"

namespace {

using progress::Span;

// Spans are half-open and count from the bar's starting end. Reversed, {20, 50} is measured back
// from the right edge at 210, so it covers x 160 to 189; a vertical bar measures from the bottom
// unless it is reversed.
TEST(ProgressMath, SpanBecomesARectangleByOrientationAndDirection) {
  const QRect area(10, 20, 200, 30);
  EXPECT_EQ(progress::SpanToRect({0, 100}, area, false, false), QRect(10, 20, 100, 30));
  EXPECT_EQ(progress::SpanToRect({0, 100}, area, false, true), QRect(110, 20, 100, 30));
  EXPECT_EQ(progress::SpanToRect({20, 50}, area, false, true), QRect(160, 20, 30, 30));
  const QRect tall(0, 0, 20, 200);
  EXPECT_EQ(progress::SpanToRect({0, 50}, tall, true, false), QRect(0, 150, 20, 50)) << "grows from the bottom";
  EXPECT_EQ(progress::SpanToRect({0, 50}, tall, true, true), QRect(0, 0, 20, 50)) << "reversed from the top";
}

TEST(ProgressMath, PositionsAlongTheBarAndWhatShowsOnlyTheGround) {
  EXPECT_EQ(progress::PositionAlong(50, 0, 100, 200), 100);
  EXPECT_EQ(progress::PositionAlong(1, 0, 3, 100), 33);
  // The width of this range is 4294967295, more than an int holds, so the product with the length
  // needs wider arithmetic.
  EXPECT_EQ(progress::PositionAlong(2147483647, -2147483647 - 1, 2147483647, 1000), 1000) << "no overflow";
  // Both ends of the range belong to it: 100 in 0..100 still shows a bar, 101 and -1 do not.
  EXPECT_TRUE(progress::ShowsBackgroundOnly(5, 5, 5)) << "empty range";
  EXPECT_TRUE(progress::ShowsBackgroundOnly(101, 0, 100));
  EXPECT_TRUE(progress::ShowsBackgroundOnly(-1, 0, 100));
  EXPECT_FALSE(progress::ShowsBackgroundOnly(100, 0, 100));
}

TEST(ProgressMath, GradientSegmentsAndBands) {
  // Three colours make two segments of 100 pixels over the whole 200. The drawn part cuts the
  // second at 150 but leaves its span alone, so the gradient keeps its slope while the bar grows.
  const auto segments = progress::GradientSegments({0, 200}, {0, 150}, 3);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].span, (Span{0, 100}));
  EXPECT_EQ(segments[1].span, (Span{100, 200}));
  EXPECT_EQ(segments[1].drawn, (Span{100, 150}));
  EXPECT_TRUE(progress::GradientSegments({0, 200}, {0, 200}, 1).empty());
  // Four colours over 300 pixels make three segments; 150 to 160 lies inside the second, and
  // segments with nothing to draw are left out. The colour is an index into the list, here 1.
  const auto clipped = progress::GradientSegments({0, 300}, {150, 160}, 4);
  ASSERT_EQ(clipped.size(), 1u);
  EXPECT_EQ(clipped[0].colour, 1);

  const auto one = progress::GradientBands({0, 200}, {0, 200}, QColor(10, 20, 30), QColor(10, 20, 30));
  ASSERT_EQ(one.size(), 1u) << "equal colours: one band";
  EXPECT_EQ(one[0].span, (Span{0, 200}));

  // 100 steps of red over 50 pixels: at most one band per pixel.
  const auto bands = progress::GradientBands({0, 50}, {0, 50}, QColor(0, 0, 0), QColor(100, 0, 0));
  ASSERT_EQ(bands.size(), 50u);
  EXPECT_EQ(bands[0].colour, QColor(0, 0, 0));
  // Red rises by 100 over 50 pixels, so the second band is already at 2.
  EXPECT_EQ(bands[1].colour, QColor(2, 0, 0));
  EXPECT_EQ(bands.back().span, (Span{49, 50}));
  // Clipped to the bar's end: the bands stop there.
  const auto part = progress::GradientBands({0, 100}, {0, 30}, QColor(0, 0, 0), QColor(0, 0, 100));
  ASSERT_EQ(part.size(), 30u);
  EXPECT_EQ(part.back().span, (Span{29, 30}));
}

// The head may run to the range's end plus the tail size, here 140, before it wraps; the tail
// follows 40 behind and stops at 0. A relative step from a head standing at 100 starts at tail +
// size instead: with the tail at 70 that is 110 + 10 = 120. Past 140, 140 is taken off once and
// the direction flips, so 400 leaves 260, which is capped.
TEST(ProgressMath, SnakeWrapsAboveTheRangePlusItsTail) {
  struct Case {
    int current, value;
    bool relative;
    int tail;
    progress::SnakeStep expected;
  };
  // Range 0..100, tail size 40.
  const Case cases[] = {
      {0, 30, false, 0, {30, 0, false, false}},
      {30, 10, true, 0, {40, 0, false, false}},
      {90, 20, true, 50, {110, 70, false, true}},      // head off the end, tail follows
      {100, 10, true, 70, {120, 80, false, true}},     // the head stands at tail + size
      {100, 25, true, 100, {165 - 140, 0, true, false}},  // wraps: minus 140, reverse flips
      {0, 400, false, 0, {140, 100, true, false}},     // still above: capped at 140
      {50, -10, true, 10, {60, 20, false, false}},     // relative steps count their size
  };
  for (const Case& c : cases) {
    const progress::SnakeStep got = progress::NextSnakeStep(c.current, c.value, c.relative, 0, 100, c.tail, 40);
    EXPECT_EQ(got.position, c.expected.position) << c.current << " " << c.value;
    EXPECT_EQ(got.tailPosition, c.expected.tailPosition) << c.current << " " << c.value;
    EXPECT_EQ(got.flipReverse, c.expected.flipReverse) << c.current << " " << c.value;
    EXPECT_EQ(got.redrawAll, c.expected.redrawAll) << c.current << " " << c.value;
  }
}

// The first integer conversion takes the value with its width and flags, and "%%" becomes a
// percent sign. A conversion of another kind, a second one or a lone "%" stays as text, so a
// format string cannot make the call read an argument that was not passed.
TEST(ProgressMath, TextFormatsFillOneIntegerSafely) {
  struct Case {
    const char* format;
    int value;
    const char* text;
  };
  const Case cases[] = {{"%d%%", 50, "50%"}, {"%d", -3, "-3"},     {"%3d mm", 5, "  5 mm"},
                        {"%03d", 7, "007"},  {"%s", 1, "%s"},      {"%d of %d", 2, "2 of %d"},
                        {"%", 1, "%"},       {"%-3d|", 4, "4  |"}, {"%u", -1, "4294967295"}};
  for (const Case& c : cases) EXPECT_EQ(progress::FormatValue(c.format, c.value).toStdString(), c.text) << c.format;
}

// A bar of 200 pixels at position 50 of 0..100: one position is two pixels and the bar ends at x =
// 100, the number the pixel checks below rest on.
class ProgressBarTest : public orvtest::HomeTest {
 protected:
  ProgressBarTest() {
    bar_.resize(200, 20);
    bar_.SetBarColor(kBar);
    bar_.SetBkColor(kGround);
    bar_.SetPos(50);
  }
  // Paints the widget afresh into an image without showing it, so a check sees the state after the
  // latest setter.
  QColor At(int x, int y) { return bar_.grab().toImage().pixelColor(x, y); }

  const QColor kBar{0, 0, 200};
  const QColor kGround{200, 200, 200};
  CProgressCtrlX bar_;
};

TEST_F(ProgressBarTest, BarEndsAtItsPositionAndReverseGrowsFromTheRight) {
  EXPECT_EQ(At(99, 10), kBar);
  EXPECT_EQ(At(100, 10), kGround);
  bar_.SetStyle(CProgressCtrlX::kReverse);
  EXPECT_EQ(At(100, 10), kBar);
  EXPECT_EQ(At(99, 10), kGround);

  bar_.resize(20, 200);
  // The new style replaces the old one. Had kReverse stayed set, the vertical bar would hang from
  // the top and both colours below would be swapped.
  bar_.SetStyle(CProgressCtrlX::kVertical);
  EXPECT_EQ(At(10, 100), kBar);
  EXPECT_EQ(At(10, 99), kGround);
}

TEST_F(ProgressBarTest, EmptyRangeAndOutsidePositionsShowTheGroundOnly) {
  // The position 50 is pulled into the new range. With both ends equal the percentage has no
  // divisor and reads "0%".
  bar_.SetRange(40, 40);
  EXPECT_EQ(bar_.Pos(), 40);
  bar_.SetStyle(CProgressCtrlX::kShowPercent);
  EXPECT_EQ(bar_.BarText(), "0%");
  const QImage image = bar_.grab().toImage();
  for (int x = 0; x < 200; x += 7) EXPECT_EQ(image.pixelColor(x, 10), kGround) << x;
}

TEST_F(ProgressBarTest, StandardPositionsClampAndStepsWrap) {
  // The setters return the position they replace, not the new one.
  EXPECT_EQ(bar_.SetPos(150), 50);
  EXPECT_EQ(bar_.Pos(), 100);
  bar_.SetPos(95);
  EXPECT_EQ(bar_.StepIt(), 95);
  EXPECT_EQ(bar_.Pos(), 5) << "a step past the end starts over";
  // Unlike a step, an offset stops at the end of the range: 5 - 20 gives 0.
  EXPECT_EQ(bar_.OffsetPos(-20), 5);
  EXPECT_EQ(bar_.Pos(), 0);
}

TEST_F(ProgressBarTest, SnakeRunsAlongAndFlipsItsDirection) {
  bar_.SetStyle(CProgressCtrlX::kSnake);
  // The fixture left the head at 50; going back to 0 gives the snake a known start. At 60 the tail
  // stands 40 behind at 20, which paints x 40 to 119.
  bar_.SetPos(0);
  bar_.SetPos(60);
  EXPECT_EQ(bar_.TailPosition(), 20);
  EXPECT_EQ(At(39, 10), kGround);
  EXPECT_EQ(At(41, 10), kBar);
  EXPECT_EQ(At(119, 10), kBar);
  EXPECT_EQ(At(120, 10), kGround);
  // 150 is past 140, so the head comes back at 10 and the widget turns its own reverse style on.
  bar_.SetPos(150);
  EXPECT_TRUE(bar_.Style() & CProgressCtrlX::kReverse);
  EXPECT_EQ(bar_.Pos(), 10);
}

TEST_F(ProgressBarTest, TextIsSplitInTwoColoursAtTheBarEnd) {
  QFont font = bar_.font();
  font.setPixelSize(16);
  font.setBold(true);
  // Antialiasing would blend the glyph edges with what lies behind them, and the counts below look
  // for exact colours.
  font.setStyleStrategy(QFont::NoAntialias);
  bar_.setFont(font);
  const QColor overBar(255, 255, 0), overGround(0, 0, 0);
  bar_.SetTextColors(overBar, overGround);
  bar_.SetTextFormat("%d%%", CProgressCtrlX::kShowPercent);
  EXPECT_EQ(bar_.BarText(), "50%");
  const QImage image = bar_.grab().toImage();
  int left = 0, right = 0, wrong = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x) {
      const QColor c = image.pixelColor(x, y);
      // Text over the bar has one colour and text over the ground the other, so either colour on
      // the wrong side of x = 100 means the split is misplaced.
      if (x < 100) {
        left += c == overBar;
        wrong += c == overGround;
      } else {
        right += c == overGround;
        wrong += c == overBar;
      }
    }
  EXPECT_GT(left, 5);
  EXPECT_GT(right, 5);
  EXPECT_EQ(wrong, 0);

  // One colour: the whole text in it.
  bar_.SetTextColors(overBar);
  const QImage single = bar_.grab().toImage();
  int beyond = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 100; x < 200; ++x) beyond += single.pixelColor(x, y) == overBar;
  EXPECT_GT(beyond, 5);
}

TEST_F(ProgressBarTest, TextOnTheBarOnlyWhenItFits) {
  QFont font = bar_.font();
  font.setStyleStrategy(QFont::NoAntialias);
  bar_.setFont(font);
  const QColor text(255, 255, 0);
  bar_.SetTextColors(text);
  bar_.SetStyle(CProgressCtrlX::kShowPosition | CProgressCtrlX::kTextOnBar);
  // Grabs the bar anew on each call, so the count after SetPos(1) sees the shrunken bar.
  auto count = [this, text](int from, int to) {
    const QImage image = bar_.grab().toImage();
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = from; x < to; ++x) n += image.pixelColor(x, y) == text;
    return n;
  };
  EXPECT_GT(count(0, 100), 0);
  EXPECT_EQ(count(100, 200), 0);
  bar_.SetPos(1);  // a bar of 2 pixels holds no text
  EXPECT_EQ(count(0, 200), 0);
}

}  // namespace
