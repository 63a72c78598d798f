/*
 * Runs an engraving job from its dialog page and watches the machine meanwhile. OnInitDialog
 * prepares the fields, bars and timer; OnOK waits for the pattern data, then RunLoop calls the
 * engine, which returns when the run has ended and reports its progress through methods such as
 * ShowCurrentFile and ShowRowsDone. Button and timer handlers run inside that call whenever
 * messages are pumped, so small flags keep them from re-entering and m_bRunActive decides what
 * they do. The suction watch and the warned flags live in OutputGlobals, outside the page.
 */
#include "cylmain/output/engrave_dlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "burnjob/burnjob.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/app/session_end.h"
#include "cylmain/controls/edit_ex.h"
#include "cylmain/controls/led_button.h"
#include "cylmain/controls/led_control.h"
#include "cylmain/controls/progress_ctrl_x.h"
#include "cylmain/job/data_manager.h"
#include "cylmain/frame/status_note.h"
#include "cylmain/job/data_view.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/job/parameter_report.h"
#include "cylmain/job/value_changes.h"
#include "cylmain/lasers/data_packet.h"
#include "cylmain/output/progress.h"
#include "cylmain/settings/setup_notices.h"
#include "faultbook/faultbook.h"
#include "framework/child_windows.h"
#include "orv/convert.h"
#include "orv/number_text.h"
#include "orv/text.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "uires/resource_ids.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"
#include "../job/wait_cursor.h"

using namespace uires;

namespace {

constexpr DWORD MSG_LASER_SWITCHED_OFF = 80;
constexpr DWORD ERR_USER_STOP = 2002;
constexpr const char* kStoppedByOperator = "The run was stopped by the operator. The job is not finished.";
constexpr const char* kStoppedBySessionEnd = "The run was stopped by the session end. The job is not finished.";
constexpr const char* kStopPausedRun = "The run is paused. Stop it? The job is not finished.";
constexpr DWORD MSG_SAVING_PATTERN_DATA = 4519;
constexpr DWORD ERR_SYSTEM_STATUS = 4914;
constexpr DWORD MSG_SUCTION_FAILURE = 4940;
constexpr DWORD MSG_LASER_POWER_WARNING = 4941;
constexpr WORD kEngraveTimeParam = 313;  // the estimated engraving time, minutes
constexpr int kLedCellWidth = 36;

constexpr int kLaserBars[3] = {IDC_LASER1_POWER_BAR, IDC_LASER2_POWER_BAR, IDC_LASER3_POWER_BAR};
constexpr int kLaserLeds[3] = {IDC_LASER1_LED, IDC_LASER2_LED, IDC_LASER3_LED};
constexpr uint32_t kHourCells[] = {IDC_HOURS_CELL1, IDC_HOURS_CELL2, IDC_HOURS_CELL3, IDC_HOURS_CELL4,
                                   IDC_HOURS_CELL5, IDC_HOURS_CELL6, IDC_HOURS_CELL7};
constexpr uint32_t kMinuteCells[] = {IDC_MINUTES_CELL1, IDC_MINUTES_CELL2, IDC_MINUTES_CELL3, IDC_MINUTES_CELL4,
                                     IDC_MINUTES_CELL5_OR_REPEAT};
// Both rows of cells in one list, by which HideForTestOutput keeps them visible; a cell added to a
// row above belongs here too.
constexpr int kLedCellIds[] = {IDC_HOURS_CELL1,   IDC_HOURS_CELL2,   IDC_HOURS_CELL3,   IDC_HOURS_CELL4,
                               IDC_HOURS_CELL5,   IDC_HOURS_CELL6,   IDC_HOURS_CELL7,   IDC_MINUTES_CELL1,
                               IDC_MINUTES_CELL2, IDC_MINUTES_CELL3, IDC_MINUTES_CELL4, IDC_MINUTES_CELL5_OR_REPEAT};

// Colours in the platform's 0x00BBGGRR form.
QColor FromBgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// The low byte is red: 0xC8FFFF is red 255, green 255 and blue 200, a pale yellow.
const QColor kLaserBarColour = FromBgr(0xC8FFFF);
const QColor kBufferBarColour = FromBgr(0x64FF64);
const QColor kBarBackground = FromBgr(0xC0C0C0);
// Every bar of the page is pale (or its data stale grey): dark text reads on
// the bar and beside it.
const QColor kBarText = FromBgr(0x000000);
const QColor kStaleBar = FromBgr(0x808080);
const QColor kStaleBackground = FromBgr(0x9696C0);

const framework::ControlFactory& EngravePageFactory() {
  // Built at the first call and kept from then on, because EngravePageOptions hands out its
  // address.
  static const framework::ControlFactory factory = [] {
    framework::ControlFactory f;
    f.Register(IDD_ENGRAVE_PAGE, IDC_DRUM_PROGRESS, CProgress::Creator());
    // A one-line number field (the template's style is multi-line for its
    // right alignment): its end of editing runs the start position's rule.
    f.Register(IDD_ENGRAVE_PAGE, IDC_START_POSITION, CEditEx::Creator());
    for (int id : {IDC_MISSED_PROGRESS, IDC_LASER1_POWER_BAR, IDC_LASER2_POWER_BAR, IDC_LASER3_POWER_BAR,
                   IDC_BUFFER_PROGRESS})
      f.Register(IDD_ENGRAVE_PAGE, id, CProgressCtrlX::Creator());
    for (int id : {IDC_LASER1_LED, IDC_LASER2_LED, IDC_LASER3_LED, IDC_SUCTION_LED})
      f.Register(IDD_ENGRAVE_PAGE, id, CLedButton::Creator(0, true));
    return f;
  }();
  return factory;
}

framework::BuildOptions EngravePageOptions() {
  framework::BuildOptions options;
  options.factory = &EngravePageFactory();
  return options;
}

bool DisplayAllowed() {
  const CEngrApp* app = CEngrApp::Current();
  return app && app->IsDisplayAllowed();
}

SHostState* Host() {
  CEngrApp* app = CEngrApp::Current();
  return app ? &app->HostState() : nullptr;
}

void SetEngravingRunning(bool running) {
  if (CEngrApp* app = CEngrApp::Current()) app->m_bEngravingRunning = running;
}

void SetSuction(WORD value) {
  if (CEngrApp* app = CEngrApp::Current()) app->m_wSuction = value;
}

std::string SettingsText(const char* key, const char* defaultText) {
  return winsys::GetProfileString("Settings", key, defaultText);
}

// Clears a flag when the scope ends, however it ends.
class CGuard {
 public:
  // The flag is no counter: a second guard on the same flag would clear it at its own end, while
  // the first still runs. The handlers therefore test the flag before they make a guard.
  explicit CGuard(BYTE& flag) : flag_(flag) { flag_ = 1; }
  ~CGuard() { flag_ = 0; }
  CGuard(const CGuard&) = delete;
  CGuard& operator=(const CGuard&) = delete;

 private:
  BYTE& flag_;
};

// The parameter objects made anew leave their controls empty: the form shows
// again what the run takes.
void MakeParametersAgain(CEngrDoc& doc) {
  doc.ReInitAllDataTrans();
  if (CDataView* view = doc.DataView()) view->RefreshFromData();
}

}  // namespace

SOutputGlobals& OutputGlobals() {
  // One set for the whole process, so the state carries over from one page to the next.
  static SOutputGlobals globals;
  return globals;
}

CEngraveDlg::CEngraveDlg(CEngrDoc* document)
    : framework::PropertyPage(IDD_ENGRAVE_PAGE, EngravePageOptions()),
      m_pDoc(document),
      m_pEngine(&LibraryEngine()),
      m_pPower(&SystemPowerOff()) {
  m_Center.SetString("0");
  m_nReferenceFirst = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_REFERENCE_FIRST));
  m_nDrumType = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_SCREEN_AIR) + 0.5);
  CINIData suction("Settings", "TimeForSuction", uint16_t{30});
  m_dbSuctionStartTime = suction.GetDouble();
  suction.SetDouble(m_dbSuctionStartTime);
  ORVERROR_WriteToLOGFile("Time for Suction to Startup: %f \n", m_dbSuctionStartTime);
  char command[16];
  // The command carries three digits, filled up with zeros: 30 gives "Dd030". The remainder keeps
  // larger numbers to their last three digits.
  std::snprintf(command, sizeof command, "Dd%03d", orv::ToInt<int>(m_dbSuctionStartTime) % 1000);
  ORVDEVIC_SendKommando(command);

  OnCommand(IDC_PAUSE, [this] { OnPause(); });
  OnCommand(IDC_CONTINUE, [this] { OnContinue(); });
  OnCommand(IDC_DISPLAY, [this] { OnDisplay(); });
  OnCommand(IDC_REFERENCE_AFTER_ENGRAVE, [this] { OnReferenceAfterEngrave(); });
  if (auto* edit = Item<QLineEdit>(IDC_START_POSITION))
    QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { OnStartPositionDone(); });
  if (auto* box = Item<QComboBox>(IDC_DRUM_TYPE)) {
    box->addItem(QStringLiteral("Standard"));
    box->addItem(QStringLiteral("Air"));
  }
  // These pointers may be null, so their uses test them first.
  m_pDrumProgress = Item<CProgress>(IDC_DRUM_PROGRESS);
  m_pMissedBar = Item<CProgressCtrlX>(IDC_MISSED_PROGRESS);
  m_pBufferBar = Item<CProgressCtrlX>(IDC_BUFFER_PROGRESS);
  for (int i = 0; i < 3; ++i) {
    m_pLaserBars[i] = Item<CProgressCtrlX>(kLaserBars[i]);
    m_pLaserLeds[i] = Item<CLedButton>(kLaserLeds[i]);
  }
  m_pSuctionLed = Item<CLedButton>(IDC_SUCTION_LED);
}

CEngraveDlg::~CEngraveDlg() = default;

CEngrDoc* CEngraveDlg::Document() const {
  // The document given to the constructor wins. Without one the active document is asked for at
  // each call, so the answer can change between calls and can be null.
  if (m_pDoc) return m_pDoc;
  CEngrApp* app = CEngrApp::Current();
  return app ? app->GetActiveDocument() : nullptr;
}

void CEngraveDlg::DoDataExchange(framework::DataExchange& dx) {
  // The limits span the whole range of a double, so the exchange itself turns no finite number
  // away; OnStartPositionDone applies the real limits.
  dx.Double(IDC_START_POSITION, m_dbStartPosition, -std::numeric_limits<double>::max(),
            std::numeric_limits<double>::max(), "%.3lf");
  dx.Check(IDC_REFERENCE_FIRST_OR_THICKNESS_LABEL, m_nReferenceFirst);
  dx.ComboIndex(IDC_DRUM_TYPE, m_nDrumType);
}

// ---- opening -----------------------------------------------------------------------------

void CEngraveDlg::BuildFileTable() {
  m_FileTable.clear();
  CEngrDoc* doc = Document();
  if (!doc) return;
  int index = 0;
  SFILERECORD record{};
  while (CEngrDataTrans* file = doc->GetNextDataTrans(index, record)) {
    SFileTime entry{};
    orv::CopyText(entry.szPath, record.FullPath());
    // The minutes are copied when the page opens. ShowCurrentFile later subtracts these copies, so
    // the countdown stays in step with the sum taken at the same time, even if the parameter
    // changes during the run.
    entry.dbMinutes = file->GetParameterDouble(kEngraveTimeParam);
    ORVERROR_WriteToLOGFile("Init TimeToEngr: %f File: %s\n", entry.dbMinutes, entry.szPath);
    m_FileTable.push_back(entry);
  }
  m_nFileCount = orv::Saturate<WORD>(m_FileTable.size());
}

double CEngraveDlg::MinStartValue() const {
  // Depends on the device's present position, so the minimum is worked out anew at each use and
  // not stored.
  return ORVDEVIC_GetMinStartValue(0, HDWSETUP_GetSetupValue(SETUP_SMALL_CIRC_MIN_START_MM) - ORVDEVIC_GetPosition());
}

bool CEngraveDlg::OnInitDialog() {
  m_StartTime = std::time(nullptr);
  CEngrDoc* doc = Document();
  if (doc) m_dbStartPosition = HELPER_atof(doc->GetScreenPosText().c_str());
  const double minimum = MinStartValue();
  const bool raised = m_dbStartPosition < minimum;
  if (raised) m_dbStartPosition = minimum;
  framework::PropertyPage::OnInitDialog();
  // The field gets the minimum with two decimals while m_dbStartPosition keeps it in full: 12.346
  // is shown as 12.35.
  if (raised) {
    char text[32];
    std::snprintf(text, sizeof text, "%4.2f", minimum);
    SetDlgItemText(IDC_START_POSITION, QString::fromLatin1(text));
    const std::string stored = doc ? std::string(orv::TrimBlanks(doc->GetScreenPosText())) : std::string();
    ShowStatusNote("Startposition " + (stored.empty() ? std::string("(empty)") : stored) +
                   " is below the minimum start: the field shows " + text + (HDWSETUP_IsMeasureMM() ? " mm" : " inch"));
  }
  for (CLedButton* led : {m_pLaserLeds[0], m_pLaserLeds[1], m_pLaserLeds[2], m_pSuctionLed})
    if (led) led->SetImage(IDB_ENGRAVE_PAGE, kLedCellWidth);
  m_bInPause = m_bInContinue = m_bInCancel = 0;

  BuildFileTable();
  // Starts as the sum over the files; ShowCurrentFile takes a file's minutes off once the run has
  // moved past it.
  m_dbRemainingTime = doc ? doc->GetParameterSum(kEngraveTimeParam) : 0.0;
  EnablePauseButton(FALSE);

  m_bTestOutput = doc && doc->IsTestOutput();
  if (m_bTestOutput) {
    HideForTestOutput();
    if (Sheet()) Sheet()->SetCaption(QStringLiteral("Testoutput"));
    // A test output has a timer of its own, which also makes the caption blink and which OnPause
    // does not stop.
    SetTimer(engrave::kTimerTest, engrave::kTimerTestMs);
    if (m_pDrumProgress) m_pDrumProgress->SetTwoDecimals(true);
  } else {
    SetTimer(engrave::kTimerNormal, engrave::kTimerNormalMs);
  }
  if (m_pDrumProgress) m_pDrumProgress->SetInch(!HDWSETUP_IsMeasureMM());

  m_pHours = std::make_unique<CLEDGroup>(this, kHourCells, 7);
  m_pMinutes = std::make_unique<CLEDGroup>(this, kMinuteCells, 5);
  // Has to follow the making of the two LED groups, as ShowTimes skips a group that does not exist
  // yet.
  ShowTimes(m_dbRemainingTime);

  EnableWindow(IDC_DISPLAY, DisplayAllowed());
  EnableWindow(IDC_CONTINUE, false);
  for (int id : {IDC_REFERENCE_FIRST_OR_THICKNESS_LABEL, IDC_REFERENCE_AFTER_ENGRAVE, IDC_AUTO_POWER_OFF, IDC_DRUM_TYPE})
    ShowWindow(id, true);
  CheckDlgButton(IDC_REFERENCE_AFTER_ENGRAVE, orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_REFERENCE_AFTER_ENGRAVE)));

  const int px = winsys::GetProfileInt("EngraverDlg", "PX", 0);
  const int py = winsys::GetProfileInt("EngraverDlg", "PY", 0);
  // Zero is the default of both reads, so a zero in either counts as no stored position and the
  // sheet stays where it is.
  if (px != 0 && py != 0 && Sheet()) {
    Sheet()->move(px, py);
    Sheet()->raise();
  }

  if (m_pMissedBar) {
    // A first range only; SetRowsTotal replaces it once the number of rows is known.
    m_pMissedBar->SetRange(0, 100);
    m_pMissedBar->SetTextFormat(QStringLiteral("%d"), CProgressCtrlX::kShowPosition);
    m_pMissedBar->SetTextColors(kBarText, kBarText);
  }
  if (m_pBufferBar) {
    m_pBufferBar->SetRange(0, 500);
    m_pBufferBar->SetTextFormat(QStringLiteral("%d"), CProgressCtrlX::kShowPosition);
    m_pBufferBar->SetBarColor(kBufferBarColour);
    m_pBufferBar->SetTextColors(kBarText, kBarText);
  }
  for (CProgressCtrlX* bar : m_pLaserBars) {
    if (!bar) continue;
    bar->SetRange(0, 100);
    bar->SetTextFormat(QStringLiteral("%d%%"), CProgressCtrlX::kShowPercent);
    bar->SetBarColor(kLaserBarColour);
    bar->SetBkColor(kBarBackground);
    bar->SetTextColors(kBarText, kBarText);
  }
  for (CLedButton* led : {m_pLaserLeds[0], m_pLaserLeds[1], m_pLaserLeds[2], m_pSuctionLed})
    if (led) led->SetState(0);

  if (orv::ToInt<int>(HELPER_atof(SettingsText("CheckLasers", "1").c_str())) == 0) HideLaserGroup();
  for (int n = 0; n < 3; ++n) {
    // The keys count from 1, the arrays from 0: LaserUnControlled1 belongs to index 0.
    const std::string key = "LaserUnControlled" + std::to_string(n + 1);
    if (HELPER_atof(SettingsText(key.c_str(), "0").c_str()) == 0.0) continue;
    ShowWindow(kLaserBars[n], false);
    if (m_pLaserBars[n]) m_pLaserBars[n]->SetTextFormat(QString(), 0);
    // From here on RefreshLasers keeps this bar at 0 and tells JudgeLaser that the laser is not
    // controlled.
    m_bLaserControlled[n] = 0;
  }
  for (int id : {IDC_MISSED_LABEL, IDC_BUFFER_LABEL, IDC_SUCTION_LABEL, IDC_SUCTION_LED}) ShowWindow(id, true);
  m_dbWarningFactor = HELPER_atof(SettingsText("LaserWarningPower", "0.9").c_str());
  m_dbErrorFactor = HELPER_atof(SettingsText("LaserErrorPower", "0.8").c_str());
  return false;
}

void CEngraveDlg::HideForTestOutput() {
  static constexpr int kKept[] = {IDOK, IDCANCEL, IDC_PAUSE, IDC_CONTINUE, IDC_DISPLAY, IDC_CURRENT_FILE,
                                  IDC_DRUM_PROGRESS, IDC_AUTO_POWER_OFF, IDC_GROUP_FRAME, IDC_MISSED_PROGRESS,
                                  IDC_FILE_NAME_LABEL};
  // Works by exclusion: a control added to the page is hidden here unless it is entered in one of
  // the two lists.
  for (int id : ItemIds()) {
    const bool kept = std::find(std::begin(kKept), std::end(kKept), id) != std::end(kKept) ||
                      std::find(std::begin(kLedCellIds), std::end(kLedCellIds), id) != std::end(kLedCellIds);
    if (!kept) ShowWindow(id, false);
  }
}

void CEngraveDlg::HideLaserGroup() {
  for (int id : {IDC_LASERS_GROUP, IDC_LASER1_POWER_BAR, IDC_LASER2_POWER_BAR, IDC_LASER3_POWER_BAR, IDC_LASER1_LED,
                 IDC_LASER2_LED, IDC_LASER3_LED})
    ShowWindow(id, false);
}

bool CEngraveDlg::OnSetActive() {
  framework::PropertyPage::OnSetActive();
  if (Sheet() && Sheet()->OkButton()) Sheet()->OkButton()->setDefault(true);
  return true;
}

void CEngraveDlg::ShowTimes(double minutes) {
  // The two groups show different things, whatever their names say: the first the time remaining,
  // the second the finish, reckoned from the present clock. It therefore moves on if the remaining
  // minutes stand still.
  const engrave::TimeParts parts = engrave::SplitMinutes(minutes);
  if (m_pHours) m_pHours->SetText(engrave::RemainingText(parts).c_str());
  if (m_pMinutes) m_pMinutes->SetText(engrave::FinishText(parts, std::time(nullptr)).c_str());
}

const char* CEngraveDlg::RemainingDisplay() const { return m_pHours ? m_pHours->Text() : ""; }
const char* CEngraveDlg::FinishDisplay() const { return m_pMinutes ? m_pMinutes->Text() : ""; }

// ---- supervision -------------------------------------------------------------------------

void CEngraveDlg::OnTimer(int id) {
  if (id != engrave::kTimerNormal && id != engrave::kTimerTest) return;
  SOutputGlobals& globals = OutputGlobals();
  if (id == engrave::kTimerTest && Sheet()) {
    // The caption changes between upper and lower case at each tick, as a sign that this is a test
    // output.
    globals.captionUpper = !globals.captionUpper;
    const QString caption = Sheet()->windowTitle();
    Sheet()->SetCaption(globals.captionUpper ? caption.toUpper() : caption.toLower());
  }
  CEngrApp* app = CEngrApp::Current();
  // A copy taken under the monitor's lock: the thread may be writing it.
  const SDataPacket packet = app ? app->LaserMonitor().CurrentPacket() : SDataPacket{};
  // RefreshLasers only ever raises the alarm, so it has to start out false at each tick.
  bool alarm = false;
  RefreshLasers(packet, &alarm);
  SuperviseSuction();
  if (m_pBufferBar) {
    const SHostState* host = Host();
    // Outside a run the bar is held at zero, whatever count the host state still carries.
    m_pBufferBar->SetPos(m_bRunActive && host ? host->m_nBlocksInBuffer : 0);
  }
  OnAlarmState(alarm);
}

void CEngraveDlg::RefreshLasers(const SDataPacket& packet, bool* alarm) {
  for (int n = 0; n < 3; ++n)
    if (m_pLaserBars[n])
      m_pLaserBars[n]->SetPos(m_bLaserControlled[n] ? engrave::ControlBarPosition(packet.sControl[n]) : 0);

  // Judged by the time of receipt, so a monitor that has stopped or a silent line shows as grey
  // bars although the last packet is still there.
  const bool stale = winsys::NowMs() > packet.nReceivedMs + engrave::kStaleMs;
  // The colours are set only when the state flips, not at each tick.
  if (stale != (m_bLaserDataStale != 0)) {
    m_bLaserDataStale = stale ? 1 : 0;
    for (int n = 0; n < 3; ++n) {
      if (!m_pLaserBars[n]) continue;
      m_pLaserBars[n]->SetBarColor(stale ? kStaleBar : kLaserBarColour);
      if (m_bLaserControlled[n]) m_pLaserBars[n]->SetBkColor(stale ? kStaleBackground : kBarBackground);
    }
  }

  const std::array<bool, 3> active =
      engrave::ActiveLasers(orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT)),
                            orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_VALVE_START_OFFSET)));
  for (int n = 0; n < 3; ++n) {
    CLedButton* led = m_pLaserLeds[n];
    if (!active[n]) {
      // A laser the setup does not use has its LED off and cannot raise the alarm, whatever the
      // packet says of it.
      if (led) led->SetState(0);
      continue;
    }
    // The LED's present state goes into the judgement and the verdict's state comes back to it, so
    // the LED carries the last result from tick to tick. Without an LED the judgement starts from
    // 0 each time.
    const engrave::LaserVerdict verdict = engrave::JudgeLaser(packet, n, m_bLaserControlled[n] != 0, m_dbErrorFactor,
                                                              m_dbWarningFactor, led ? led->State() : 0);
    if (led) led->SetState(verdict.ledState);
    *alarm = *alarm || verdict.alarm;
  }
}

void CEngraveDlg::SuperviseSuction() {
  SOutputGlobals& globals = OutputGlobals();
  if (!m_bRunActive) {
    // The monitor thread copies this value into each packet it receives, so a zero here also puts
    // zero into the data log while no run is active.
    SetSuction(0);
    if (m_pSuctionLed) m_pSuctionLed->SetState(0);
    return;
  }
  WORD value = 0, state = 0;
  // A failed reading changes nothing: the LED, the stored value and the warned flag stay as they
  // were.
  if (!ORVDEVIC_GetAbsaugValue(&value, &state)) return;
  SetSuction(value);
  // Shifted by one, because LED state 0 stands for no run: device state 0 shows as 1, state 2 as
  // 3.
  if (m_pSuctionLed) m_pSuctionLed->SetState(state + 1);
  // The suction is given time to build up: with a start time of 30, state 2 is let pass at 20 and
  // pauses the run at 31. OnOK and OnContinue restart the watch.
  if (state >= 2 && globals.runWatch.GetElapsed() > m_dbSuctionStartTime) {
    OnPause();
    if (!globals.suctionWarned) {
      // Set before the warning, so that a tick handled while it is shown does not bring a second
      // one. It is cleared when the state falls below 2 or the start time runs anew.
      globals.suctionWarned = true;
      ORVERROR_ShowWarningEx(MSG_SUCTION_FAILURE, "");
    }
  } else {
    globals.suctionWarned = false;
  }
}

void CEngraveDlg::OnAlarmState(bool alarm) {
  SOutputGlobals& globals = OutputGlobals();
  if (alarm) {
    // Makes the monitor send the set points at its next status frame, even if the controller
    // already reports the same ones.
    if (CEngrApp* app = CEngrApp::Current()) app->LaserMonitor().m_bForceSend = true;
    if (m_bRunActive) {
      OnPause();
      // Must come after OnPause, which ends by enabling Continue.
      EnableWindow(IDC_CONTINUE, false);
      if (!globals.laserWarned) {
        globals.laserWarned = true;
        ORVERROR_ShowWarningEx(MSG_LASER_POWER_WARNING, "");
      }
    } else {
      // Without a run there is nothing to pause; the alarm blocks the start instead, until a tick
      // without alarm gives OK back.
      SetSheetOkEnabled(false);
    }
    return;
  }
  globals.laserWarned = false;
  if (m_bRunActive) EnableContinueButton(TRUE);
  else SetSheetOkEnabled(true);
}

void CEngraveDlg::SetSheetOkEnabled(bool enable) {
  if (Sheet() && Sheet()->OkButton()) Sheet()->OkButton()->setEnabled(enable);
}

// ---- the run -------------------------------------------------------------------------------

void CEngraveDlg::SavePosition() {
  if (!Sheet()) return;
  winsys::WriteProfileInt("EngraverDlg", "PX", Sheet()->x());
  winsys::WriteProfileInt("EngraverDlg", "PY", Sheet()->y());
}

bool CEngraveDlg::WaitForPatternData() {
  CEngrDoc* doc = Document();
  CDataManager* manager = doc ? doc->GetDataManager() : nullptr;
  if (!manager) return false;
  // Set only for the time of the wait; the earlier value is put back on the way out, whether the
  // data came or not.
  const BOOL previous = manager->m_bWaitForData;
  manager->m_bWaitForData = 1;
  bool ready = false;
  for (int round = 0; round < engrave::kWaitRounds && !ready; ++round) {
    // Cancel is handled while messages are pumped below, and OnCancel leaves this flag behind. A
    // cancel and running out of rounds both return false, and OnOK treats them alike.
    if (m_bCancelled) break;
    HELPER_CheckForMessage();
    HDWGUI_ShowStatusBox(MSG_SAVING_PATTERN_DATA);
    ready = manager->CheckFilesReady() != FALSE;
    if (ready) break;
    HELPER_CheckForMessage();
    winsys::Sleep(1000);
  }
  HDWGUI_HideStatusBox();
  manager->m_bWaitForData = previous;
  return ready;
}

void CEngraveDlg::OnOK() {
  // The timer enables OK again while the page waits for the data, and the
  // engine pumps messages: a second OK inside the first does nothing.
  if (m_bRunActive || m_bInOK) {
    KeepSheetOpen();
    return;
  }
  CGuard guard(m_bInOK);
  // The suction's start time counts from OK, so a long wait for the pattern data uses part of it
  // up.
  OutputGlobals().runWatch.Restart();
  SavePosition();
  CEngraveSetup setup;
  SetSheetOkEnabled(false);
  if (Sheet() && Sheet()->CancelButton()) Sheet()->CancelButton()->setFocus();

  CEngrDoc* doc = Document();
  if (!doc || !WaitForPatternData()) {
    if (doc) MakeParametersAgain(*doc);
    ORVERROR_ShowErrorEx(ERR_USER_STOP, nullptr);
    SetSheetOkEnabled(true);
    KeepSheetOpen();
    return;
  }
  // Comes before the start position's rule, which reads a parameter sum from the document and so
  // needs the renewed objects.
  MakeParametersAgain(*doc);
  // OK with the field still focused: the field was not left, its rule not run.
  OnStartPositionDone();
  // Read back from the field because OnStartPositionDone has just rewritten it with the value it
  // accepted.
  doc->SetScreenPos(GetDlgItemText(IDC_START_POSITION).toUtf8().constData());
  static constexpr int kKeptEnabled[] = {
      IDOK,          IDCANCEL,          IDC_CURRENT_FILE,  IDC_DRUM_PROGRESS, kNoId,
      IDC_CONTINUE,  IDC_DISPLAY,       IDC_AUTO_POWER_OFF, IDC_HOURS_CELL1,  IDC_HOURS_CELL2,
      IDC_HOURS_CELL3, IDC_HOURS_CELL4, IDC_HOURS_CELL5,   IDC_HOURS_CELL6,   IDC_HOURS_CELL7,
      IDC_MINUTES_CELL1, IDC_MINUTES_CELL2, IDC_MINUTES_CELL3, IDC_MINUTES_CELL4, IDC_MINUTES_CELL5_OR_REPEAT,
      IDC_LASER1_LED, IDC_LASER2_LED,   IDC_LASER3_LED,    IDC_FILE_NAME_LABEL};
  // Pause is not among the kept controls, so it is off from here until EnablePauseButton or
  // OnContinue turns it on.
  HELPER_EnableAllChildWindowsEx(this, FALSE, kKeptEnabled, static_cast<int>(std::size(kKeptEnabled)));
  HDWSETUP_SetSetupValue(SETUP_REFERENCE_FIRST, m_nReferenceFirst);
  HDWSETUP_SetSetupValue(SETUP_SCREEN_AIR, m_nDrumType);
  ReportUnsavedValues();

  if (doc->FillEngraveSetup(&setup)) {
    if (CDataManager* manager = doc->GetDataManager()) manager->SetModified(TRUE);
    // While this is set the timer supervises the suction, a second OK is refused and Cancel stops
    // the engine. It has to be taken back once RunLoop returns, or the page would go on acting as
    // if engraving.
    SetRunActive(TRUE);
    {
      // The inner scope ends the wait cursor before the page is given back to the operator.
      CWaitCursor wait;
      EnableWindow(IDC_DISPLAY, false);
      RunLoop(setup);
    }
    EnableWindow(IDC_DISPLAY, DisplayAllowed());
    SetRunActive(FALSE);
    doc->UpdateAllViews(nullptr, HINT_PARAMETERS);
  }
  SetSuction(0);
}

void CEngraveDlg::RunLoop(CEngraveSetup& setup) {
  CEngrDoc* doc = Document();
  // Read once: a change of the setup value during the run does not alter whether this loop
  // repeats.
  const bool repeat = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_REPEAT_OUTPUT)) == 1;
  BOOL rc = FALSE;
  do {
    // Asked again for each pass, as the box stays enabled during the run.
    setup.bAutoPowerOff = IsDlgButtonChecked(IDC_AUTO_POWER_OFF) == 1 ? 1 : 0;
    orv::CopyText(setup.szText, "test");
    SetEngravingRunning(true);
    // Cleared for each pass, so that ShowRunEnd does not put an earlier stop down to this one.
    m_bStopAsked = m_bStopBySessionEnd = false;
    // Has to be taken before the engine starts, since these are the values that the text after the
    // run is compared with.
    const CValueChanges changes(doc);
    // Returns only when the run is over. Pause, Continue, Cancel and the timer act from inside
    // this call.
    rc = m_pEngine->EngraveAllFiles(&setup, CallbackContextOf(this));
    m_bPaused = false;
    if (rc == 1) {
      if (doc) doc->SaveAll();
      // What the machine could not do as set, and what the save's read set
      // anew, is said where the run ends.
      const std::string changed = changes.Text(doc);
      if (!changed.empty()) {
        ORVERROR_WriteToLOGFile("Engraving finished; %s\n", changed.c_str());
        ShowStatusNote("Engraving finished. " + changed);
      }
      AutoPowerOff();
    } else {
      // A failed or stopped run switches the power off as well, if the box is ticked, and does so
      // before the reason is shown.
      AutoPowerOff();
      ShowRunEnd();
    }
    // Only after the messages: packets received while they are open still count as engraving in
    // the log. A repeat sets the flag again, and a pass that fails or is stopped ends the
    // repeating.
    SetEngravingRunning(false);
  } while (rc == 1 && repeat);
}

void CEngraveDlg::ShowRunEnd() {
  // Both conditions are needed: a fault that strikes while a stop is under way is still shown as
  // the fault it is, and a user stop that did not come from OnCancel keeps the ordinary error
  // display.
  if (m_bStopAsked && ORVERROR_GetLastError() == ERR_USER_STOP) {
    ORVERROR_ClearError();
    faultbook::ShowText(faultbook::MessageKind::Message, m_bStopBySessionEnd ? kStoppedBySessionEnd : kStoppedByOperator,
                        "", MB_OK);
  } else {
    ORVERROR_ShowError();
  }
  m_pEngine->ClearStatusLamp();
}

void CEngraveDlg::ShowPendingError() {
  ORVERROR_ShowError();
  m_pEngine->ClearStatusLamp();
}

void CEngraveDlg::SwitchLaserPower(BOOL on) {
  // A failure is shown but not passed on, so AutoPowerOff carries on with its remaining steps.
  if (!ORVDEVIC_SetLaserPowerOn(on)) ShowPendingError();
}

void CEngraveDlg::AutoPowerOff() {
  if (IsDlgButtonChecked(IDC_AUTO_POWER_OFF) != 1) return;
  CWaitCursor wait;
  if (CEngrApp* app = CEngrApp::Current()) app->FanStopTimer().SetArmed();
  SwitchLaserPower(FALSE);
  ORVERROR_ShowErrorEx(MSG_LASER_SWITCHED_OFF, nullptr);
  // Switched on again before the power goes: the relay keeps its last state.
  SwitchLaserPower(TRUE);
  m_pPower->PowerOff();
}

// ---- the operator's buttons ---------------------------------------------------------------

void CEngraveDlg::OnPause() {
  // Pause is asked for by the button, the supervision and engine messages, and one of them can
  // arrive while another is still being carried out; the later one is dropped.
  if (m_bInPause) return;
  CGuard guard(m_bInPause);
  // The tick of a normal run, and with it the supervision, rests until OnContinue starts it again.
  KillTimer(engrave::kTimerNormal);
  if (DisplayAllowed()) EnableWindow(IDC_DISPLAY, true);
  EnableWindow(IDC_PAUSE, false);
  SetSheetOkEnabled(false);
  if (m_bRunActive) {
    // Set before the engine is told, so a Cancel during the pause's own waits already gets the
    // question of OnQueryCancel.
    m_bPaused = true;
    // Offered once the drum stands: a Continue inside the pause's waits
    // would find no pause to continue.
    EnableWindow(IDC_CONTINUE, false);
    m_pEngine->UserAction(USERACTION_PAUSE);
    // The run may have been cancelled while the engine was pausing; Continue then stays disabled.
    if (m_bCancelled) return;
  }
  EnableWindow(IDC_CONTINUE, true);
}

void CEngraveDlg::OnContinue() {
  // Gives the suction its start time once more, so that SuperviseSuction does not pause the run
  // again while it builds up.
  OutputGlobals().runWatch.Restart();
  if (m_bInPause || m_bInContinue) return;
  CGuard guard(m_bInContinue);
  EnableWindow(IDC_CONTINUE, false);
  EnableWindow(IDC_DISPLAY, false);
  EnableWindow(IDC_PAUSE, true);
  // The lasers and the suction stay supervised after a pause.
  if (!m_bTestOutput) SetTimer(engrave::kTimerNormal, engrave::kTimerNormalMs);
  HELPER_CheckForMessage();
  CWaitCursor wait;
  // Cleared before the engine goes on, so that a Cancel from now on stops without a question.
  m_bPaused = false;
  if (m_bRunActive) m_pEngine->UserAction(USERACTION_CONTINUE);
}

void CEngraveDlg::OnCancel() {
  if (m_bInCancel) return;
  CGuard guard(m_bInCancel);
  HDWSETUP_SetSetupValue(SETUP_REFERENCE_FIRST, m_nReferenceFirst);
  HDWSETUP_SetSetupValue(SETUP_SCREEN_AIR, m_nDrumType);
  if (m_bRunActive) {
    // Noted before the engine is told to stop: once it gives up, RunLoop goes on to ShowRunEnd,
    // which chooses its text by these two flags.
    m_bStopAsked = true;
    const CSessionEnd* end = CSessionEnd::Current();
    m_bStopBySessionEnd = end && end->Requested();
    if (m_bStopBySessionEnd) ORVERROR_WriteToLOGFile("CEngraveDlg: the session end stops the run \n");
    m_pEngine->UserAction(USERACTION_STOP);
  }
  KillTimer(engrave::kTimerNormal);
  // Ends the wait in WaitForPatternData and keeps OnPause from offering Continue.
  m_bCancelled = 1;
  SavePosition();
}

bool CEngraveDlg::OnQueryCancel() {
  // Only a run that is paused gets the question; a moving run is stopped at once, and without a
  // run nothing is lost.
  if (!m_bRunActive || !m_bPaused) return true;
  // A stop by mistake costs the job: Enter answers No.
  return faultbook::ShowText(faultbook::MessageKind::Question, kStopPausedRun, "", MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

void CEngraveDlg::OnDisplay() {
  if (CEngrApp* app = CEngrApp::Current()) app->HandleCommand(ID_VIEW_DISPLAY);
}

void CEngraveDlg::OnReferenceAfterEngrave() {
  UpdateData(true);
  HDWSETUP_SetSetupValue(SETUP_REFERENCE_AFTER_ENGRAVE, IsDlgButtonChecked(IDC_REFERENCE_AFTER_ENGRAVE) == 1 ? 1 : 0);
}

void CEngraveDlg::OnStartPositionDone() {
  CEngrDoc* doc = Document();
  const std::string typed = GetDlgItemText(IDC_START_POSITION).toUtf8().constData();
  char shown[32];
  // The same format as in DoDataExchange, so an untouched field matches character for character.
  std::snprintf(shown, sizeof shown, "%.3lf", m_dbStartPosition);
  // Leaving the field as it was is no entry: an earlier note stays.
  const bool entered = typed != shown;
  double value = HELPER_atof(typed.c_str());
  const double minimum = MinStartValue();
  // The order decides when the limits cross: the maximum is applied after the minimum and wins,
  // and zero comes last. With a minimum of 50, a length of 1000 and a sum of 980, the maximum is
  // 20, so an entry of 30 is first raised to 50 and then ends at 20.
  if (value < minimum) value = minimum;
  // Without a document there is no length to measure against, so there is no upper limit.
  double maximum = std::numeric_limits<double>::infinity();
  if (doc) {
    maximum = doc->GetLength() - doc->GetParameterSum(307);
    if (value >= maximum) value = maximum;
  }
  if (value < 0) value = 0;
  // The document takes a whole number. The member and the field are then set from it, so the page
  // shows what was stored and not what was typed.
  const WORD stored = orv::ToInt<WORD>(value);
  if (doc) doc->SetScreenPos(stored);
  m_dbStartPosition = stored;
  char text[32];
  std::snprintf(text, sizeof text, "%.3lf", m_dbStartPosition);
  SetDlgItemText(IDC_START_POSITION, QString::fromLatin1(text));
  // What the field took, and the whole numbers it takes (none clears an earlier note).
  const double high = std::floor(std::max(maximum, 0.0)), low = std::min(std::ceil(std::max(minimum, 0.0)), high);
  const std::string note = EntryTakenAsText("Startposition", typed, m_dbStartPosition, low, high,
                                            HDWSETUP_IsMeasureMM() ? "mm" : "inch");
  if (entered || !note.empty()) ShowStatusNote(note);
}

// ---- the engine's progress -----------------------------------------------------------------

void CEngraveDlg::ShowCurrentFile(int index) {
  m_nCurrentFile = orv::Saturate<WORD>(std::max(index, 0));
  // The index may be negative or lie one past the last file; the file name then stays as it is.
  if (index >= 0 && index < static_cast<int>(m_FileTable.size())) {
    const char* path = m_FileTable[static_cast<size_t>(index)].szPath;
    const char* slash = std::strrchr(path, '/');
    SetDlgItemText(IDC_CURRENT_FILE, QString::fromUtf8(slash ? slash + 1 : path));
  }
  if (CEngrDoc* doc = Document()) doc->SelectEngravedFile(index);
  // Reaching an index means that the file before it is done. With files of 10, 20 and 5 minutes
  // the total of 35 falls to 25 at index 1, to 5 at index 2 and to 0 at index 3, which is why an
  // index equal to the table's size is let in here.
  if (index > 0 && index <= static_cast<int>(m_FileTable.size())) {
    const double minutes = m_FileTable[static_cast<size_t>(index - 1)].dbMinutes;
    // Subtracts at each call, so the sum is right only if each index is announced once.
    m_dbRemainingTime -= minutes;
    ORVERROR_WriteToLOGFile("CurFile: %d, TimeTo Engr.: %f\n", index, minutes);
  }
}

void CEngraveDlg::SetHeadPosition(double mm) {
  if (m_pDrumProgress) m_pDrumProgress->SetHeadPosition(mm);
}

void CEngraveDlg::SetRowsTotal(DWORD total) {
  // Reset before ShowRowsDone below reads it for the bar.
  if (SHostState* host = Host()) host->m_nMissedRevolutions = 0;
  if (m_pDrumProgress) {
    m_pDrumProgress->SetTotal(total);
    m_pDrumProgress->SetCurrent(0, true);
  }
  ShowRowsDone(0);
  // The range ends at 32767 at the latest, so a larger total still fits the bar's int.
  if (m_pMissedBar) m_pMissedBar->SetRange(0, static_cast<int>(std::min<DWORD>(total, 32767)));
}

void CEngraveDlg::ShowRowsDone(DWORD done) {
  const DWORD total = m_pDrumProgress ? m_pDrumProgress->Total() : 0;
  // The remaining time is handed over with the share of rows done and is not itself changed; only
  // ShowCurrentFile lowers it, by whole files.
  ShowTimes(engrave::RemainingMinutes(done, total, m_dbRemainingTime));
  if (m_pDrumProgress) m_pDrumProgress->SetCurrent(done, true);
  if (const SHostState* host = Host()) {
    if (m_pMissedBar) m_pMissedBar->SetPos(host->m_nMissedRevolutions);
    if (m_pBufferBar) m_pBufferBar->SetPos(host->m_nBlocksInBuffer);
  }
  // Lets the buttons and the timer work during the run. A pause or stop can therefore be carried
  // out in here, before the engine gets control back.
  HELPER_CheckForMessage();
}

void CEngraveDlg::OnEngineMessage(DWORD code) {
  // The run is paused before the message is shown, and also when the message is then left out.
  OnPause();
  if (code == ERR_SYSTEM_STATUS) {
    const int mode = HDWSETUP_GetOperatorMode();
    // In these two modes the system status message appears once for this page; in the others it
    // appears each time.
    if (mode == 3 || mode == 4) {
      if (m_bStatusMessageShown) return;
      m_bStatusMessageShown = 1;
    }
  }
  ORVERROR_ShowErrorEx(code, nullptr);
}

void CEngraveDlg::EnablePauseButton(BOOL enable) { EnableWindow(IDC_PAUSE, enable != FALSE); }
void CEngraveDlg::EnableContinueButton(BOOL enable) {
  // Not while a pause or a continue is being taken: a press would be dropped.
  EnableWindow(IDC_CONTINUE, enable != FALSE && !m_bInPause && !m_bInContinue);
}
