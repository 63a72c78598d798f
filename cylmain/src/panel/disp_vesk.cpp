/*
 * Shows the machine's state on a dialog panel and sends the operator's commands to the device.
 * While the window is visible a timer calls Poll, which reads the device and spreads the answers
 * over lamps, buttons and bars; the laser values come instead from a packet held by the
 * application's laser monitor. The suction and position handlers change button colours only after
 * the device call succeeded, and the next good poll sets the two position buttons again from the
 * device's own lamps.
 */
#include "cylmain/panel/disp_vesk.h"

#include <QMessageBox>
#include <QPushButton>
#include <cstring>

#include "burnjob/engrave_records.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/controls/led_control.h"
#include "cylmain/controls/progress_ctrl_x.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/panel/air_pressure_bar.h"
#include "cylmain/panel/disp_vesk_button.h"
#include "cylmain/settings/ophead_settings.h"
#include "faultbook/faultbook.h"
#include "framework/control_factory.h"
#include "framework/message_box.h"
#include "job/wait_cursor.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "uires/resource_ids.h"
#include "winsys/winsys.h"

using namespace uires;

namespace {

constexpr DWORD ERR_CIRCUMFERENCE_TOO_SMALL = 4638;
constexpr double kInchPerMM = 0.03937007874015748;
constexpr uint64_t kStaleMs = 10000;

constexpr uint32_t kHourCells[] = {IDC_OPERATING_HOURS_DIGIT1, IDC_OPERATING_HOURS_DIGIT2,
                                   IDC_OPERATING_HOURS_DIGIT3, IDC_OPERATING_HOURS_DIGIT4,
                                   IDC_OPERATING_HOURS_DIGIT5, IDC_OPERATING_HOURS_DIGIT6};
// Laser n is entry n - 1 here, in kUncontrolled and in the packet's arrays, so they must keep the
// same order.
constexpr int kLaserBars[3] = {IDC_LASER1_POWER_BAR, IDC_LASER2_POWER_BAR, IDC_LASER3_POWER_BAR};
constexpr const char* kUncontrolled[3] = {"LaserUnControlled1", "LaserUnControlled2", "LaserUnControlled3"};

// Status lamp and the entry of the LED array it shows.
struct LampEntry {
  int lampId;
  int entry;
};
// Each entry indexes the 16 values Poll reads and must stay below 16. Entries 10 and 11 drive the
// position buttons instead.
constexpr LampEntry kStatusLamps[] = {
    {IDC_DEVICE_READY, 0},     {IDC_MAIN_DRIVE, 1},         {IDC_COVER_HOOD, 2},
    {IDC_REPEAT_LAMP, 4},      {IDC_SUCTION_LAMP, 5},       {IDC_COMPRESSED_AIR, 6},
    {IDC_TRANSMISSION_ERROR, 7}, {IDC_WATER_COOLING, 8},    {IDC_LASER_SECURITY, 9},
};

// Resonator and water-flow lamps and their bit of the data word's low byte.
struct LampBit {
  int lampId;
  int bit;
};
// Several bits may be set at once: 0x35 lights resonators 1 and 3 and water flow 1 and 2.
constexpr LampBit kLaserLamps[] = {
    {IDC_RESONATOR1_LAMP, 0x01}, {IDC_RESONATOR2_LAMP, 0x02}, {IDC_RESONATOR3_LAMP, 0x04},
    {IDC_WATER_FLOW1_LAMP, 0x10}, {IDC_WATER_FLOW2_LAMP, 0x20}, {IDC_WATER_FLOW3_LAMP, 0x40},
};
constexpr int kLaserGroups[] = {IDC_RESONATOR_GROUP, IDC_WATER_FLOW_GROUP, IDC_LASERS_GROUP};

const QColor kBarFresh(0xFF, 0xFF, 0xC8);
const QColor kBackFresh(0xC0, 0xC0, 0xC0);
const QColor kBarStale(0x80, 0x80, 0x80);
const QColor kBackStale(0xC0, 0x96, 0x96);

// Built once on first use and kept for the life of the program, because the build options hold
// only its address. The number given to a button's Creator is its starting state, so the
// suction-off and repeat buttons start in the red state and the confirm button in the green one.
const framework::ControlFactory& DisplayFactory() {
  static const framework::ControlFactory factory = [] {
    framework::ControlFactory f;
    f.Register(IDD_DISPLAY, IDC_SUCTION_ON, CDispVeskButton::Creator(0));
    f.Register(IDD_DISPLAY, IDC_SUCTION_OFF, CDispVeskButton::Creator(2));
    f.Register(IDD_DISPLAY, IDC_ENGRAVE_POSITION, CDispVeskButton::Creator(0));
    f.Register(IDD_DISPLAY, IDC_REPEAT_POSITION, CDispVeskButton::Creator(2));
    f.Register(IDD_DISPLAY, IDC_CONFIRM, CDispVeskButton::Creator(1));
    f.Register(IDD_DISPLAY, IDC_AIR_PRESSURE_BAR, CAirPreassureBar::Creator());
    for (int id : kLaserBars) f.Register(IDD_DISPLAY, id, CProgressCtrlX::Creator());
    return f;
  }();
  return factory;
}

framework::BuildOptions DisplayOptions() {
  framework::BuildOptions options;
  options.factory = &DisplayFactory();
  return options;
}

bool CheckLasers() { return winsys::GetProfileInt("Settings", "CheckLasers", 1) != 0; }

CEngrDoc* ActiveDocument() {
  CEngrApp* app = CEngrApp::Current();
  return app ? app->GetActiveDocument() : nullptr;
}

}  // namespace

CDispVesk::CDispVesk(QWidget* parent) : CUniDialog(IDD_DISPLAY, parent, DisplayOptions()) { RegisterCommands(); }

CDispVesk::~CDispVesk() = default;

void CDispVesk::RegisterCommands() {
  OnCommand(IDC_SUCTION_ON, [this] { OnSuctionOn(); });
  OnCommand(IDC_SUCTION_OFF, [this] { OnSuctionOff(); });
  OnCommand(IDC_ENGRAVE_POSITION, [this] { OnEngravePosition(); });
  OnCommand(IDC_REPEAT_POSITION, [this] { OnRepeatPosition(); });
  OnCommand(IDC_CONFIRM, [this] { OnConfirm(); });
  for (int id : {IDC_TIMER_ON, IDC_TIMER_OFF})
    OnCommand(id, [] { framework::ShowMessageBox("Under construction"); });
}

CDispVeskButton* CDispVesk::Button(int id) const { return Item<CDispVeskButton>(id); }
CAirPreassureBar* CDispVesk::SuctionBar() const { return Item<CAirPreassureBar>(IDC_AIR_PRESSURE_BAR); }

CProgressCtrlX* CDispVesk::LaserBar(int laser) const {
  return laser >= 1 && laser <= 3 ? Item<CProgressCtrlX>(kLaserBars[laser - 1]) : nullptr;
}

bool CDispVesk::OnInitDialog() {
  CUniDialog::OnInitDialog();
  m_pHours = std::make_unique<CLEDGroup>(this, kHourCells, static_cast<int>(std::size(kHourCells)));
  char buffer[10] = {};
  if (!ORVDEVIC_GetDisplayString(4, buffer, sizeof buffer)) ORVERROR_ShowError();
  m_pHours->SetText("000000");

  EnableWindow(IDC_AIR_PRESSURE_BAR, false);
  EnableWindow(IDC_WATER_COOLING, true);
  EnableWindow(IDC_LASER_SECURITY, true);

  SetTimer(kTimerId, kPeriodMs);
  if (auto* ok = Item<QPushButton>(IDOK)) {
    ok->setDefault(true);
    ok->setFocus();
  }
  for (int laser = 1; laser <= 3; ++laser) {
    if (CProgressCtrlX* bar = LaserBar(laser)) {
      // The range goes past 100 because a laser may measure more than its set point: 55 against 50
      // gives 110 percent.
      bar->SetRange(0, 110);
      bar->SetTextFormat("%d %%", CProgressCtrlX::kShowPosition);
      // The highlight text colour vanishes on the light bar.
      bar->SetTextColors(Qt::black);
    }
  }
  // Sets the fresh colours; ShowLaserBars changes them only when the data turns stale or fresh
  // again.
  SetLaserBarColours(false);
  // The controls are hidden, not removed; Poll goes on setting their values.
  if (!CheckLasers()) {
    for (int id : kLaserGroups) ShowWindow(id, false);
    for (const LampBit& lamp : kLaserLamps) ShowWindow(lamp.lampId, false);
    for (int id : kLaserBars) ShowWindow(id, false);
  }
  return true;
}

void CDispVesk::showEvent(QShowEvent* event) {
  CUniDialog::showEvent(event);
  // Each time the window comes up, not only the first.
  SetTimer(kTimerId, kPeriodMs);
}

void CDispVesk::hideEvent(QHideEvent* event) {
  // The timer belongs to the open window, however it was closed.
  KillTimer(kTimerId);
  CUniDialog::hideEvent(event);
}

void CDispVesk::OnOK() {
  KillTimer(kTimerId);
  CUniDialog::OnOK();
}

// ---- buttons ---------------------------------------------------------------------------

void CDispVesk::OnSuctionOn() {
  // The poll does not touch the two suction buttons, so their colours follow the last accepted
  // command, and a refused one leaves them as they were.
  if (!ORVDEVIC_SetAbsaugOn(1)) {
    ORVERROR_ShowError();
    return;
  }
  if (CDispVeskButton* on = Button(IDC_SUCTION_ON)) on->SetState(1);
  if (CDispVeskButton* off = Button(IDC_SUCTION_OFF)) off->SetState(0);
}

void CDispVesk::OnSuctionOff() {
  if (!ORVDEVIC_SetAbsaugOn(0)) {
    ORVERROR_ShowError();
    return;
  }
  if (CDispVeskButton* off = Button(IDC_SUCTION_OFF)) off->SetState(2);
  if (CDispVeskButton* on = Button(IDC_SUCTION_ON)) on->SetState(0);
}

// Sends the head to the engraving or the repeat position with the current job's values. On false
// the callers leave their button colours alone. Each failure brings up a message here, except a
// lacking document or setup, where the method returns quietly.
bool CDispVesk::MoveToPosition(bool repeatPosition, bool checkCircumference) {
  CEngrDoc* doc = ActiveDocument();
  CEngraveSetup setup;
  // Without a job's record there is no circumference to move by.
  if (!doc || !doc->FillEngraveSetup(&setup)) return false;
  CWaitCursor wait;
  if (checkCircumference) {
    // The minimum is kept in mm while the repeat is in the unit in use, so it is converted when
    // that is inches: 400 mm becomes about 15.75.
    double minimum = HDWSETUP_GetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM);
    if (!HDWSETUP_IsMeasureMM()) minimum *= kInchPerMM;
    if (doc->GetRepeat() < minimum) {
      ORVERROR_ShowErrorEx(ERR_CIRCUMFERENCE_TOO_SMALL, nullptr);
      return false;
    }
  }
  // The calibration values go first; if the device refuses them, || skips the second call, so no
  // move starts with values the device did not take.
  if (!ORVDEVIC_CPH_WEM_SetCalibParamOnlyForGUI(setup.dbUmfang, setup.dbCalibCircum, setup.lCalibSteps,
                                                setup.dbThickness) ||
      !ORVDEVIC_SetRapportPosEx(repeatPosition ? 1 : 0, static_cast<DWORD>(GetCalibrationSteps()))) {
    ORVERROR_ShowError();
    return false;
  }
  return true;
}

// The panel's own buttons do not pass the main window's guard; a lens moved
// under a paused run would engrave the rest of the file out of focus.
bool CDispVesk::MoveAllowed(int commandId) const {
  const CEngrApp* app = CEngrApp::Current();
  return !app || app->AllowsCommand(commandId);
}

void CDispVesk::OnEngravePosition() {
  // || asks the guard first, so a blocked command reaches neither the document nor the device.
  if (!MoveAllowed(IDC_ENGRAVE_POSITION) || !MoveToPosition(false, true)) return;
  if (CDispVeskButton* engrave = Button(IDC_ENGRAVE_POSITION)) engrave->SetState(1);
  if (CDispVeskButton* repeat = Button(IDC_REPEAT_POSITION)) repeat->SetState(0);
}

void CDispVesk::OnRepeatPosition() {
  if (!MoveAllowed(IDC_REPEAT_POSITION) || !MoveToPosition(true, false)) return;
  if (CDispVeskButton* repeat = Button(IDC_REPEAT_POSITION)) repeat->SetState(2);
  if (CDispVeskButton* engrave = Button(IDC_ENGRAVE_POSITION)) engrave->SetState(0);
}

void CDispVesk::OnConfirm() {
  if (!ORVDEVIC_SetQuit()) ORVERROR_ShowError();
}

// ---- the 1 s poll ----------------------------------------------------------------------

void CDispVesk::OnTimer(int id) {
  if (id == kTimerId) Poll();
}

void CDispVesk::Poll() {
  int leds[16] = {};
  WORD value = 0, state = 0;
  char hours[10] = {};
  // Everything is read before anything is shown: if one read fails, the panel keeps the picture of
  // the last good poll.
  if (!ORVDEVIC_GetButtonLED(leds, 16) || !ORVDEVIC_GetAbsaugValue(&value, &state) ||
      !ORVDEVIC_GetDisplayString(3, hours, sizeof hours)) {
    // Stopped while the box is up, so that the ticks do not stack boxes.
    KillTimer(kTimerId);
    ORVERROR_ShowError();
    SetTimer(kTimerId, kPeriodMs);
    return;
  }
  for (const LampEntry& lamp : kStatusLamps) CheckDlgButton(lamp.lampId, leds[lamp.entry]);
  ShowClawLamp();
  // State 1 is green and state 2 red, so each position button lights in its own colour and falls
  // back to the plain face when its value is 0.
  if (CDispVeskButton* engrave = Button(IDC_ENGRAVE_POSITION)) engrave->SetState(leds[11] != 0 ? 1 : 0);
  if (CDispVeskButton* repeat = Button(IDC_REPEAT_POSITION)) repeat->SetState(leds[10] != 0 ? 2 : 0);
  if (CAirPreassureBar* bar = SuctionBar()) bar->SetValue(value, state);
  ShowLaserBars();
  // A text that fills all ten bytes would lack its terminator; the last byte is given up for it.
  hours[sizeof hours - 1] = '\0';
  if (m_pHours) m_pHours->SetText(hours);
}

void CDispVesk::ShowClawLamp() {
  char answer[20] = {};
  // The third answer byte holds the lamp in its lowest bit: 0x35 lights it, 0x34 does not. If the
  // call does not return 1, the lamp is lit whatever the bytes say.
  const BOOL answered = ORVDEVIC_SendKommandoWithAnswer("Ip", answer);
  const unsigned char port = static_cast<unsigned char>(answer[2]);
  ORVERROR_WriteToLOGFile("IP %d \n", static_cast<int>(port));
  CheckDlgButton(IDC_POWER_LASER3_OR_CLAW, answered != 1 ? 1 : (port & 1));
}

void CDispVesk::SetLaserBarColours(bool stale) {
  for (int laser = 1; laser <= 3; ++laser) {
    if (CProgressCtrlX* bar = LaserBar(laser)) {
      bar->SetBarColor(stale ? kBarStale : kBarFresh);
      bar->SetBkColor(stale ? kBackStale : kBackFresh);
    }
  }
}

void CDispVesk::ShowLaserBars() {
  CEngrApp* app = CEngrApp::Current();
  if (!app) return;
  // A copy taken under the monitor's lock: the thread replaces the packet meanwhile.
  const SDataPacket packet = app->LaserMonitor().CurrentPacket();
  // Stale data keeps its last values on the bars and lamps; only the colours tell the operator.
  const bool stale = winsys::NowMs() - packet.nReceivedMs > kStaleMs;
  if (stale != (m_bLaserDataStale != 0)) {
    m_bLaserDataStale = stale ? 1 : 0;
    SetLaserBarColours(stale);
  }
  for (int laser = 1; laser <= 3; ++laser) {
    const size_t i = static_cast<size_t>(laser - 1);
    int percent = 0;
    // A laser marked as uncontrolled shows 100 whatever was measured. Otherwise 45 measured
    // against a set point of 60 gives 4500 / 60 = 75, and a zero set point, which would divide by
    // zero, leaves 0.
    if (winsys::GetProfileInt("Settings", kUncontrolled[i], 0) != 0)
      percent = 100;
    else if (packet.sSetPoint[i] != 0)
      percent = packet.sActual[i] * 100 / packet.sSetPoint[i];
    if (CProgressCtrlX* bar = LaserBar(laser)) bar->SetPos(percent);
  }
  const int data = packet.sData & 0xFF;
  for (const LampBit& lamp : kLaserLamps) CheckDlgButton(lamp.lampId, (data & lamp.bit) != 0 ? 1 : 0);
}
