// The lens drive of the multibeam device: lens moves, repeat and engraving
// position, the focus calibration and the engraving focus.

#include <cmath>
#include <cstdint>

#include "commands/command_table.h"
#include "device/chw_multibeam.h"
#include "device/step_answer.h"
#include "driver_log.h"
#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "orv/hdwinfo.h"
#include "orv/text.h"
#include "rigcore/rigcore_errors.h"
#include "rigstatus/rigstatus.h"
#include "winsys/winsys.h"

namespace rigcore {
namespace {
constexpr const char* kSrc = "cmultibeam";
constexpr DWORD INFO_TO_REPEAT_POSITION = 3017;
constexpr DWORD INFO_TO_ENGRAVING_POSITION = 3018;
constexpr DWORD INFO_HEAD_POSITION_INVALID = 4514;
constexpr double kPi = 3.14159265359;
// The step field of a lens command has six digits.
constexpr double kMaxLensSteps = 999999.0;

int32_t Shifted(int32_t position, int64_t delta) { return orv::Saturate<int32_t>(position + delta); }
DWORD Distance(int64_t steps) { return orv::Saturate<DWORD>(steps); }
}  // namespace

// The tests run in the order calibration, limit switches, screen, lens position; the first that
// fails records its own error. LensPositionKnown stands last, so its five-second notice appears
// only when the others have passed.
BOOL CHwMultibeam::FrontMoveAllowed() {
  if (m_calibSteps == 0) {
    RIG_LOG("Focus not calibrated!\n");
    RecordError(ERR_FOCUS_NOT_CALIBRATED, kSrc, __LINE__);
    return FALSE;
  }
  if (!IsEngrPosMovePossible()) {
    RIG_LOG("CHwMultibeam::LenseMove not possible to move head to engr pos \n");
    RIG_LOG("move head left/right to leave the x-position control switches \n");
    RecordError(ERR_HEAD_ON_LIMIT_SWITCH, kSrc, __LINE__);
    return FALSE;
  }
  if (!IsScreenMounted()) {
    RIG_LOG("no screen mounted \n");
    RecordError(ERR_NO_SCREEN_MOUNTED, kSrc, __LINE__);
    return FALSE;
  }
  return LensPositionKnown();
}

// Reports the state but does not repair it: the flag is set again by a full back run in LenseMove
// or by MoveHeadBack. The caller is held for five seconds while the notice shows.
BOOL CHwMultibeam::LensPositionKnown() {
  if (m_lensPositionValid) return TRUE;
  DWORD window = HdwInfoOpen();
  HDWGUI_ShowHDWInfo(window, INFO_HEAD_POSITION_INVALID, nullptr);
  winsys::Sleep(5000);
  HDWGUI_HideHDWInfo(window);
  HdwInfoFinish();
  RecordError(ERR_FOCUS, kSrc, __LINE__);
  return FALSE;
}

// Sends one step command, waits until the lens stands, then asks how many steps were left undone.
// With check FALSE both the front-move tests and the test of the remaining steps are skipped.
BOOL CHwMultibeam::LenseMove(DWORD steps, BOOL front, BOOL check) {
  RIG_LOG("LenseMove start \n");
  const bool toFront = front != 0;
  // A back move of exactly m_backDistance is taken as the run to the back sensor, whoever asks for
  // it. Steps left over are expected then, and the run sets position 0 instead of counting.
  const bool fullBack = !toFront && steps == static_cast<DWORD>(m_backDistance);
  if (toFront) {
    RIG_LOG("go front \n");
    // A refused move sends nothing and leaves the known position alone.
    if (check && !FrontMoveAllowed()) {
      RIG_LOG("LenseMove finished \n");
      return FALSE;
    }
  } else {
    RIG_LOG("go back \n");
  }
  char command[16];
  orv::CopyText(command, sizeof command, KommandoCode(toFront ? KOM_RD : KOM_RO));
  if (!AppendStepCount(command, sizeof command, steps)) {
    RIG_LOG("LenseMove %u steps do not fit the command \n", steps);
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrc, __LINE__);
    RIG_LOG("LenseMove finished \n");
    return FALSE;
  }
  // The target is booked before the command goes out: 300 steps back from 1200 gives 900 at once.
  // If a later step fails, m_lensPositionValid is cleared below, so the booked value is not relied
  // on.
  if (toFront)
    m_lensPosition = Shifted(m_lensPosition, steps);
  else if (!fullBack)
    m_lensPosition = Shifted(m_lensPosition, -static_cast<int64_t>(steps));

  char answer[kAnswerSize] = "000000";
  BOOL result = SendKommando(command);
  // The wait has to come before KOM_GE: while the lens still moves, the number of undone steps is
  // not final.
  if (result) result = WaitForRapportStand();
  if (result) result = SendKommandoWithAnswer(KommandoCode(KOM_GE), answer, sizeof answer);
  if (result && !fullBack) {
    RIG_LOG("LenseMove wanted %u wrong %s \n", steps, answer);
    int32_t notDone = 0;
    // An answer that is no step count does not say the lens arrived.
    if (check && (!ReadStepAnswer(answer, &notDone) || notDone != 0)) {
      RecordError(ERR_POSITION_NOT_REACHED, kSrc, __LINE__);
      result = FALSE;
    }
  }
  // The nested call goes front, so fullBack is false in it and the recursion ends after one level.
  // Position 0 is set only if that move succeeds too.
  if (result && fullBack) {
    // Off the back sensor again: that point is lens position 0.
    result = LenseMove(0, TRUE, FALSE);
    if (result) {
      m_lensPositionValid = TRUE;
      m_lensPosition = 0;
    }
  }
  if (!result) {
    RIG_LOG("Set head position invalid \n");
    // From here on SetRapportPos(FALSE) refuses to move, and SetDefokusPosition starts with a full
    // back run to regain position 0.
    m_lensPositionValid = FALSE;
    // A lost command or answer says nothing by itself; the lens is where nobody knows.
    RecordErrorIfNone(ERR_POSITION_NOT_REACHED, kSrc, __LINE__);
  }
  RIG_LOG("LenseMove finished \n");
  return result;
}

// The repeat position is the full back run, which needs neither calibration nor a known position
// and is the way back to one. The engraving position is reached relative to m_lensPosition, so it
// needs both.
BOOL CHwMultibeam::SetRapportPos(BOOL repeatPosition) {
  DWORD message = INFO_TO_REPEAT_POSITION;
  DWORD steps = Distance(m_backDistance);
  BOOL front = FALSE;
  if (!repeatPosition) {
    if (m_calibSteps == 0) {
      RIG_LOG("focus not calibrated \n");
      RIG_LOG("SetRapportPos finished \n");
      RecordError(ERR_FOCUS_NOT_CALIBRATED, kSrc, __LINE__);
      return FALSE;
    }
    // Only a known position can be the front position already.
    if (m_lensPositionValid && m_lensPosition == m_frontPosition) {
      RIG_LOG("CHwMultibeam::SetRapportPos()  head is already in front position \n");
      return TRUE;
    }
    // Steps counted from an unknown position lead anywhere, backwards too.
    if (!LensPositionKnown()) {
      RIG_LOG("SetRapportPos finished \n");
      return FALSE;
    }
    message = INFO_TO_ENGRAVING_POSITION;
    // With m_frontPosition 1500, a lens at 1200 goes 300 steps front and a lens at 2000 goes 500
    // steps back.
    front = m_frontPosition >= m_lensPosition ? TRUE : FALSE;
    steps = front ? Distance(static_cast<int64_t>(m_frontPosition) - m_lensPosition)
                  : Distance(static_cast<int64_t>(m_lensPosition) - m_frontPosition);
  }
  DWORD window = GetHdwInfoHandle();
  HDWGUI_ShowHDWInfo(window, message, nullptr);
  BOOL ok = LenseMove(steps, front, TRUE);
  HDWGUI_HideHDWInfo(window);
  return ok;
}

BOOL CHwMultibeam::SetDefokusPosition() {
  RIG_LOG("CHwMultibeam::SetDefokusPosition %d steps\n", 0);
  if (!m_lensPositionValid) {
    if (!SetRapportPos(TRUE)) {
      RIG_LOG("Fail I in SetDefokusPos\n");
      // The move's own error (a stop, a lens that did not arrive) stays the one shown.
      RecordErrorIfNone(ERR_FOCUS, kSrc, __LINE__);
      return FALSE;
    }
    RIG_LOG("in SetDefokusPos.() HeadPos. invalid -> new initialized\n");
  }
  // Both values are read after the full back run above, which sets m_lensPosition to 0; an earlier
  // copy would give a wrong distance.
  const int64_t target = m_frontPosition;
  const int64_t current = m_lensPosition;
  if (target == current) return TRUE;
  BOOL ok;
  if (target > current) {
    ok = LenseMove(Distance(target - current), TRUE, TRUE);
  } else {
    // A back move overshoots by m_backlashSteps and returns, so the target is approached in the
    // front direction either way. From 2000 to 1500 with 50 backlash steps: 550 back to 1450, then
    // 50 front to 1500.
    ok = LenseMove(Distance(current - target + m_backlashSteps), FALSE, TRUE);
    if (ok) ok = LenseMove(Distance(m_backlashSteps), TRUE, TRUE);
  }
  if (ok) return TRUE;
  RIG_LOG("Error in SetDefokusPosition()\n");
  m_lensPositionValid = FALSE;
  RecordErrorIfNone(ERR_FOCUS, kSrc, __LINE__);
  return FALSE;
}

BOOL CHwMultibeam::SetCalibParam(double circumferenceMM, double calibCircumferenceMM, int32_t calibSteps) {
  RIG_LOG("CHwMultibeam::SetCalibParam()\n");
  RIG_LOG("Circum=%.3lf CalibCircum=%.3lf CalibSteps=%d \n", circumferenceMM, calibCircumferenceMM, calibSteps);
  m_circumferenceMM = circumferenceMM;
  m_calibCircumferenceMM = calibCircumferenceMM;
  m_calibSteps = calibSteps;
  auto usable = [](double mm) { return std::isfinite(mm) && mm > 0.0; };
  if (!usable(circumferenceMM) || !usable(calibCircumferenceMM)) {
    RecordError(ERR_FOCUS_NOT_CALIBRATED, kSrc, __LINE__);
    return FALSE;
  }
  double ascent = GetSpindleAscentOnHead();
  // The negated test refuses NaN along with zero and negative values; the ascent is a divisor
  // below.
  if (!(ascent > 0.0)) {
    RIG_LOG("CHwMultibeam::SetCalibParam ascent on head %g is no step size \n", ascent);
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrc, __LINE__);
    return FALSE;
  }
  // Half the circumference difference over pi is the difference in radius, and the ascent in mm
  // per step turns it into steps. A circumference 62.83 mm below the calibrated one gives about 10
  // mm, which is about 800 steps at an ascent of 0.0125; with calibSteps 1000 the position is
  // about 1800. A larger circumference lowers it, down to 0 at the least.
  double front = (calibCircumferenceMM - circumferenceMM) * 0.5 / kPi / ascent + calibSteps;
  m_frontPosition = front < 0.0 ? 0 : orv::ToInt<int32_t>(front);
  return TRUE;
}

BOOL CHwMultibeam::AskSteps(WORD row, const char* what, int32_t* steps) {
  char answer[kAnswerSize] = "000000";
  if (!SendKommandoWithAnswer(KommandoCode(row), answer, sizeof answer)) {
    RIG_LOG("CHwMultibeam no answer to '%s' \n", KommandoCode(row));
    return FALSE;
  }
  RIG_LOG("%s %s \n", what, answer);
  if (!ReadStepAnswer(answer, steps)) {
    RIG_LOG("CHwMultibeam answer '%s' to '%s' is no step count \n", answer, KommandoCode(row));
    return FALSE;
  }
  return TRUE;
}

// Measures how many steps lie between the place where the lens stands now and the back sensor. It
// commands the whole m_backDistance, then subtracts the steps not done and the steps needed to
// come off the sensor again.
BOOL CHwMultibeam::MoveHeadBack(int32_t* steps) {
  RIG_LOG("CHwMultibeam MoveHeadBack \n");
  *steps = 0;
  char command[16];
  orv::CopyText(command, sizeof command, KommandoCode(KOM_RO));
  // A run whose move failed or was stopped has measured nothing.
  BOOL ok = AppendStepCount(command, sizeof command, Distance(m_backDistance)) && SendKommando(command) &&
            WaitForRapportStand();
  int32_t notDone = 0;
  int32_t offSensor = 0;
  if (ok) ok = AskSteps(KOM_GE, "not done steps up to the sensor", &notDone);
  if (ok) {
    orv::CopyText(command, sizeof command, KommandoCode(KOM_RD));
    RIG_LOG("move down from the sensor \n");
    ok = AppendStepCount(command, sizeof command, 0) && SendKommando(command) && WaitForRapportStand() &&
         AskSteps(KOM_GR, "steps down from the sensor", &offSensor);
  }
  m_lensPosition = 0;
  int64_t calibration = 0;
  if (ok) {
    // With m_backDistance 20000, 15000 steps not done and 40 steps off the sensor, the calibration
    // is 4960.
    calibration = static_cast<int64_t>(m_backDistance) - offSensor - notDone;
    RIG_LOG("calibration steps %d \n", orv::Saturate<int32_t>(calibration));
    if (calibration < 0) {
      RIG_LOG("calibration steps after correction %d \n", 0);
      calibration = 0;
    }
  }
  // No steps between start and sensor is no calibration either: 0 means
  // uncalibrated. An emulated lens measures nothing; its run reports a fixed value.
  if (ok && (calibration > 0 || IsEmulation())) {
    m_lensPositionValid = TRUE;
    *steps = orv::Saturate<int32_t>(calibration);
    return TRUE;
  }
  m_lensPositionValid = FALSE;
  RIG_LOG("CHwMultibeam MoveHeadBack calibration failed \n");
  RecordErrorIfNone(ERR_FOCUS_NOT_CALIBRATED, kSrc, __LINE__);
  return FALSE;
}

// The pointer may be null. The result goes into m_calibSteps, but m_frontPosition is worked out in
// SetCalibParam, which takes the count as its calibSteps.
BOOL CHwMultibeam::CPH_WEM_CalibrateHead(int32_t* steps) {
  int32_t result = 0;
  BOOL ok = MoveHeadBack(&result);
  if (ok && IsEmulation()) result = 7777;
  // A failed run leaves the focus uncalibrated rather than calibrated to a guess.
  m_calibSteps = result;
  if (steps) *steps = result;
  return ok;
}

BOOL CHwMultibeam::CPH_WEM_MoveHeadMM(double mm, DWORD direction) {
  double ascent = GetSpindleAscentOnHead();
  // The sign of mm is dropped, because direction alone decides: 1 is front, 0 is back. An unusable
  // ascent becomes NAN, so the isfinite test below refuses it too. 2.5 mm at an ascent of 0.0125
  // makes 200 steps.
  double distance = ascent > 0.0 ? std::fabs(mm) / ascent : NAN;
  if (direction > 1 || !std::isfinite(distance) || distance > kMaxLensSteps) {
    RIG_LOG("CHwMultibeam::CPH_WEM_MoveHeadMM %g mm direction %u not possible \n", mm, direction);
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrc, __LINE__);
    return FALSE;
  }
  const BOOL front = direction == 1 ? TRUE : FALSE;
  // A front move by hand is allowed uncalibrated, and drops any calibration.
  if (front && m_calibSteps == 0) m_calibSteps = 1;
  BOOL ok = LenseMove(orv::ToInt<DWORD>(distance), front, TRUE);
  // Cleared whatever the move returned, so the engraving position and the focus are refused until
  // m_calibSteps is set again.
  if (front) m_calibSteps = 0;
  return ok;
}

BOOL CHwMultibeam::SetEngrFokus(double, DWORD, DWORD, DWORD) {
  // The flexo focus is the calibrated lens position; the value is not used.
  RIG_LOG("CHwMultibeam::SetFokus %2.1f um\n", 0.0);
  // SetDefokusPosition does not test the calibration on a back move, so this check has to come
  // first.
  if (m_calibSteps == 0) {
    RecordError(ERR_FOCUS_NOT_CALIBRATED, kSrc, __LINE__);
    return FALSE;
  }
  return SetDefokusPosition();
}

}  // namespace rigcore
