/*
 * Drives the exposing head by hand from a dialog: shutter, optical switch, lens move and
 * calibration each go to ORVUTILS_Utilities as a code, a number and the callback context. The
 * distance in steps and the calibrated circumference are kept in the OPHEAD section. Both ways out
 * switch the shutter and the optical switch off first, but only OnOK insists on success.
 */
#include "cylmain/calibration/exposing_head_tools.h"

#include <cstdio>
#include <string>

#include "cylmain/controls/edit_ex.h"
#include "cylmain/settings/ini_data.h"
#include "cylmain/settings/ophead_settings.h"
#include "faultbook/faultbook.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "toolpad/toolpad.h"
#include "uires/resource_ids.h"
#include "winaid/winaid.h"
#include "../job/wait_cursor.h"

using namespace uires;

namespace {

constexpr DWORD ERR_MOVE_TOO_FAR = 68;
constexpr DWORD ERR_REPEAT_OUT_OF_RANGE = 71;
constexpr DWORD ERR_SETUP_VALUE_MISSING = 4870;
constexpr double kMaxMoveMM = 300.0;
constexpr double kMMPerInch = 25.4;

void ShowMissingSetupValue(int id) {
  char entry[256] = {};
  // The buffer is zeroed and one byte longer than the length passed, so the text stays terminated
  // even when all 255 bytes are filled.
  HDWSETUP_GetSetupEntry(id, entry, 255);
  ORVERROR_ShowErrorEx(ERR_SETUP_VALUE_MISSING, entry);
  ORVERROR_SetLastDebugError(ERR_SETUP_VALUE_MISSING, 0, "Exposing", __LINE__);
}

}  // namespace

// The two number fields take a typed comma as a point, as every number field does.
CExposingHeadTools::CExposingHeadTools(QWidget* parent)
    : CUniDialog(IDD_EXPOSING_HEAD_TOOLS, parent,
                 CEditEx::NumberFields(IDD_EXPOSING_HEAD_TOOLS, {IDC_MOVE_POSITION, IDC_MINUTES_CELL5_OR_REPEAT})) {
  OnCommand(IDC_SHUTTER_OPEN, [this] { OnShutter(); });
  OnCommand(IDC_OPTICAL_SWITCH_ON, [this] { OnOpticalSwitch(); });
  OnCommand(IDC_MOVE_TO, [this] { OnMoveTo(); });
  OnCommand(IDC_CALIBRATE, [this] { OnCalibrate(); });
}

CExposingHeadTools::~CExposingHeadTools() {
  // OnInitDialog hands this edit out by pointer, so it is withdrawn before the dialog's widgets
  // are destroyed.
  if (QWidget* repeat = GetDlgItem(IDC_MINUTES_CELL5_OR_REPEAT)) UnsetCalibrationRepeatEdit(repeat);
}

// The progress callback finds the dialog through its context base.
void* CExposingHeadTools::CallbackContext() { return static_cast<CCallbackContext*>(this); }

bool CExposingHeadTools::OnInitDialog() {
  CUniDialog::OnInitDialog();
  SetDlgItemText(IDC_MOVE_POSITION, "0");
  SetDlgItemText(IDC_MINUTES_CELL5_OR_REPEAT, "640.000");
  SetCalibrationRepeatEdit(GetDlgItem(IDC_MINUTES_CELL5_OR_REPEAT));
  EnableWindow(IDC_SHUTTER_OPEN, true);
  EnableWindow(IDC_OPTICAL_SWITCH_ON, false);
  return true;
}

// The value is written whether or not it is shown, so CCalibrationMode can call this just to store
// the steps.
void CExposingHeadTools::SetCalibrationSteps(DWORD steps, BOOL show) {
  const std::string text = std::to_string(steps);
  CINIData distance("OPHEAD", "Distance", "100");
  distance.SetAutoSave(false);
  distance.SetString(text);
  distance.Write();
  if (show) SetDlgItemText(IDC_DISTANCE_STEPS, QString::fromStdString(text));
}

void CExposingHeadTools::OnShutter() {
  CWaitCursor wait;
  const double open = IsDlgButtonChecked(IDC_SHUTTER_OPEN) ? 1.0 : 0.0;
  if (!ORVUTILS_Utilities(UTILITY_SHUTTER, open, CallbackContext())) ORVERROR_ShowError();
}

void CExposingHeadTools::OnOpticalSwitch() {
  CWaitCursor wait;
  const double on = IsDlgButtonChecked(IDC_OPTICAL_SWITCH_ON) ? 1.0 : 0.0;
  if (!ORVUTILS_Utilities(UTILITY_OPTICAL_SWITCH, on, CallbackContext())) ORVERROR_ShowError();
}

void CExposingHeadTools::OnMoveTo() {
  const double position = HELPER_atof(GetDlgItemText(IDC_MOVE_POSITION).toStdString().c_str());
  // The limit itself is allowed: 300.0 moves the lens, 300.1 shows the error and nothing moves.
  if (position > kMaxMoveMM) {
    ORVERROR_ShowErrorEx(ERR_MOVE_TOO_FAR, nullptr);
    return;
  }
  CWaitCursor wait;
  if (!ORVUTILS_Utilities(UTILITY_LENS_MOVE_MM, position, CallbackContext())) ORVERROR_ShowError();
}

void CExposingHeadTools::OnCalibrate() {
  const double minimum = HDWSETUP_GetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM);
  const double maximum = HDWSETUP_GetSetupValue(SETUP_CIRCUMFERENCE_MAX_MM);
  const bool mm = HDWSETUP_IsMeasureMM() != FALSE;
  double repeat = HELPER_atof(GetDlgItemText(IDC_MINUTES_CELL5_OR_REPEAT).toStdString().c_str());
  // The setup limits are compared in mm: an entry of 25.2 inches becomes 640.08.
  if (!mm) repeat *= kMMPerInch;
  // These messages do not end the method; the range test below decides. With a minimum above the
  // maximum no repeat can pass it.
  if (minimum == 0.0 || minimum > maximum) ShowMissingSetupValue(SETUP_CIRCUMFERENCE_MIN_MM);
  if (maximum == 0.0) ShowMissingSetupValue(SETUP_CIRCUMFERENCE_MAX_MM);
  // Both ends are included, and the negated form also refuses a NaN, for which each comparison is
  // false.
  if (!(minimum <= repeat && repeat <= maximum)) {
    ORVERROR_ShowErrorEx(ERR_REPEAT_OUT_OF_RANGE, nullptr);
    return;
  }
  BOOL calibrated = FALSE;
  {
    // The inner scope ends the wait cursor before an error message can open.
    CWaitCursor wait;
    calibrated = ORVUTILS_Utilities(UTILITY_HEAD_CALIBRATION, repeat, CallbackContext());
  }
  if (!calibrated) {
    // The steps stay those of the old circumference: keep the two together.
    ORVERROR_ShowError();
    return;
  }
  // In mm in either measure system: the readers take it as mm.
  char text[64];
  // Stores the circumference read back after the calibration, not the repeat that was typed.
  std::snprintf(text, sizeof text, "%.5lf", GetCalibrationCircumference());
  CINIData circumference("OPHEAD", "Circumference", "640");
  circumference.SetAutoSave(false);
  circumference.SetString(text);
  circumference.Write();
}

bool CExposingHeadTools::SwitchOff() {
  // Both are tried: a shutter that fails must not leave the switch on.
  const BOOL shutter = ORVUTILS_Utilities(UTILITY_SHUTTER, 0.0, CallbackContext());
  const BOOL optical = ORVUTILS_Utilities(UTILITY_OPTICAL_SWITCH, 0.0, CallbackContext());
  // The results are combined only after both calls, because && around the calls themselves would
  // skip the second when the first fails.
  return shutter && optical;
}

// The repeat position is approached only once both are off. After a failure the dialog stays open,
// so OK can be tried again.
void CExposingHeadTools::OnOK() {
  bool off = false;
  {
    CWaitCursor wait;
    off = SwitchOff();
    if (off) ORVDEVIC_MoveToRepeatPosition(0);
  }
  if (!off) {
    ORVERROR_ShowError();
    return;
  }
  EndDialog(IDOK);
}

// Unlike OnOK, this moves to the repeat position and closes the dialog even when switching off
// failed; the error is still shown before the close.
void CExposingHeadTools::OnCancel() {
  bool off = false;
  {
    CWaitCursor wait;
    // Leaving must not leave the beam on.
    off = SwitchOff();
    ORVDEVIC_MoveToRepeatPosition(0);
  }
  if (!off) ORVERROR_ShowError();
  EndDialog(IDCANCEL);
}
