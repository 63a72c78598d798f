// PNGs of the laser history (empty, and with a day of made-up packets) and
// of the calibration and exposing-head dialogs, into the folder given on the
// command line.
//   lasers_snapshots <folder>

#include <QApplication>
#include <QVBoxLayout>
#include <cmath>

#include "cylmain/calibration/calibration_mode.h"
#include "cylmain/calibration/exposing_head_tools.h"
#include "cylmain/calibration/my_dialog.h"
#include "cylmain/calibration/valve_correction.h"
#include "cylmain/history/history_dlg.h"
#include "cylmain/lasers/laser_monitor.h"
#include "framework/property_sheet.h"
#include "framework/uires_resources.h"
#include "rigsetup/rigsetup.h"
#include "snapshot_folder.h"
#include "uires/resource_ids.h"

namespace {

orvtest::SnapshotFolder g_shots;

// Hidden again after, so the next state is shown afresh.
void Save(QWidget& window, const char* name) {
  g_shots.Save(window, name);
  window.hide();
}

// One packet a second for a day: the powers follow their settings with some
// ripple, the temperature drifts, the suction runs while engraving, and
// resonator 2 and flow 3 drop out for a while in the last hour.
void FillDay(CLaserMonitorBlock& block) {
  constexpr int kSeconds = 24 * 3600;
  for (int t = 0; t < kSeconds; ++t) {
    SDataPacket p;
    const bool engraving = (t / 600) % 3 != 0;  // ten idle minutes in thirty
    for (int i = 0; i < 3; ++i) {
      p.sSetPoint[i] = 2500;
      p.sControl[i] = static_cast<int16_t>(engraving ? 2500 + 300 * i : 400);
      const double ripple = 40.0 * std::sin(t / (60.0 + 13 * i));
      p.sActual[i] = static_cast<int16_t>((engraving ? 2200 + 500 * i : 300) + ripple);
    }
    p.sTemperature = static_cast<int16_t>(320 + 30 * std::sin(t / 5000.0));
    p.sSuction = engraving ? 80 : 0;
    int data = 0x77;
    const bool lastHour = t > kSeconds - 3600;
    if (lastHour && t % 600 < 240) data &= ~0x02;
    if (lastHour && t % 900 < 120) data &= ~0x40;
    p.sData = static_cast<int16_t>(data);
    p.tTime = t;
    block.AddPacket(p, 2'000'000);
  }
}

void History() {
  CLaserMonitorBlock empty;
  CHistoryDlg emptyDialog(empty);
  Save(emptyDialog, "history_empty");
  CLaserMonitorBlock day;
  FillDay(day);
  CHistoryDlg dayDialog(day);
  Save(dayDialog, "history_day");
  // An hour back: the scroll bar moves all seven charts.
  dayDialog.Chart(1)->OnScroll(day.PacketCount() - 3600);
  Save(dayDialog, "history_day_scrolled");
}

void Dialogs() {
  CExposingHeadTools tools;
  tools.InitDialog();
  tools.SetCalibrationSteps(7777, TRUE);
  Save(tools, "exposing_head_tools");

  HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, 2);
  HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, 1);
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 3);
  HDWSETUP_SetSetupValue(SETUP_PASS_OFFSET_MM, 2);
  for (int i = 0; i < 4; ++i) HDWSETUP_SetCustomArray("ValveXYCorrectionMM", i, 0.125 * (i + 1) - 0.3);
  framework::PropertySheet sheet("Output");
  sheet.AddPage(new CCalibrationMode);
  sheet.AddPage(new CValveCorrection);
  Save(sheet, "calibration_page");
  sheet.SetActivePage(1);
  Save(sheet, "beam_correction_page");

  CMyDialog recovery;
  recovery.InitDialog();
  recovery.SetDlgItemText(uires::IDC_RECOVERY_DISTANCE, "125.5");
  Save(recovery, "power_recovery");
}

}  // namespace

int main(int argc, char** argv) {
  // The pages write setup values and settings: into a folder of this program.
  if (const int failed = g_shots.Open(argc, argv, "lasers_home")) return failed;
  QApplication app(argc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  History();
  Dialogs();
  framework::SetResources(nullptr);
  return g_shots.ExitCode();
}
