/*
 * Shows the laser monitor's packets as one main chart with eight curves above six narrow on/off
 * strips. OnInitDialog creates the charts and their curves, links the strips to the main chart so
 * that they scroll with it, then copies the packets in and places everything. Values reach a curve
 * by its index, so the order of the AddCurve calls and the order in PlotValues must stay in step.
 */
#include "cylmain/history/history_dlg.h"

#include <QResizeEvent>
#include <deque>

#include "cylmain/lasers/laser_monitor.h"
#include "framework/resource_source.h"
#include "uires/resource_ids.h"

using namespace uires;

namespace {

// A missing resource source or string gives an empty text.
QString Text(int id) {
  const framework::ResourceSource* resources = framework::Resources();
  const char* text = resources ? resources->FindString(id) : nullptr;
  return QString::fromUtf8(text ? text : "");
}

// The strings are printf formats with one number.
QString Numbered(int id, int number) {
  const QByteArray format = Text(id).toUtf8();
  char buffer[128];
  // The result is cut at 127 bytes to fit the buffer.
  std::snprintf(buffer, sizeof buffer, format.constData(), number);
  return QString::fromUtf8(buffer);
}

constexpr QColor kLightBackground(250, 250, 250);
constexpr QColor kGrey(130, 130, 130);

}  // namespace

namespace history {

// Scales one packet to the units of the charts in whole numbers, so fractions are lost: an sActual
// of 1239 plots as 123, an sControl of 2048 as 50.
PlotValues ToPlotValues(const SDataPacket& packet) {
  PlotValues out{};
  for (int i = 0; i < 3; ++i) {
    out.main[i] = packet.sActual[i] / 10;
    // x 100 / 4095 in whole numbers: full scale is exactly 100.
    out.main[3 + i] = packet.sControl[i] * 100 / 4095;
  }
  out.main[6] = packet.sTemperature;
  out.main[7] = packet.sSuction * 5;
  const int low = packet.sData & 0xFF;
  // A clear bit means on and plots as 60, a set bit as 0. Bits 0 to 2 feed the resonators and bits
  // 4 to 6 the flows: a low byte of 0xEF has only bit 4 clear, so just flow[0] is 60.
  for (int i = 0; i < 3; ++i) {
    out.resonator[i] = (low & (1 << i)) == 0 ? 60 : 0;
    out.flow[i] = (low & (1 << (4 + i))) == 0 ? 60 : 0;
  }
  return out;
}

}  // namespace history

CHistoryDlg::CHistoryDlg(CLaserMonitorBlock& monitor, QWidget* parent)
    : framework::TemplateDialog(IDD_HISTORY, parent), monitor_(monitor) {}

CHistoryDlg::~CHistoryDlg() = default;

// Numbers start at 1; one outside the range gives null.
CHistoryGraphCtrl* CHistoryDlg::Chart(int number) const {
  return number >= 1 && number <= kCharts ? charts_[number - 1] : nullptr;
}

bool CHistoryDlg::OnInitDialog() {
  framework::TemplateDialog::OnInitDialog();
  for (int i = 0; i < kCharts; ++i) {
    auto* chart = new CHistoryGraphCtrl(this);
    if (QWidget* placeholder = GetDlgItem(IDC_HISTORY_GRAPH1 + i)) chart->setGeometry(placeholder->geometry());
    chart->setVisible(true);
    charts_[i] = chart;
  }

  CHistoryGraphCtrl& main = *charts_[0];
  const QColor laserColours[] = {{255, 0, 0}, {255, 100, 0}, {255, 200, 0}};
  const QColor settingColours[] = {{200, 200, 0}, {200, 200, 50}, {200, 200, 100}};
  // Curves 0 to 2 are the lasers, 3 to 5 the settings, 6 the temperature and 7 the suction, as in
  // PlotValues::main.
  for (int i = 0; i < 3; ++i) main.AddCurve(Numbered(IDS_HISTORY_LASER, i + 1), laserColours[i]);
  for (int i = 0; i < 3; ++i) main.AddCurve(Numbered(IDS_HISTORY_SETTING, i + 1), settingColours[i]);
  main.AddCurve(Text(IDS_HISTORY_TEMPERATURE), QColor(100, 100, 255));
  main.AddCurve(Text(IDS_HISTORY_SUCTION), QColor(200, 200, 255));
  main.SetRange(0, 550);
  main.SetStep(1);
  main.SetGridSpacing(50);
  main.SetBackgroundColor(kLightBackground);
  main.SetGridColor(kGrey);
  main.SetLegendSize(25);
  main.SetTextColor(Qt::black);

  for (int i = 1; i < kCharts; ++i) {
    CHistoryGraphCtrl& chart = *charts_[i];
    if (i <= 3)
      chart.AddCurve(Numbered(IDS_HISTORY_RESONATOR, i), QColor(0, 255, 0));
    else
      chart.AddCurve(Text(IDS_HISTORY_FLOW) + QString(" %1").arg(i - 3), QColor(50, 50, 255));
    // With a top of 80 the on value of 60 runs at three quarters of the height, clear of the edge.
    chart.SetRange(0, 80);
    chart.SetStep(1);
    chart.SetGridSpacing(40);
    chart.SetBackgroundColor(kLightBackground);
    // Text in the background colour hides the scale numbers, which have no use on an on/off strip.
    chart.SetTextColor(kLightBackground);
    chart.SetGridColor(kGrey);
    chart.SetLegendSize(100);
  }
  for (int number : {5, 6, 7, 2, 3, 4}) {
    // Linking also hides the strip's own scroll bar; the main chart's bar moves all of them.
    main.LinkGraph(charts_[number - 1]);
    charts_[number - 1]->SetLegendLeft(true);
  }

  // Must follow the AddCurve calls, because SetValues drops values for a curve that doesn't exist.
  TakeSnapshot();
  Layout(width(), height());
  return true;
}

void CHistoryDlg::TakeSnapshot() {
  // The monitor waits while the lock is held: only the plotted values are
  // copied then, and handed to the charts after it.
  std::array<std::vector<int32_t>, 8> main;
  std::array<std::vector<int32_t>, 3> resonators, flows;
  monitor_.ReadPackets([&](const std::deque<SDataPacket>& packets) {
    // Reserving first saves regrowing the vectors while the lock is held. The packet count is read
    // under that same lock.
    for (auto* set : {&main[0], &main[1], &main[2], &main[3], &main[4], &main[5], &main[6], &main[7],
                      &resonators[0], &resonators[1], &resonators[2], &flows[0], &flows[1], &flows[2]})
      set->reserve(packets.size());
    for (const SDataPacket& packet : packets) {
      const history::PlotValues values = history::ToPlotValues(packet);
      for (int c = 0; c < 8; ++c) main[c].push_back(values.main[c]);
      for (int i = 0; i < 3; ++i) {
        resonators[i].push_back(values.resonator[i]);
        flows[i].push_back(values.flow[i]);
      }
    }
  });
  for (int c = 0; c < 8; ++c) charts_[0]->SetValues(c, std::move(main[c]));
  for (int i = 0; i < 3; ++i) {
    charts_[1 + i]->SetValues(0, std::move(resonators[i]));
    charts_[4 + i]->SetValues(0, std::move(flows[i]));
  }
}

void CHistoryDlg::Layout(int width, int height) {
  // A resize can arrive before OnInitDialog has made the charts.
  if (!charts_[0]) return;
  // The charts take the client above the row of the Close button.
  if (QWidget* close = GetDlgItem(IDCANCEL)) {
    constexpr int kMargin = 4;
    close->move(width - close->width() - kMargin, height - close->height() - kMargin);
    height -= close->height() + 2 * kMargin;
  }
  // With 600 pixels left the main chart is 355 high. The strips start at 360 and follow every 40
  // pixels, 38 high with a gap of 2, so the last ends at 598.
  charts_[0]->setGeometry(0, 0, width, std::max(0, height - 245));
  for (int i = 1; i < kCharts; ++i) charts_[i]->setGeometry(0, height - 240 + 40 * (i - 1), width, 38);
}

void CHistoryDlg::resizeEvent(QResizeEvent* event) {
  framework::TemplateDialog::resizeEvent(event);
  Layout(event->size().width(), event->size().height());
}
