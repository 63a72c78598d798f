/*
 * Moves the head and reports its position, sensors and spindle data. Motion runs through
 * g_pStepperMotor, while direction, step speed and spindle ascent are asked of g_pDevice. The TOOL
 * exports at the end only rearrange or drop arguments and call the exports above them.
 */
#include "api/export_guard.h"
#include "rigcore/rigcore.h"
#include "winsys/winsys.h"

using namespace rigcore;

BOOL RIGCORE_SmMove(DWORD steps, DWORD direction, DWORD flag) {
  // Tested before the motor is looked up, so a move of no steps succeeds even without a motor.
  if (steps == 0) return TRUE;
  CStepperMotor* m = NeedMotor("RIGCORE_SmMove");
  return m ? m->SmMove(steps, direction, flag, FALSE) : FALSE;
}

BOOL RIGCORE_SmMoveUntilReady(DWORD steps, DWORD direction, DWORD flag) {
  if (steps == 0) return TRUE;
  CStepperMotor* m = NeedMotor("RIGCORE_SmMoveUntilReady");
  if (!m) return FALSE;
  BOOL ok = m->SmMove(steps, direction, flag, FALSE);
  // A move that did not start is not waited for, and SmMove's own result goes back to the caller.
  if (ok != TRUE) return ok;
  m->WaitForMoveReady(direction, flag, FALSE);
  // The answer is the sensor state after the move, not the result of the wait.
  return m->CheckSensorState();
}

BOOL RIGCORE_WaitForMoveReady(DWORD direction, BOOL watchAbort) {
  CStepperMotor* m = NeedMotor("RIGCORE_WaitForMoveReady");
  if (!m) return FALSE;
  m->WaitForMoveReady(direction, watchAbort, FALSE);
  return m->CheckSensorState();
}

namespace {
// Pause after each single step: the search makes at most 25 steps a second, so about 15000 before
// kSensorSearchLimitMs ends it.
constexpr uint32_t kSensorStepMs = 40;
// Single steps are for the last millimetres before a sensor; searching longer
// than this means the sensor does not answer.
constexpr uint64_t kSensorSearchLimitMs = 600000;
}  // namespace

BOOL RIGCORE_GoToSensor(DWORD, DWORD, DWORD* steps) {
  if (steps) *steps = 0;
  CStepperMotor* m = NeedMotor("RIGCORE_GoToSensor");
  if (!m) return FALSE;
  // Used without a check because a motor exists only together with its device:
  // RIGCORE_InitMaschinenType makes the device first, and DeleteObjects deletes the motor first.
  g_pDevice->SetSMDirection(0);
  // Emulated sensors never come on; the head counts as having arrived.
  if (m->IsEmulation()) return TRUE;
  DWORD count = 0;
  const uint64_t start = winsys::NowMs();
  BOOL result = TRUE;
  // CheckSensoren answers TRUE while no sensor is reached, so a head already at a sensor makes no
  // step and reports 0.
  while (m->CheckSensoren()) {
    if (!g_pDevice->CheckKeyboard()) {
      RIG_LOG("RIGCORE_GoToSensor(): aborted after %u steps\n", count);
      result = FALSE;
      break;
    }
    if (winsys::NowMs() - start >= kSensorSearchLimitMs) {
      RIG_LOG("RIGCORE_GoToSensor(): no sensor after %u steps\n", count);
      RecordErrorIfNone(ERR_POSITION_NOT_REACHED, "rigcore", __LINE__);
      result = FALSE;
      break;
    }
    g_pDevice->OneSmStep();
    ++count;
    winsys::Sleep(kSensorStepMs);
  }
  // The count is handed over after an abort or timeout too, so the caller knows how far the head
  // was stepped.
  if (steps) *steps = count;
  return result;
}

BOOL RIGCORE_GoHome() {
  CStepperMotor* m = NeedMotor("RIGCORE_GoHome");
  return m ? m->GoHome() : FALSE;
}

BOOL RIGCORE_GoHomeNoWait() { return RIGCORE_GoHome(); }

BOOL RIGCORE_GoFront() {
  CStepperMotor* m = NeedMotor("RIGCORE_GoFront");
  return m ? m->GoFront() : FALSE;
}

BOOL RIGCORE_GoDefinedDirection(WORD direction, double mm, DWORD flag) {
  CStepperMotor* m = NeedMotor("RIGCORE_GoDefinedDirection");
  return m ? m->GoDefinedDirection(direction, mm, flag) : FALSE;
}

BOOL RIGCORE_MotorStop() {
  // Comes before NeedMotor, so without a device, or without its Vesk part, a stop counts as done
  // and no error is recorded.
  if (!VeskPart()) return TRUE;
  CStepperMotor* m = NeedMotor("RIGCORE_MotorStop");
  return m ? m->MotorStop() : FALSE;
}

BOOL RIGCORE_IsHeadMoving() {
  CStepperMotor* m = NeedMotor("RIGCORE_IsHeadMoving");
  return m ? m->IsHeadMoving() : FALSE;
}

BOOL RIGCORE_CheckAllSensors() {
  CStepperMotor* m = NeedMotor("RIGCORE_CheckAllSensors");
  if (!m) return FALSE;
  // In emulation the run's check asks the simulated cards for the end its
  // advances run into: the head stops at the right switch, and a run must not
  // go on writing blocks with the head standing there.
  if (m->IsEmulation() ? m->TestSensors(true) : m->CheckSensoren()) return TRUE;
  // Called for its effects only; the export answers FALSE whatever it returns.
  m->CheckSensorState();
  return FALSE;
}

// Quiet query: 0.0 also stands for "no motor".
double RIGCORE_GetPosition() { return g_pStepperMotor ? g_pStepperMotor->GetPosition() : 0.0; }

BOOL RIGCORE_SetZeroPoint() {
  CStepperMotor* m = NeedMotor("RIGCORE_SetZeroPoint");
  return m ? m->SetZeroPoint() : FALSE;
}

BOOL RIGCORE_SetZeroPointPossible() { return g_pStepperMotor ? g_pStepperMotor->IsHomed() : FALSE; }

BOOL RIGCORE_SetSMDirection(DWORD direction) {
  CDevice* d = NeedDevice("RIGCORE_SetSMDirection");
  return d ? d->SetSMDirection(direction) : FALSE;
}

BOOL RIGCORE_SetSMSpeedHigh(BOOL high) {
  CDevice* d = NeedDevice("RIGCORE_SetSMSpeedHigh");
  if (!d) return FALSE;
  d->SetSMSpeedHigh(high);
  // SetSMSpeedHigh returns nothing, so TRUE only means that there was a device to tell.
  return TRUE;
}

double RIGCORE_GetSMSpeedFaktor() {
  CDevice* d = NeedDevice("RIGCORE_GetSMSpeedFaktor");
  // 1.0 leaves a step count or time multiplied by the factor unchanged.
  return d ? d->GetSMSpeedFaktor() : 1.0;
}

double RIGCORE_GetSpindleAscent() {
  CDevice* d = NeedDevice("RIGCORE_GetSpindleAscent");
  return d ? d->GetSpindleAscent() : 0.0;
}

double RIGCORE_GetSpindleAscentOnHead() {
  CDevice* d = NeedDevice("RIGCORE_GetSpindleAscentOnHead");
  return d ? d->GetSpindleAscentOnHead() : 0.0;
}

BOOL RIGCORE_TOOLXAxisMoveToPositionSteps(DWORD direction, DWORD steps, DWORD) {
  // The order of the arguments changes here: direction comes first in the TOOL call, steps first
  // in the export.
  return RIGCORE_SmMoveUntilReady(steps, direction, TRUE);
}

BOOL RIGCORE_TOOLXAxisMoveToPositionMM(DWORD direction, double mm, DWORD) {
  return RIGCORE_GoDefinedDirection(direction != 0 ? 1 : 0, mm, TRUE);
}

BOOL RIGCORE_TOOLXAxisMoveToReference(BOOL front, DWORD) { return front ? RIGCORE_GoFront() : RIGCORE_GoHome(); }

BOOL RIGCORE_TOOLXAxisStop() { return RIGCORE_MotorStop(); }
