// The laser history offscreen: what each packet plots in which chart, the
// newest values kept in view, chart 1 scrolling all seven, a curve where its
// value puts it, and empty charts that still show grid and legend.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <array>
#include <memory>

#include "cylmain/history/history_dlg.h"
#include "cylmain/history/history_graph_ctrl.h"
#include "cylmain/lasers/laser_monitor.h"
#include "framework/uires_resources.h"

namespace {

// Only laser 1, its setting and the data word vary; the fixed fields give every packet the same
// known values in the other curves.
SDataPacket Packet(int16_t actual1, int16_t control1, int16_t data) {
  SDataPacket p;
  p.sActual[0] = actual1;
  p.sActual[1] = 1000;
  p.sActual[2] = 1234;
  p.sControl[0] = control1;
  p.sControl[1] = 2048;
  p.sControl[2] = 0;
  p.sTemperature = 2150;
  p.sSuction = 7;
  p.sData = data;
  return p;
}

// The area is first cut to the image, so no pixel outside is asked for; an area wholly outside
// finds nothing.
bool HasColour(const QImage& image, QRect area, QColor colour) {
  area &= image.rect();
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y) == colour) return true;
  return false;
}

class HistoryTest : public ::testing::Test {
 protected:
  HistoryTest() { framework::SetResources(&resources_); }
  ~HistoryTest() override { framework::SetResources(nullptr); }

  // The dialog is opened on block_, so the tests that need packets add them before calling this.
  std::unique_ptr<CHistoryDlg> Open() {
    auto dialog = std::make_unique<CHistoryDlg>(block_, nullptr);
    EXPECT_TRUE(dialog->IsBuilt());
    dialog->InitDialog();
    return dialog;
  }

  framework::UiresResources resources_;
  CLaserMonitorBlock block_;
};

TEST_F(HistoryTest, EachPacketPlotsItsValuesInTheirCharts) {
  struct Case {
    // Actual values are plotted as tenths, so 2309 gives 230. Control values become percent of
    // 4095: 2047 gives 49.98, cut to 49, and 2048 gives 50.
    int16_t actual, control, data;
    int32_t power, setting;
    // A clear bit plots 60 and a set bit 0, with bits 0 to 2 for the resonators and 4 to 6 for the
    // flows. The low byte 0x25 has bits 0, 2 and 5 set, which gives 0, 60, 0 and 60, 0, 60.
    std::array<int32_t, 3> resonators, flows;
  };
  const Case cases[] = {
      {2300, 4095, 0xF8, 230, 100, {60, 60, 60}, {0, 0, 0}},
      {2309, 2047, 0x00, 230, 49, {60, 60, 60}, {60, 60, 60}},
      {0, 0, 0x77, 0, 0, {0, 0, 0}, {0, 0, 0}},
      // Only the low byte counts; truncation is toward zero.
      {-15, -4095, 0x7F25, -1, -100, {0, 60, 0}, {60, 0, 60}},
  };
  for (const Case& c : cases) block_.AddPacket(Packet(c.actual, c.control, c.data), 100);
  auto dialog = Open();
  CHistoryGraphCtrl* main = dialog->Chart(1);
  ASSERT_EQ(main->CurveCount(), 8);
  EXPECT_EQ(main->CurveName(0), "Laser 1[W]");
  EXPECT_EQ(main->CurveName(5), "Setting 3[%]");
  EXPECT_EQ(dialog->Chart(4)->CurveName(0), "Resonator 3");
  EXPECT_EQ(dialog->Chart(7)->CurveName(0), "Flow 3");
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    // The order is the curves' own: three lasers, three settings, temperature, suction. The
    // constants follow from Packet: 1000 gives 100, 1234 gives 123, 2048 gives 50, and the suction
    // of 7 is plotted five times as high, at 35.
    const std::array<int32_t, 8> expected = {c.power, 100, 123, c.setting, 50, 0, 2150, 35};
    for (int curve = 0; curve < 8; ++curve) EXPECT_EQ(main->Values(curve).at(i), expected[curve]) << curve;
    // Charts 2 to 4 hold the resonators and 5 to 7 the flows, with one curve in each.
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(dialog->Chart(2 + k)->Values(0).at(i), c.resonators[k]) << "resonator " << k + 1;
      EXPECT_EQ(dialog->Chart(5 + k)->Values(0).at(i), c.flows[k]) << "flow " << k + 1;
    }
  }
}

// A display without a window manager draws no title bar: the window closes
// from a button of its own, below the charts.
TEST_F(HistoryTest, ItsOwnButtonClosesIt) {
  auto dialog = Open();
  auto* close = qobject_cast<QPushButton*>(dialog->GetDlgItem(IDCANCEL));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), "Close");
  for (int n = 1; n <= CHistoryDlg::kCharts; ++n)
    EXPECT_FALSE(dialog->Chart(n)->geometry().intersects(close->geometry())) << "chart " << n;
  EXPECT_TRUE(dialog->rect().contains(close->geometry()));
  dialog->show();
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), IDCANCEL);
}

TEST_F(HistoryTest, FollowingTheNewestKeepsTheLastPageInView) {
  CHistoryGraphCtrl chart;
  chart.resize(200, 60);
  chart.AddCurve("a", Qt::red);
  for (int i = 0; i < 100; ++i) chart.AddValue(0, i);
  chart.AddValue(3, 1);  // no such curve
  chart.grab();
  // A value takes five pixels by default, so 200 pixels show a page of 40.
  ASSERT_EQ(chart.Page(), 200 / 5);
  EXPECT_EQ(chart.ValueCount(), 100);
  // Following leaves the position one short of count less page: 59 for 100 values, or 295 pixels.
  EXPECT_EQ(chart.Position(), 100 - 40 - 1);
  EXPECT_EQ(chart.Offset(), 5 * (100 - 40 - 1));
  // A scroll to the end takes up following again; any other scroll leaves it.
  chart.OnScroll(10);
  EXPECT_FALSE(chart.FollowNewest());
  EXPECT_EQ(chart.Offset(), 50);
  // The scroll's end is 60, one beyond the position that following itself uses.
  chart.OnScroll(100 - 40);
  EXPECT_TRUE(chart.FollowNewest());
}

// The curve's colour on row h - h*v/max - 1 all across the graph, background
// above and below it.
TEST_F(HistoryTest, AConstantCurveLiesWhereItsValuePutsIt) {
  CHistoryGraphCtrl chart;
  chart.resize(120, 100);
  chart.ShowScrollBar(false);
  chart.SetRange(0, 200);
  // Sixty values of four pixels make 240, twice the width, so the curve crosses the whole graph.
  chart.SetStep(4);
  chart.SetGridSpacing(50);
  const QColor curve(255, 0, 255);
  chart.AddCurve("c", curve);
  for (int i = 0; i < 60; ++i) chart.AddValue(0, 74);
  const QImage image = chart.grab().toImage();
  ASSERT_EQ(chart.GraphRect(), QRect(0, 0, 120, 100));
  // The value 74 of 200 lies 37 pixels up in a height of 100, which is row 62.
  const int y = 100 - 100 * 74 / 200 - 1;
  for (int x = 0; x < 120; ++x) EXPECT_EQ(image.pixelColor(x, y), curve) << x;
  // Clear of the grid lines and of the labels at the left edge.
  for (int x = 20; x < 120; ++x) {
    // The vertical grid lines move with the offset. With 30 values on a page the position is 29
    // and the offset 116, so lines fall at x = 34 and 84.
    if ((x + chart.Offset()) % 50 == 0) continue;
    EXPECT_EQ(image.pixelColor(x, y - 1), QColor(Qt::black)) << x;
    EXPECT_EQ(image.pixelColor(x, y + 1), QColor(Qt::black)) << x;
  }
}

TEST_F(HistoryTest, DraggingChartOneMovesAllSevenAndEndFollowsAgain) {
  // A step in the lasers' power and in resonator 1 at packet 1500.
  for (int i = 0; i < 3000; ++i) {
    // Laser 1 steps from 100 to 400 on the chart, while bit 0 of the data takes resonator 1 from
    // 60 to 0.
    SDataPacket p = Packet(i < 1500 ? 1000 : 4000, 0, i < 1500 ? 0x00 : 0x01);
    p.sActual[1] = p.sActual[2] = 3000;  // clear of laser 1's two levels
    block_.AddPacket(p, 10'000);
  }
  auto dialog = Open();
  dialog->show();
  QApplication::processEvents();
  CHistoryGraphCtrl* main = dialog->Chart(1);
  // The page must reach past x = 700, which is sampled below, and stay under 1500 so that position
  // 1000 of 3000 is not the end, where following would start again.
  ASSERT_GT(main->Page(), 700);
  ASSERT_LT(main->Page(), 1500);
  for (int n = 2; n <= 7; ++n) {
    EXPECT_TRUE(dialog->Chart(n)->ScrollBar()->isHidden()) << n;
    EXPECT_EQ(dialog->Chart(n)->ScrollBarHeight(), 0) << n;
    EXPECT_TRUE(dialog->Chart(n)->LegendLeft()) << n;
  }
  EXPECT_FALSE(main->ScrollBar()->isHidden());

  // Only chart 1 has a visible bar; moving it must carry the other six along and stop them all
  // from following.
  main->ScrollBar()->setValue(1000);
  for (int n = 1; n <= 7; ++n) {
    CHistoryGraphCtrl* chart = dialog->Chart(n);
    chart->grab();
    EXPECT_EQ(chart->Position(), 1000) << n;
    EXPECT_EQ(chart->Offset(), 1000) << n;
    EXPECT_FALSE(chart->FollowNewest()) << n;
  }
  // Value j lies at x = j - 1000: the step shows at x = 500.
  const QImage top = main->grab().toImage();
  const int h = main->GraphRect().height();
  // The power axis ends at 550. In a graph 275 high, the value 100 lies on row 275 - 50 - 1 = 224
  // and 400 on row 74.
  const int low = h - h * 100 / 550 - 1, high = h - h * 400 / 550 - 1;
  const QColor red(255, 0, 0);
  EXPECT_EQ(top.pixelColor(300, low), red);
  EXPECT_NE(top.pixelColor(300, high), red);
  EXPECT_EQ(top.pixelColor(700, high), red);
  EXPECT_NE(top.pixelColor(700, low), red);
  CHistoryGraphCtrl* resonator = dialog->Chart(2);
  const QImage narrow = resonator->grab().toImage();
  const QRect g = resonator->GraphRect();
  // The legend at the left takes the first 100 pixels, so x is counted from the graph's own left
  // edge.
  ASSERT_EQ(g.left(), 100);
  // This axis ends at 80: in a height of 80, the value 60 lies on row 19 and 0 on the last row,
  // 79.
  const int on = g.height() - g.height() * 60 / 80 - 1, off = g.height() - 1;
  const QColor green(0, 255, 0);
  EXPECT_EQ(narrow.pixelColor(g.left() + 300, on), green);
  EXPECT_EQ(narrow.pixelColor(g.left() + 700, off), green);
  EXPECT_NE(narrow.pixelColor(g.left() + 700, on), green);

  // Releasing End on chart 1 alone has to make all seven follow again.
  QTest::keyRelease(main, Qt::Key_End);
  for (int n = 1; n <= 7; ++n) {
    CHistoryGraphCtrl* chart = dialog->Chart(n);
    EXPECT_TRUE(chart->FollowNewest()) << n;
    chart->grab();
    // The position depends on each chart's own page, as the narrower graphs show fewer values.
    EXPECT_EQ(chart->Position(), 3000 - chart->Page() - 1) << n;
  }
}

TEST_F(HistoryTest, AnEmptyArrayShowsGridAndLegend) {
  auto dialog = Open();
  dialog->show();
  QApplication::processEvents();
  const QColor grid(130, 130, 130);
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    CHistoryGraphCtrl* chart = dialog->Chart(n);
    EXPECT_EQ(chart->ValueCount(), 0);
    const QImage image = chart->grab().toImage();
    EXPECT_TRUE(HasColour(image, chart->GraphRect(), grid));
    for (int c = 0; c < chart->CurveCount(); ++c) {
      EXPECT_TRUE(HasColour(image, chart->LegendRect(), chart->CurveColor(c))) << c;
      // Without values a curve's colour may appear in the legend only; in the graph it would mean
      // that something was plotted.
      EXPECT_FALSE(HasColour(image, chart->GraphRect(), chart->CurveColor(c))) << c;
    }
  }
}

}  // namespace
