#pragma once

#include "orv/wintypes.h"

namespace rigcore {

class CDevice;

// Moves the engraving head along the drum with the stepper drive, through
// its device. Directions: 0 left (home), 1 right (front).
class CStepperMotor {
 public:
  // Sensor states.
  static constexpr WORD kNone = 0, kLeftSensor = 1, kRightSensor = 2, kLeftSwitch = 3, kRightSwitch = 4;
  // A step count of all ones moves until a sensor or switch.
  static constexpr DWORD kUntilSensor = 0xFFFFFFFFu;

  explicit CStepperMotor(CDevice* device);
  virtual ~CStepperMotor() = default;
  CStepperMotor(const CStepperMotor&) = delete;
  CStepperMotor& operator=(const CStepperMotor&) = delete;

  virtual void SetEmulation(BOOL emulation);
  virtual BOOL GoHome();
  virtual BOOL GoFront();
  virtual BOOL GoDefinedDirection(DWORD direction, double mm, DWORD flag);
  virtual BOOL SmMove(DWORD steps, DWORD direction, DWORD flag, BOOL releaseMode);
  virtual BOOL MotorStop();
  virtual BOOL CheckSensoren();
  virtual BOOL WaitForMoveReady(DWORD direction, BOOL watchAbort, BOOL releaseMode);
  virtual BOOL IsHeadMoving();
  virtual WORD GetSensorState();
  virtual BOOL CheckSensorState();
  virtual void SetSensorState(WORD state);
  virtual void ResetSensorState();

  BOOL SetZeroPoint();
  double GetPosition() const { return m_position; }
  BOOL IsHomed() const { return m_homed ? TRUE : FALSE; }
  BOOL IsEmulation() const { return m_emulation; }

 private:
  BOOL GoToSide(DWORD side, const char* speedText, const char* moveText, const char* offText);
  CDevice* m_device;
  BOOL m_emulation = FALSE;
  double m_position = 0.0;
  bool m_homed = false;
  WORD m_sensorState = kNone;
  double m_residual = 0.0;
};

}  // namespace rigcore
