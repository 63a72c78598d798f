// The steps of a run that every engine class shares: keyboard check,
// progress, device checks, passes, focus and the moves around the run.

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engines/eng_the_files.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "run/user_actions.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

using namespace burnjob;

namespace {
int PassCount() { return orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT)); }
}  // namespace

// Blocks the run for as long as it is paused. FALSE tells the caller to abort because an error is
// recorded.
BOOL CEngTheFiles::CheckKeyboard() {
  HELPER_CheckForMessage();
  // Only continue or stop, from the pumped messages, ends the pause.
  while (GetEngraveState() == ENGRAVESTATE_PAUSED) {
    winsys::Sleep(10);
    // The messages must be pumped inside the loop, since the one that ends the pause arrives
    // through them. The sleep before it keeps the wait from using a full processor core.
    HELPER_CheckForMessage();
  }
  // Tested after the pause, so an error recorded while waiting also ends the run.
  if (ORVERROR_IsError()) {
    ORVERROR_WriteToLOGFile("in CEngTheFiles CheckKeyboard aborted. IsError is TRUE.\n");
    return FALSE;
  }
  return TRUE;
}

BOOL CEngTheFiles::InitProgress() {
  const int passes = PassCount();
  const CEngraveSetup* setup = EngineSetup();
  m_nPass = 0;
  m_dbHeadPosMM = 0.0;
  m_dwRowsDone = 0;
  m_dwRowsTotal = 0;
  m_dbTotalWidthMM = 0.0;
  m_dwRowsDoneKept = 0;
  uint64_t total = 0;
  const int files = setup ? setup->wFileCount : 0;
  for (int i = 0; i < files && i < ENGRAVESETUP_MAX_FILES; ++i) {
    const HORV h = static_cast<HORV>(setup->ahFiles[i]);
    double resX = 0.0, width = 0.0;
    ORVFILE_GetParameter(h, KGV_ENG_RES_X, resX);
    ORVFILE_GetParameter(h, KGV_ENG_WIDTH, width);
    m_dbTotalWidthMM += width;
    // The count is kept in 64 bits and each column enters three times: 100 mm at 10 per mm gives
    // 1000 columns and 3000 rows, and two passes make 6000.
    total += 3ull * orv::ToInt<uint32_t>(width * resX + 0.5);
  }
  // A negative pass count is taken by its magnitude, and 0 leaves the total at one pass.
  if (passes != 0) total *= static_cast<uint64_t>(std::abs(passes));
  // A total too large for a DWORD stops at the maximum; wrapping round would make the percentage
  // jump.
  m_dwRowsTotal = orv::Saturate<DWORD>(total);
  SetFile(0);
  // A run of nothing would divide by zero in the progress display.
  if (m_dwRowsTotal == 0) {
    ORVERROR_WriteToLOGFile("InitProgress: no rows to engrave \n");
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
    return FALSE;
  }
  return ORVERROR_IsError() ? FALSE : TRUE;
}

// Mode 1 resets the marks and sends at once. Otherwise a message goes out when the head has
// advanced by step since the last mark, or when the percentage has risen by threshold. With 500 of
// 1000 rows done, a last mark of 49 and a threshold of 1, the 50 is sent.
void CEngTheFiles::ShowProgress(int mode, double step, int threshold) {
  LibraryState& lib = Lib();
  bool send = false;
  if (mode == 1) {
    lib.lastProgressPosMM = 0.0;
    lib.lastProgressPercent = 0;
    send = true;
  } else if (lib.lastProgressPosMM + step <= m_dbHeadPosMM) {
    lib.lastProgressPosMM = m_dbHeadPosMM;
    send = true;
  } else {
    const int percent =
        m_dwRowsTotal == 0 ? 0 : orv::ToInt<int>(static_cast<double>(m_dwRowsDone) / m_dwRowsTotal * 100.0);
    if (lib.lastProgressPercent + threshold <= percent) {
      lib.lastProgressPercent = percent;
      send = true;
    }
  }
  if (!send) return;
  SendInfo(GUIMSG_HEADPOSITION);
  SendInfo(GUIMSG_ROWSDONE);
}

// Separates two kinds of trouble. A device that is not ready, or a failing extra sensor, is
// reported and the run may go on, hence TRUE. A failed heat test or main sensor check ends it with
// FALSE and *done.
BOOL CEngTheFiles::CheckDeviceDuringRun(BOOL* done) {
  // The extra sensors are read on every twentieth row only, row 0 included.
  if (!ORVDEVIC_GetDeviceReady() || (m_dwRowCounter % 20 == 0 && !CheckExtraSensors())) {
    // The code must be read before the error is cleared. The clearing is needed because
    // CheckKeyboard would take a recorded error as a reason to abort.
    const DWORD code = ORVERROR_GetLastError();
    ORVERROR_ClearError();
    ORVDEVIC_WaitForTurnOffPossible();
    ReportDeviceError(code);
    return TRUE;
  }
  if (!ORVDEVIC_DcaHitzeTest() || !ORVDEVIC_CheckAllSensors()) {
    // Callers may pass a null pointer and rely on the return value alone.
    if (done) *done = TRUE;
    return FALSE;
  }
  return TRUE;
}

void CEngTheFiles::ReportDeviceError(DWORD code) {
  const SENGRAVEINIT* init = Lib().initBlock;
  if (init && init->pfnHdwCallback) {
    SendInfoValue(GUIMSG_ERROR, static_cast<double>(code));
    return;
  }
  // Nobody would hear of it: pause here, as the operator application would.
  ORVERROR_WriteToLOGFile("device error %u, no callback, run paused \n", code);
  UserAction(USERACTION_PAUSE);
}

// Reads the extra sensors whatever the row, unlike CheckDeviceDuringRun, and stops at the first
// check that fails. It reports nothing itself.
BOOL CEngTheFiles::CheckDeviceFull() {
  return ORVDEVIC_GetDeviceReady() && ORVDEVIC_DcaHitzeTest() && ORVDEVIC_CheckAllSensors() && CheckExtraSensors()
             ? TRUE
             : FALSE;
}

// No distance is greater than infinity, so with this value RefuseUnreachableResume lets every
// resume through.
double CEngTheFiles::ResumeReachMM() { return std::numeric_limits<double>::infinity(); }

// 0 stands for no resume. That covers the switch being off, a negative distance, text without a
// number, which strtod reads as 0, and infinity or NaN.
double CEngTheFiles::AskedRecoverDistanceMM() {
  if (winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", 0) == 0) return 0.0;
  const std::string text = winsys::GetProfileString("Settings", "RecoverFromPowerFailureDistance", "0.0");
  const double d = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(d)) {
    ORVERROR_WriteToLOGFile("RecoverFromPowerFailureDistance \"%s\" is not a distance, read as 0 \n", text.c_str());
    return 0.0;
  }
  return d < 0.0 ? 0.0 : d;
}

// InitProgress must have run before, because the message uses the total width it adds up. The
// profile is only read here, so a refused resume is still set for the next attempt.
BOOL CEngTheFiles::RefuseUnreachableResume() {
  const double distance = AskedRecoverDistanceMM();
  if (distance == 0.0) return TRUE;
  const double reach = ResumeReachMM();
  if (!(distance > reach)) return TRUE;
  char text[300];
  std::snprintf(text, sizeof text,
                "\nThe resume distance of %.3f mm lies beyond the end of the job: its head travels at most %.3f mm "
                "(the engrave widths of %.3f mm and the valves' spread). Nothing was moved; the resume stays set.",
                distance, reach, m_dbTotalWidthMM * PassCount());
  ORVERROR_WriteToLOGFile("resume distance %.3f mm beyond the job's reach of %.3f mm, refused \n", distance, reach);
  RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
  faultbook::ShowPendingErrorOnce(text);
  return FALSE;
}

namespace {
constexpr const char* kGoHomeFirst = "Nothing was moved: move the head home (Go Home, F2) first.";
}  // namespace

BOOL CEngTheFiles::RefuseHeadOffTravel() {
  char text[300];
  if (!ORVDEVIC_CheckAllSensors()) {
    std::snprintf(text, sizeof text, "\nThe head stands on a limit switch or sensor. %s", kGoHomeFirst);
    ORVERROR_WriteToLOGFile("the head stands on a limit switch or sensor, the run refused \n");
    // An error already recorded by the sensor check is kept; the general code is used only when
    // there is none, so that the message has a pending error to show.
    if (!ORVERROR_IsError()) RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
    faultbook::ShowPendingErrorOnce(text);
    return FALSE;
  }
  const CEngraveSetup* setup = EngineSetup();
  const double start = setup ? setup->dbStartPosX : 0.0;
  // A reference run first starts the move from home.
  const double from = HDWSETUP_GetSetupValue(SETUP_REFERENCE_FIRST) != 0.0 ? 0.0 : ORVDEVIC_GetPosition();
  const double travel = HDWSETUP_GetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM);
  // A travel of zero, below zero or NaN switches the check off. With the head at 200 mm, a start
  // of 900 mm and a travel of 1000 mm, 1100 is too far and the run is refused; with a reference
  // run first the same start counts from 0 and fits.
  if (!(travel > 0.0) || !(from + start > travel)) return TRUE;
  std::snprintf(text, sizeof text,
                "\nThe start position of %.3f mm lies beyond the head's travel: the head stands at %.3f mm of "
                "%.3f mm. %s",
                start, from, travel, kGoHomeFirst);
  ORVERROR_WriteToLOGFile("start %.3f mm from %.3f mm beyond the travel of %.3f mm, the run refused \n", start, from,
                          travel);
  RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
  faultbook::ShowPendingErrorOnce(text);
  return FALSE;
}

// Meant to be called after a move. The argument is a noun that completes the phrase "on its ..."
// in both the message and the log.
BOOL CEngTheFiles::HeadStillInTravel(const char* move) {
  if (ORVDEVIC_CheckAllSensors()) return TRUE;
  char text[300];
  std::snprintf(text, sizeof text,
                "\nThe head reached a limit switch or sensor on its %s. The run ended there, before the "
                "engraving: move the head home (Go Home, F2) first.",
                move);
  ORVERROR_WriteToLOGFile("the head reached a limit switch or sensor on its %s, the run ended \n", move);
  if (!ORVERROR_IsError()) RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
  faultbook::ShowPendingErrorOnce(text);
  return FALSE;
}

BOOL CEngTheFiles::CheckResumeReached() {
  // A distance still above 0 here means the resume point was never reached, so it must be back at
  // 0 by the time a successful resume gets to this check.
  if (m_dbRecoverDistanceMM == 0.0) return TRUE;
  char text[200];
  std::snprintf(text, sizeof text,
                "\nThe resume distance of %.3f mm lies beyond the end of the job: its head travel ends at %.3f mm. "
                "Nothing was engraved; the resume stays set.",
                m_dbRecoverDistanceMM, m_dbResumeFurthestMM);
  ORVERROR_WriteToLOGFile("resume distance %.3f mm not reached, the job ends at %.3f mm \n", m_dbRecoverDistanceMM,
                          m_dbResumeFurthestMM);
  // Switches the resume on again in the profile, so that the next run still finds it.
  winsys::WriteProfileInt("Settings", "RecoverFromPowerFailure", 1);
  RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
  faultbook::ShowPendingErrorOnce(text);
  // Cleared only after the message and log have used it. A second call then returns TRUE and does
  // not report the same failure twice.
  m_dbRecoverDistanceMM = 0.0;
  return FALSE;
}

BOOL CEngTheFiles::StopRun() {
  // The motor goes off first. Its result is returned, but a failure does not hold back the steps
  // below.
  BOOL result = ORVDEVIC_MotorOff();
  SetEngraveState(ENGRAVESTATE_STOPPED);
  ResetSpeeds();
  SetPauseMode(TRUE);
  return result;
}

// ---- Passes ------------------------------------------------------------------------
BOOL CEngTheFiles::KeepCalibSteps(BOOL save) {
  CEngraveSetup* setup = EngineSetup();
  // A single pass does not shift the calibration steps, so there is nothing to keep or restore.
  if (PassCount() == 1 || !setup) return TRUE;
  if (save)
    Lib().keptCalibSteps = setup->lCalibSteps;
  else
    setup->lCalibSteps = Lib().keptCalibSteps;
  return TRUE;
}

void CEngTheFiles::NextPass() {
  CEngraveSetup* setup = EngineSetup();
  if (PassCount() == 1 || !setup) return;
  // The offset builds up from pass to pass: starting at 10 with an offset of 2, the passes use 10,
  // 12 and 14.
  setup->lCalibSteps = orv::ToInt<int32_t>(setup->lCalibSteps + HDWSETUP_GetSetupValue(SETUP_PASS_OFFSET_MM));
}

// Puts back the value from before the first shift. KeepCalibSteps(TRUE) must have run earlier in
// the same run, or an older value returns.
void CEngTheFiles::EndPasses() { KeepCalibSteps(FALSE); }

// ---- Focus and moves -------------------------------------------------------------------
BOOL CEngTheFiles::SetFokus(double focusUM) {
  CEngraveSetup* setup = EngineSetup();
  if (!setup || !setup->IsValid()) {
    ORVERROR_WriteToLOGFile("CEngTheFiles::SetFokus() g_pCSetup pointer not defined \n");
    RecordError(ERR_FOCUS, kSrcRun, __LINE__);
    return FALSE;
  }
  // The calibration is set before the focus moves; if it is refused, the focus stays where it was.
  if (!ORVDEVIC_CPH_WEM_SetCalibParamNotForGUI(setup->dbUmfang, setup->dbCalibCircum, setup->lCalibSteps))
    return FALSE;
  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_SET_FOCUS, nullptr);
  BOOL result = ORVDEVIC_SetEngrFokus(focusUM, 0, 0, 0);
  ORVDEVIC_SetDisplayFokus(orv::ToInt<WORD>(focusUM));
  return result;
}

BOOL CEngTheFiles::MoveToEngStartXPosition() {
  const CEngraveSetup* setup = EngineSetup();
  const double start = setup ? setup->dbStartPosX : 0.0;
  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_MOVE_TO_START, nullptr);
  BOOL result = ORVDEVIC_GoDefinedDirection(1, start, 1);
  // Holds the distance asked for, even when the move failed, so the result has to be checked
  // separately.
  m_dbStartPosX = start;
  return result;
}

BOOL CEngTheFiles::HeadMove(double mm) {
  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_HEAD_MOVE, nullptr);
  return ORVDEVIC_GoDefinedDirection(0, mm, 1);
}

BOOL CEngTheFiles::FinishEngraving() {
  double d = HDWSETUP_GetSetupValue(SETUP_HEAD_RETRACT_MM);
  // Zero and NaN both count as a missing setting: the entry is shown to the operator and nothing
  // moves.
  if (d == 0.0 || std::isnan(d)) {
    char entry[256] = {};
    HDWSETUP_GetSetupEntry(SETUP_HEAD_RETRACT_MM, entry, 255);
    ORVERROR_ShowErrorEx(ERR_SETUP_VALUE_MISSING, entry);
    RecordError(ERR_SETUP_VALUE_MISSING, kSrcRun, __LINE__);
    return FALSE;
  }
  BOOL result = TRUE;
  if (d < 0.0) {
    // A negative setting is replaced by 100 mm in the setup itself, so later runs find the new
    // value.
    HDWSETUP_SetSetupValue(SETUP_HEAD_RETRACT_MM, 100.0);
    result = HeadMove(100.0);
  } else {
    // Exactly 0.5 and 0.33 are read as fractions of the distance engraved: with the head at 600 mm
    // they give 300 and 200 mm. Other values are millimetres, and a result below 1 becomes a move
    // of 0.
    if (d == 0.5)
      d = m_dbHeadPosMM * 0.5;
    else if (d == 0.33)
      d = m_dbHeadPosMM / 3;
    if (d < 1.0) {
      result = HeadMove(0.0);
    } else if (d < 500.0) {
      result = HeadMove(d);
    } else {
      // Long retracts are split: 800 mm goes as 500 and then 300. If the maximum screen length is
      // 800 mm or less, the head goes home instead of making the second move.
      result = HeadMove(500.0);
      HideInfo();
      winsys::Sleep(1000);
      if (HDWSETUP_GetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM) <= d) {
        HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_GO_HOME, nullptr);
        // The call stands before && result so that homing is tried even after a failed first move,
        // while that failure is still returned.
        result = ORVDEVIC_GoHome() && result;
      } else {
        result = HeadMove(d - 500.0) && result;
      }
    }
  }
  HideInfo();
  return result;
}
