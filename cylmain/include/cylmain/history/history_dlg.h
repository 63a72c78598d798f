#pragma once

// The laser history: seven stacked charts of what the laser monitor has
// collected, from a snapshot taken when the dialog opens.

#include <array>

#include "cylmain/history/history_graph_ctrl.h"
#include "cylmain/lasers/data_packet.h"
#include "framework/template_dialog.h"
#include "orv/export.h"

class CLaserMonitorBlock;

namespace history {

// One packet's values as the charts plot them.
struct PlotValues {
  std::array<int32_t, 8> main;       // powers 1-3, settings 1-3, temperature, suction
  std::array<int32_t, 3> resonator;  // 60 when the resonator's bit is clear
  std::array<int32_t, 3> flow;       // 60 when the flow's bit is clear
};
ORV_EXPORT PlotValues ToPlotValues(const SDataPacket& packet);

}  // namespace history

class ORV_EXPORT CHistoryDlg : public framework::TemplateDialog {
 public:
  static constexpr int kCharts = 7;

  CHistoryDlg(CLaserMonitorBlock& monitor, QWidget* parent = nullptr);
  ~CHistoryDlg() override;

  // Chart 1 to 7; nullptr before initialisation.
  CHistoryGraphCtrl* Chart(int number) const;

 protected:
  bool OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void TakeSnapshot();
  void Layout(int width, int height);

  CLaserMonitorBlock& monitor_;
  std::array<CHistoryGraphCtrl*, kCharts> charts_ = {};
};
