#include "motor/stepper_motor.h"

#include <cstdio>
#include <string>

#include "commands/command_table.h"
#include "device/cdevice.h"
#include "driver_log.h"
#include "rigcore/rigcore_errors.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"
#include "iocards/iocards.h"

namespace rigcore {
namespace {
constexpr const char* kSrc = "CMOTOR";
constexpr DWORD kMaxChunk = 999999;  // the largest six-digit count
}

CStepperMotor::CStepperMotor(CDevice* device) : m_device(device), m_emulation(device->IsEmulation()) {}

void CStepperMotor::SetEmulation(BOOL emulation) { m_emulation = emulation; }

BOOL CStepperMotor::IsHeadMoving() { return IODTarn_TestRapportStand() == 1 ? FALSE : TRUE; }

BOOL CStepperMotor::CheckSensoren() {
  if (m_emulation) return TRUE;
  struct Test {
    bool isSwitch;
    int side;
    const char* text;
    WORD state;
  };
  static constexpr Test kTests[] = {
      {true, 0, "CStepperMotor::CheckSensoren(): Switch left occurred!\n", kLeftSwitch},
      {false, 0, "CStepperMotor::CheckSensoren(): Sensor left occurred!\n", kLeftSensor},
      {true, 1, "CStepperMotor::CheckSensoren(): Switch right occurred!\n", kRightSwitch},
      {false, 1, "CStepperMotor::CheckSensoren(): Sensor right occurred!\n", kRightSensor},
  };
  for (const auto& t : kTests) {
    BOOL active = t.isSwitch ? m_device->TestSchalter(t.side) : m_device->TestSensor(t.side);
    if (active) {
      RIG_LOG("%s", t.text);
      m_sensorState = t.state;
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CStepperMotor::CheckSensorState() {
  switch (m_sensorState) {
    case kNone: return ORVERROR_IsError() ? FALSE : TRUE;
    case kLeftSensor: RecordError(ERR_LEFT_SENSOR, kSrc, __LINE__); break;
    case kLeftSwitch: RecordError(ERR_LEFT_SWITCH, kSrc, __LINE__); break;
    default: RecordError(ERR_RIGHT_SENSOR, kSrc, __LINE__); break;
  }
  return FALSE;
}

WORD CStepperMotor::GetSensorState() { return m_sensorState; }
void CStepperMotor::SetSensorState(WORD state) { m_sensorState = state; }
void CStepperMotor::ResetSensorState() { m_sensorState = kNone; }

BOOL CStepperMotor::SetZeroPoint() {
  if (!m_homed) return FALSE;
  HDWSETUP_SetSetupValue(SETUP_START_POSITION_MM, m_position);
  return TRUE;
}

BOOL CStepperMotor::SmMove(DWORD steps, DWORD direction, DWORD, BOOL releaseMode) {
  bool wasHomed = m_homed;
  m_homed = false;
  if (!m_device->IsHeadMovePossible()) {
    RIG_LOG("in GoDefinedDirection with IsHeadMovePossible stopped \n");
    return FALSE;
  }
  ResetSensorState();
  bool untilSensor = steps == kUntilSensor;
  bool ok = true;
  if (untilSensor) {
    int side = direction == 1 ? 1 : 0;
    if (m_device->TestSensor(side) || m_device->TestSchalter(side)) {
      m_sensorState = side == 1 ? (m_device->TestSchalter(1) ? kRightSwitch : kRightSensor)
                                : (m_device->TestSchalter(0) ? kLeftSwitch : kLeftSensor);
      ok = false;
    }
  } else if (!releaseMode && !CheckSensoren()) {
    RIG_LOG("CStepperMotor::SmMove(): Sensor or switch occurred \n");
    ok = false;
  }
  if (ok) {
    DWORD remaining = untilSensor ? 0 : static_cast<DWORD>(steps / m_device->GetSMSpeedFaktor());
    RIG_LOG("CStepperMotor::SmMove(): Setting direction to %s\n", direction == 1 ? "ORV_RECHTS" : "ORV_LINKS");
    m_device->SetSMDirection(direction);
    for (;;) {
      DWORD chunk = remaining < kMaxChunk ? remaining : kMaxChunk;
      remaining -= chunk;
      std::string command = KommandoCode(!untilSensor && direction == 1 ? KOM_FP : KOM_HP);
      if (!untilSensor) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06u", chunk);
        command += digits;
      }
      RIG_LOG("CStepperMotor::SmMove(): Sending command: %s\n", command.c_str());
      BOOL sent = m_device->SendKommando(command.c_str());
      BOOL waited = FALSE;
      if (sent) {
        if (!m_emulation) {
          RIG_LOG("CStepperMotor::SmMove(): Wait until head starts moving\n");
          for (int i = 0; i < 500 && !IsHeadMoving(); ++i) winsys::Sleep(1);
          RIG_LOG("CStepperMotor::SmMove(): Wait until head stops moving\n");
        }
        waited = WaitForMoveReady(direction, TRUE, releaseMode);
      }
      if (!(sent && waited)) {
        ok = false;
        break;
      }
      if (remaining == 0 || untilSensor) break;
    }
  }
  if (ok) {
    m_position += m_device->GetSpindleAscent() * static_cast<double>(steps) * (direction == 1 ? 1.0 : -1.0);
    m_homed = wasHomed;
    m_device->SetSMSpeedHigh(FALSE);
    RIG_LOG("CStepperMotor::SmMove(): Finished\n");
    return TRUE;
  }
  RIG_LOG("CStepperMotor::SmMove(): Stop head because of an error\n");
  MotorStop();
  CheckSensorState();
  return FALSE;
}

BOOL CStepperMotor::WaitForMoveReady(DWORD, BOOL watchAbort, BOOL releaseMode) {
  for (;;) {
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
      return CheckSensoren();
    }
    if (watchAbort && !m_device->CheckKeyboard()) {
      RIG_LOG("CStepperMotor::WaitForMoveReady(): Interrupted\n");
      return FALSE;
    }
    if (m_emulation) return TRUE;
    winsys::Sleep(1);
  }
}

BOOL CStepperMotor::GoToSide(DWORD side, const char* speedText, const char* moveText, const char* offText) {
  RIG_LOG("%s", speedText);
  m_device->SetSMSpeedHigh(TRUE);
  RIG_LOG("%s", moveText);
  SmMove(kUntilSensor, side, TRUE, FALSE);
  ORVERROR_ClearError();
  RIG_LOG("%s", offText);
  m_device->SetSMSpeedHigh(TRUE);
  if (SmMove(0, side == 1 ? 0 : 1, FALSE, TRUE)) return TRUE;
  CheckSensorState();
  return FALSE;
}

BOOL CStepperMotor::GoHome() {
  m_homed = false;
  if (!GoToSide(0, "CStepperMotor::GoHome(): Setting speed high\n", "CStepperMotor::GoHome(): Move to left side\n",
                "CStepperMotor::GoHome(): Move down from sensor\n"))
    return FALSE;
  m_homed = true;
  m_position = 0.0;
  return TRUE;
}

BOOL CStepperMotor::GoFront() {
  return GoToSide(1, "CStepperMotor::GoFront(): Setting speed high\n", "CStepperMotor::GoFront(): Move to right side\n",
                  "CStepperMotor::GoFront(): Move down from sensor\n");
}

BOOL CStepperMotor::GoDefinedDirection(DWORD direction, double mm, DWORD flag) {
  if (!(mm >= 0.0) || !m_device->IsHeadMovePossible()) {
    RIG_LOG("in GoDefinedDirection with IsHeadMovePossible stopped \n");
    return FALSE;
  }
  double ascent = m_device->GetSpindleAscent();
  if (ascent <= 0.0) return FALSE;
  if (direction == 0) m_residual = -m_residual;
  double total = mm + m_residual;
  DWORD steps = total > 0.0 ? static_cast<DWORD>(total / ascent) : 0;
  m_residual = total - steps * ascent;
  RIG_LOG("CStepperMotor::GoDefinedDirection(): Move\n");
  if (SmMove(steps, direction, flag, FALSE)) return TRUE;
  CheckSensorState();
  m_homed = false;
  return FALSE;
}

BOOL CStepperMotor::MotorStop() {
  if (IsHeadMoving()) m_homed = false;
  RIG_LOG("CStepperMotor::MotorStop():Sending stop command\n");
  BOOL sent = m_device->SendKommando(KommandoCode(KOM_HS));
  if (sent) {
    // Bounded: a head that never reports standing does not hang the caller.
    for (int i = 0; i < 100000 && IsHeadMoving(); ++i) winsys::NotePoll();
  }
  RIG_LOG("CStepperMotor::MotorStop():Stop completed\n");
  return sent;
}

}  // namespace rigcore
