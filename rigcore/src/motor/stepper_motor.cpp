/*
 * Drives the head with text commands and polls until it stops. GoHome and GoFront run to an end
 * sensor through GoToSide, GoDefinedDirection converts mm to steps, and both paths meet in
 * MoveBySteps, which checks the request, sets the direction and sends and awaits one chunk after
 * another. m_position is meaningful only while m_homed is true: GoHome establishes both, and a
 * counted move drops the flag and restores it on success. m_sensorState tells the callers which
 * sensor or switch ended a move, which is an error for most moves but the expected end in
 * GoToSide.
 */
#include "motor/stepper_motor.h"

#include <cmath>

#include "commands/command_table.h"
#include "device/cdevice.h"
#include "driver_log.h"
#include "iocards/iocards.h"
#include "orv/convert.h"
#include "orv/text.h"
#include "rigcore/rigcore_errors.h"
#include "rigsetup/rigsetup.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

namespace rigcore {
namespace {
constexpr const char* kSrc = "CMOTOR";
constexpr DWORD kMaxChunk = 999999;  // the largest six-digit count
constexpr int kStartPolls = 500;
// Quotients within rounding noise below a whole step count as that step.
constexpr double kStepTolerance = 1e-9;

double Sign(DWORD direction) { return direction == 1 ? 1.0 : -1.0; }
}  // namespace

// The emulation flag is copied once; a later change in the device reaches the motor only through
// SetEmulation.
CStepperMotor::CStepperMotor(CDevice* device) : m_device(device), m_emulation(device->IsEmulation()) {}

void CStepperMotor::SetEmulation(BOOL emulation) { m_emulation = emulation; }

// Any answer other than 1 counts as moving, so an unclear reading makes the waits run on to their
// limits instead of ending early.
BOOL CStepperMotor::IsHeadMoving() { return IODTarn_TestRapportStand() == 1 ? FALSE : TRUE; }

BOOL CStepperMotor::CheckSensoren() {
  if (m_emulation) return TRUE;
  return TestSensors(false);
}

BOOL CStepperMotor::TestSensors(bool rightOnly) {
  struct Test {
    bool isSwitch;
    int side;
    const char* text;
    WORD state;
  };
  // The order decides what is reported when several are active: left before right, and on each
  // side the switch before the sensor.
  static constexpr Test kTests[] = {
      {true, 0, "CStepperMotor::CheckSensoren(): Switch left occurred!\n", kLeftSwitch},
      {false, 0, "CStepperMotor::CheckSensoren(): Sensor left occurred!\n", kLeftSensor},
      {true, 1, "CStepperMotor::CheckSensoren(): Switch right occurred!\n", kRightSwitch},
      {false, 1, "CStepperMotor::CheckSensoren(): Sensor right occurred!\n", kRightSensor},
  };
  for (const auto& t : kTests) {
    if (rightOnly && t.side != 1) continue;
    BOOL active = t.isSwitch ? m_device->TestSchalter(t.side) : m_device->TestSensor(t.side);
    if (active) {
      RIG_LOG("%s", t.text);
      // Success does not clear this state; it stays until ResetSensorState or SetSensorState
      // changes it.
      m_sensorState = t.state;
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CStepperMotor::CheckSensorState() {
  switch (m_sensorState) {
    // Without a sensor or switch the result still turns FALSE when some other error is pending.
    case kNone: return ORVERROR_IsError() ? FALSE : TRUE;
    case kLeftSensor: RecordError(ERR_LEFT_SENSOR, kSrc, __LINE__); break;
    case kLeftSwitch: RecordError(ERR_LEFT_SWITCH, kSrc, __LINE__); break;
    // The right sensor and the right switch share one error code, unlike those on the left.
    default: RecordError(ERR_RIGHT_SENSOR, kSrc, __LINE__); break;
  }
  return FALSE;
}

WORD CStepperMotor::GetSensorState() { return m_sensorState; }
void CStepperMotor::SetSensorState(WORD state) { m_sensorState = state; }
void CStepperMotor::ResetSensorState() { m_sensorState = kNone; }

BOOL CStepperMotor::SetZeroPoint() {
  // Without a completed GoHome the position has no reference and must not reach the setup.
  if (!m_homed) return FALSE;
  return HDWSETUP_SetSetupValue(SETUP_START_POSITION_MM, m_position) ? TRUE : FALSE;
}

BOOL CStepperMotor::GetStepSize(const char* caller, StepSize* size) {
  size->ascent = m_device->GetSpindleAscent();
  size->factor = m_device->GetSMSpeedFaktor();
  // Zero, negative or missing ascents from the setup would turn a distance
  // into an endless or reversed move.
  if (std::isfinite(size->ascent) && size->ascent > 0.0 && std::isfinite(size->factor) && size->factor > 0.0)
    return TRUE;
  RIG_LOG("%s: no valid step size (ascent %g mm, speed factor %g); check the spindle ascents of the setup\n", caller,
          size->ascent, size->factor);
  RecordError(ERR_POSITION_NOT_REACHED, kSrc, __LINE__);
  return FALSE;
}

// The flag argument has no effect, and the distance covered is not reported.
BOOL CStepperMotor::SmMove(DWORD steps, DWORD direction, DWORD, BOOL releaseMode) {
  return MoveBySteps(steps, direction, releaseMode, nullptr);
}

BOOL CStepperMotor::SendMoveChunk(DWORD chunk, BOOL untilSensor, DWORD direction, BOOL releaseMode) {
  char command[16];
  // Without a count the command is the same for both sides; MoveBySteps has already set the
  // direction. A counted move picks the command by direction and carries six digits, hence
  // kMaxChunk.
  if (untilSensor)
    orv::CopyText(command, sizeof command, KommandoCode(KOM_HP));
  else if (!MakeArgKommando(command, sizeof command, direction == 1 ? KOM_FP : KOM_HP, 6, chunk))
    return FALSE;
  RIG_LOG("CStepperMotor::SmMove(): Sending command: %s\n", command);
  if (!m_device->SendOrRecord(command)) return FALSE;
  if (!m_emulation) {
    RIG_LOG("CStepperMotor::SmMove(): Wait until head starts moving\n");
    // Gives the head up to 500 polls to start. Without this, WaitForMoveReady could take a head
    // that has not started yet for one that has arrived. A move too short to be noticed simply
    // uses up the polls.
    for (int i = 0; i < kStartPolls && !IsHeadMoving(); ++i) {
      winsys::Sleep(1);
      if (!m_device->CheckKeyboard()) return FALSE;
    }
    RIG_LOG("CStepperMotor::SmMove(): Wait until head stops moving\n");
  }
  return WaitForMoveReady(direction, TRUE, releaseMode);
}

BOOL CStepperMotor::MoveBySteps(DWORD steps, DWORD direction, BOOL releaseMode, double* travelledMm) {
  // Set before the first check, so every failure reports no distance.
  if (travelledMm) *travelledMm = 0.0;
  m_stopFailed = false;
  if (direction > 1) {
    RIG_LOG("CStepperMotor::SmMove(): direction %u not valid\n", direction);
    RecordError(ERR_INTERNAL, kSrc, __LINE__);
    return FALSE;
  }
  const bool untilSensor = steps == kUntilSensor;
  // These values serve the moves that skip the setup, and for zero steps they make the travelled
  // distance 0.
  StepSize size{0.0, 1.0};
  DWORD chunks = 0;
  if (!untilSensor && steps > 0) {
    if (!GetStepSize("CStepperMotor::SmMove()", &size)) return FALSE;
    // No screen is longer than the head can travel: a larger count is a
    // wrong number, refused before anything moves.
    const double travel = static_cast<double>(steps) * size.ascent;
    if (travel > m_device->GetLongestTravelMM()) {
      RIG_LOG("CStepperMotor::SmMove(): %u steps (%.1f mm) exceed the longest travel of %.1f mm\n", steps, travel,
              m_device->GetLongestTravelMM());
      RecordError(ERR_VALUE_OUT_OF_RANGE, kSrc, __LINE__);
      return FALSE;
    }
    // Only whole steps of the set speed can be sent: 10 steps at a factor of 4 become 2, which
    // cover 8.
    double count = static_cast<double>(steps) / size.factor + kStepTolerance;
    // The negated comparison also refuses a NaN, and the limit keeps the count within a DWORD.
    if (!(count < static_cast<double>(kUntilSensor))) {
      RIG_LOG("CStepperMotor::SmMove(): %u steps do not fit the speed factor %g\n", steps, size.factor);
      RecordError(ERR_POSITION_NOT_REACHED, kSrc, __LINE__);
      return FALSE;
    }
    chunks = orv::ToInt<DWORD>(count);
  }

  // Dropped before anything can move, so each failure from here on leaves the position marked as
  // unknown.
  const bool wasHomed = m_homed;
  m_homed = false;
  if (!m_device->IsHeadMovePossible()) {
    RIG_LOG("in GoDefinedDirection with IsHeadMovePossible stopped \n");
    return FALSE;
  }
  ResetSensorState();

  bool ok = true;
  if (untilSensor) {
    // Only the side being approached is tested, so a head standing on the opposite sensor may
    // leave it. A head already at its goal takes the failure path below, which GoToSide recognises
    // as arrival.
    const int side = direction == 1 ? 1 : 0;
    if (m_device->TestSchalter(side)) {
      m_sensorState = side == 1 ? kRightSwitch : kLeftSwitch;
      ok = false;
    } else if (m_device->TestSensor(side)) {
      m_sensorState = side == 1 ? kRightSensor : kLeftSensor;
      ok = false;
    }
  } else if (!releaseMode && !CheckSensoren()) {
    // A release move skips this check, because it starts on the very sensor it has to leave.
    RIG_LOG("CStepperMotor::SmMove(): Sensor or switch occurred \n");
    ok = false;
  }

  if (ok) {
    RIG_LOG("CStepperMotor::SmMove(): Setting direction to %s\n", direction == 1 ? "ORV_RECHTS" : "ORV_LINKS");
    m_device->SetSMDirection(direction);
    DWORD remaining = chunks;
    // The body runs at least once, so zero steps still send a command, which the release move in
    // GoToSide depends on. 2500000 steps go out as 999999, 999999 and 500002.
    do {
      DWORD chunk = remaining < kMaxChunk ? remaining : kMaxChunk;
      remaining -= chunk;
      ok = SendMoveChunk(chunk, untilSensor, direction, releaseMode) != FALSE;
    } while (ok && remaining > 0 && !untilSensor);
  }

  if (!ok) {
    RIG_LOG("CStepperMotor::SmMove(): Stop head because of an error\n");
    // A head that did not stop keeps that failure as the error to show; the
    // sensor it may stand on is the lesser news.
    m_stopFailed = MotorStop() == FALSE;
    if (!m_stopFailed) CheckSensorState();
    return FALSE;
  }
  if (untilSensor) {
    // The head stands somewhere short of the sensors: its position is not
    // known, so neither the position nor the homed flag may claim it is.
    RIG_LOG("CStepperMotor::SmMove(): Head stands off the sensors, position not known\n");
  } else {
    // The distance the head covered: at high speed the steps lost to whole
    // high-speed steps are not travelled.
    double travelled = static_cast<double>(chunks) * size.factor * size.ascent;
    m_position += Sign(direction) * travelled;
    if (travelledMm) *travelledMm = travelled;
    m_homed = wasHomed;
  }
  // High speed lasts for one successful move; a caller that wants it again must set it again.
  m_device->SetSMSpeedHigh(FALSE);
  RIG_LOG("CStepperMotor::SmMove(): Finished\n");
  return TRUE;
}

BOOL CStepperMotor::WaitForMoveReady(DWORD, BOOL watchAbort, BOOL releaseMode) {
  const uint64_t start = winsys::NowMs();
  for (;;) {
    // A release move succeeds as soon as all sensors and switches are free, even while the head
    // still moves. For any other move an active one is a failure.
    if (releaseMode) {
      if (CheckSensoren()) {
        RIG_LOG("CStepperMotor::WaitForMoveReady(): Sensor or switch reached.\n");
        return TRUE;
      }
    } else if (!CheckSensoren()) {
      RIG_LOG("CStepperMotor::WaitForMoveReady(): Sensor or switch reached. Errornous\n");
      return FALSE;
    }
    if (!IsHeadMoving()) {
      RIG_LOG("CStepperMotor::WaitForMoveReady(): Head reached position\n");
      // Tested once more because the head may have run onto a sensor between the check above and
      // its stop. In release mode a head that stops while still on a sensor has failed.
      return CheckSensoren();
    }
    if (watchAbort) {
      if (!m_device->CheckKeyboard()) {
        RIG_LOG("CStepperMotor::WaitForMoveReady(): Interrupted\n");
        return FALSE;
      }
    } else {
      HELPER_CheckForMessage();  // the window stays alive; only a watched wait ends on a stop
    }
    // Placed after the sensor, stop and keyboard checks, so emulation passes through each of them
    // once and never sleeps.
    if (m_emulation) return TRUE;
    if (winsys::NowMs() - start >= kMoveWaitLimitMs) {
      RIG_LOG("CStepperMotor::WaitForMoveReady(): Head does not stop, given up\n");
      RecordErrorIfNone(ERR_POSITION_NOT_REACHED, kSrc, __LINE__);
      return FALSE;
    }
    winsys::Sleep(1);
  }
}

BOOL CStepperMotor::SensorOnSide(DWORD side) const {
  // The switch counts as well as the sensor, since either one shows that the head reached that
  // end.
  if (side == 1) return m_sensorState == kRightSensor || m_sensorState == kRightSwitch;
  return m_sensorState == kLeftSensor || m_sensorState == kLeftSwitch;
}

BOOL CStepperMotor::GoToSide(DWORD side, const char* speedText, const char* moveText, const char* offText) {
  m_homed = false;
  RIG_LOG("%s", speedText);
  m_device->SetSMSpeedHigh(TRUE);
  RIG_LOG("%s", moveText);
  // Normally this ends at the sensor of that side, with its error recorded.
  // Ending anywhere else (a stop, a lost command), or with a head that did
  // not stop there, is a failed run, whose error must not be cleared as if
  // the sensor had been reached.
  if (!MoveBySteps(kUntilSensor, side, FALSE, nullptr) && (m_stopFailed || !SensorOnSide(side))) {
    RecordErrorIfNone(ERR_POSITION_NOT_REACHED, kSrc, __LINE__);
    return FALSE;
  }
  // Reaching the sensor recorded an error, which is the expected outcome here and must not stay
  // pending during the release move.
  ORVERROR_ClearError();
  RIG_LOG("%s", offText);
  m_device->SetSMSpeedHigh(TRUE);
  // Moves away from the sensor in the opposite direction, with release mode deciding when the head
  // is free.
  if (MoveBySteps(0, side == 1 ? 0 : 1, TRUE, nullptr)) return TRUE;
  if (!m_stopFailed) CheckSensorState();
  // Makes sure a failed run leaves an error even when no sensor explains it.
  RecordErrorIfNone(ERR_POSITION_NOT_REACHED, kSrc, __LINE__);
  return FALSE;
}

BOOL CStepperMotor::GoHome() {
  if (!GoToSide(0, "CStepperMotor::GoHome(): Setting speed high\n", "CStepperMotor::GoHome(): Move to left side\n",
                "CStepperMotor::GoHome(): Move down from sensor\n"))
    return FALSE;
  // The place just off the left sensor becomes position 0, and only here does the head become
  // homed.
  m_homed = true;
  m_position = 0.0;
  return TRUE;
}

// Leaves the head unhomed, so its position has no reference until the next GoHome.
BOOL CStepperMotor::GoFront() {
  return GoToSide(1, "CStepperMotor::GoFront(): Setting speed high\n", "CStepperMotor::GoFront(): Move to right side\n",
                  "CStepperMotor::GoFront(): Move down from sensor\n");
}

BOOL CStepperMotor::GoDefinedDirection(DWORD direction, double mm, DWORD) {
  // The negated comparison refuses NaN along with negative distances; direction alone chooses the
  // side.
  if (!(mm >= 0.0) || !m_device->IsHeadMovePossible()) {
    RIG_LOG("in GoDefinedDirection with IsHeadMovePossible stopped \n");
    return FALSE;
  }
  if (direction > 1) {
    RIG_LOG("CStepperMotor::GoDefinedDirection(): direction %u not valid\n", direction);
    RecordError(ERR_INTERNAL, kSrc, __LINE__);
    return FALSE;
  }
  StepSize size{};
  if (!GetStepSize("CStepperMotor::GoDefinedDirection()", &size)) return FALSE;
  const double sign = Sign(direction);
  // Carries over what earlier moves could not cover. With steps of 0.01 mm and a factor of 1,
  // moving 0.025 mm right makes 2 steps and leaves 0.005; the same move again totals 0.03 and
  // makes 3. A move left would instead subtract the 0.005.
  const double total = mm + sign * m_residual;
  // A move back that is smaller than the remainder makes no steps; it only shrinks the remainder.
  const double count = total > 0.0 ? total / size.ascent + kStepTolerance : 0.0;
  const double limit = static_cast<double>(kUntilSensor);
  // Both counts are tested, because a factor below 1 makes the second larger than the first.
  if (!(count < limit) || !(count / size.factor < limit)) {
    RIG_LOG("CStepperMotor::GoDefinedDirection(): %g mm is beyond any head travel\n", mm);
    RecordError(ERR_POSITION_NOT_REACHED, kSrc, __LINE__);
    return FALSE;
  }
  const DWORD steps = orv::ToInt<DWORD>(count);
  m_residual = sign * (total - static_cast<double>(steps) * size.ascent);
  RIG_LOG("CStepperMotor::GoDefinedDirection(): Move\n");
  double travelled = 0.0;
  if (MoveBySteps(steps, direction, FALSE, &travelled)) {
    // Replaces the remainder computed from the requested steps with one from the real distance,
    // which is shorter when the speed factor swallowed some steps.
    m_residual = sign * (total - travelled);
    return TRUE;
  }
  CheckSensorState();
  m_homed = false;
  return FALSE;
}

BOOL CStepperMotor::MotorStop() {
  // Stopping a moving head leaves it at an unknown place, so the position loses its reference.
  if (IsHeadMoving()) m_homed = false;
  RIG_LOG("CStepperMotor::MotorStop():Sending stop command\n");
  if (!m_device->SendOrRecord(KommandoCode(KOM_HS))) return FALSE;
  const uint64_t start = winsys::NowMs();
  while (IsHeadMoving()) {
    winsys::Sleep(1);
    // A pending error (a stop among them) already ends the operation that asked for the stop.
    if (!m_device->CheckKeyboard()) {
      RIG_LOG("CStepperMotor::MotorStop(): Error pending, not waiting for the head\n");
      return FALSE;
    }
    // Bounds the wait to five seconds and keeps an error that is already pending.
    if (winsys::NowMs() - start >= kStopWaitLimitMs) {
      RIG_LOG("CStepperMotor::MotorStop(): Head does not stop\n");
      RecordErrorIfNone(ERR_POSITION_NOT_REACHED, kSrc, __LINE__);
      return FALSE;
    }
  }
  RIG_LOG("CStepperMotor::MotorStop():Stop completed\n");
  return TRUE;
}

}  // namespace rigcore
