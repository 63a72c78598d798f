// PNGs of the laser history (empty, and with a day of made-up packets) and
// of the calibration and exposing-head dialogs, into the folder given on the
// command line.
//   lasers_snapshots <folder>

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cylmain/calibration/calibration_mode.h"
#include "cylmain/calibration/exposing_head_tools.h"
#include "cylmain/calibration/my_dialog.h"
#include "cylmain/calibration/valve_correction.h"
#include "cylmain/history/history_dlg.h"
#include "cylmain/lasers/laser_monitor.h"
#include "framework/property_sheet.h"
#include "framework/uires_resources.h"
#include "rigsetup/rigsetup.h"
#include "uires/resource_ids.h"

namespace {

QString g_folder;
int g_failures = 0;

void Save(QWidget& window, const char* name) {
  window.show();
  QApplication::processEvents();
  const QString path = g_folder + "/" + name;
  if (!window.grab().save(path)) {
    std::fprintf(stderr, "lasers_snapshots: cannot write %s\n", path.toLocal8Bit().constData());
    ++g_failures;
  }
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
  Save(emptyDialog, "history_empty.png");
  CLaserMonitorBlock day;
  FillDay(day);
  CHistoryDlg dayDialog(day);
  Save(dayDialog, "history_day.png");
  // An hour back: the scroll bar moves all seven charts.
  dayDialog.Chart(1)->OnScroll(day.PacketCount() - 3600);
  Save(dayDialog, "history_day_scrolled.png");
}

void Dialogs() {
  CExposingHeadTools tools;
  tools.InitDialog();
  tools.SetCalibrationSteps(7777, TRUE);
  Save(tools, "exposing_head_tools.png");

  HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, 2);
  HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, 1);
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 3);
  HDWSETUP_SetSetupValue(SETUP_PASS_OFFSET_MM, 2);
  for (int i = 0; i < 4; ++i) HDWSETUP_SetCustomArray("ValveXYCorrectionMM", i, 0.125 * (i + 1) - 0.3);
  framework::PropertySheet sheet("Output");
  sheet.AddPage(new CCalibrationMode);
  sheet.AddPage(new CValveCorrection);
  Save(sheet, "calibration_page.png");
  sheet.SetActivePage(1);
  Save(sheet, "beam_correction_page.png");

  CMyDialog recovery;
  recovery.InitDialog();
  recovery.SetDlgItemText(uires::IDC_RECOVERY_DISTANCE, "125.5");
  Save(recovery, "power_recovery.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  g_folder = QString::fromLocal8Bit(argv[1]);
  // The pages write setup values and settings: into a folder of this program.
  const QString home = g_folder + QStringLiteral("/lasers_home");
  if (!QDir().mkpath(home)) {
    std::fprintf(stderr, "cannot create %s\n", home.toLocal8Bit().constData());
    return 1;
  }
  ::setenv("ORV_HOME", home.toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  History();
  Dialogs();
  framework::SetResources(nullptr);
  return g_failures ? 1 : 0;
}
