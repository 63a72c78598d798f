/*
 * Moves calibration settings between the setup store and a property page. The three laser boxes
 * are not stored as such: they are derived from a valve count and a first valve when the page
 * opens, and turned back into that pair at each exchange. An exchange towards the controls reloads
 * the settings first, a click on a laser box saves the controls into the members, and OnApply
 * writes the members back.
 */
#include "cylmain/calibration/calibration_mode.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "cylmain/app/engr_app.h"
#include "cylmain/settings/ophead_settings.h"
#include "cylmain/settings/setup_notices.h"
#include "orv/convert.h"
#include "rigsetup/rigsetup.h"
#include "uires/resource_ids.h"

using namespace uires;

namespace {
constexpr int kMaxRepetitions = 255;  // what the page keeps in a byte
}

CCalibrationMode::CCalibrationMode()
    : framework::PropertyPage(IDD_CALIBRATION_PAGE),
      m_pApp(CEngrApp::Current()),
      m_pTools(std::make_unique<CExposingHeadTools>()) {
  for (int id : {IDC_CONTOUR, IDC_SLEEVE_OR_MIDDLE, IDC_FLOOR}) OnCommand(id, [this] { OnLaserClicked(); });
}

CCalibrationMode::~CCalibrationMode() = default;

bool CCalibrationMode::OnInitDialog() {
  m_nValveCount = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT));
  m_nFirstValve = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_VALVE_START_OFFSET));
  // LoadSettings reads the valve pair but not the checks, so they must be set here before
  // UpdateData shows them.
  const SLaserChecks checks = ChecksFromValveRun({m_nValveCount, m_nFirstValve});
  m_bFloor = checks.floor;
  m_bMiddle = checks.middle;
  m_bContour = checks.contour;
  UpdateData(false);
  return true;
}

void CCalibrationMode::LoadSettings() {
  // Out of range is set right where it is kept: 0 passes is one pass, and
  // more than a byte holds is not cut down to its low bits.
  const int stored = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT));
  // A stored 300 becomes 255 and is written back; a stored 20 stays and causes no write.
  const int repetitions = std::clamp(stored, 1, kMaxRepetitions);
  if (repetitions != stored) HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, repetitions);
  m_bRepetitions = static_cast<BYTE>(repetitions);
  m_dbChangeDistance = HDWSETUP_GetSetupValue(SETUP_PASS_OFFSET_MM);
  m_nValveCount = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT));
  m_nFirstValve = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_VALVE_START_OFFSET));
  // Kept within int because the page exchanges this value through an int field.
  m_dwFocusDistanceSteps = static_cast<DWORD>(std::clamp<long>(GetCalibrationSteps(), 0, INT_MAX));
}

void CCalibrationMode::DoDataExchange(framework::DataExchange& dx) {
  if (!dx.Saving()) LoadSettings();
  int repetitions = m_bRepetitions;
  dx.Int(IDC_REPETITION, repetitions, 0, kMaxRepetitions);
  // The byte changes only after a good save, so a refused entry leaves the old count in place.
  if (dx.Saving() && !dx.Failed()) m_bRepetitions = static_cast<BYTE>(repetitions);
  dx.Double(IDC_CHANGE_DISTANCE, m_dbChangeDistance, -std::numeric_limits<double>::max(),
            std::numeric_limits<double>::max(), "%.lf");
  dx.Check(IDC_CONTOUR, m_bContour);
  dx.Check(IDC_SLEEVE_OR_MIDDLE, m_bMiddle);
  dx.Check(IDC_FLOOR, m_bFloor);
  int focus = static_cast<int>(std::min<DWORD>(m_dwFocusDistanceSteps, INT_MAX));
  dx.Int(IDC_FOCUS_DISTANCE, focus, 0, INT_MAX);
  if (dx.Saving() && !dx.Failed()) m_dwFocusDistanceSteps = static_cast<DWORD>(focus);

  SLaserChecks checks{m_bFloor != 0, m_bMiddle != 0, m_bContour != 0};
  // The call may set checks.middle: floor and contour alone come back as run {3, 0} with middle
  // added. The member and the box below then follow, so that the page shows the valves that
  // OnApply will store.
  const SValveRun run = ValveRunFromChecks(checks);
  m_nValveCount = run.count;
  m_nFirstValve = run.first;
  if (checks.middle && !m_bMiddle) {
    m_bMiddle = 1;
    CheckDlgButton(IDC_SLEEVE_OR_MIDDLE, 1);
  }
}

void CCalibrationMode::OnLaserClicked() { UpdateData(true); }

bool CCalibrationMode::OnApply() {
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, m_bRepetitions);
  HDWSETUP_SetSetupValue(SETUP_PASS_OFFSET_MM, m_dbChangeDistance);
  HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, m_nValveCount);
  HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, m_nFirstValve);
  // FALSE only writes the value; no text is set in the tools dialog.
  m_pTools->SetCalibrationSteps(m_dwFocusDistanceSteps, FALSE);
  ReportUnsavedValues();
  return framework::PropertyPage::OnApply();
}
