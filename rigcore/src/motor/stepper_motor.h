#pragma once

#include <cstdint>

#include "orv/wintypes.h"

namespace rigcore {

class CDevice;

// Moves the engraving head along the drum with the stepper drive, through
// its device, and keeps the head position in mm. Directions: 0 left (home),
// 1 right (front).
class CStepperMotor {
 public:
  // Sensor states.
  static constexpr WORD kNone = 0, kLeftSensor = 1, kRightSensor = 2, kLeftSwitch = 3, kRightSwitch = 4;
  // A step count of all ones moves until a sensor or switch.
  static constexpr DWORD kUntilSensor = 0xFFFFFFFFu;
  // Bounds of the waits that the machine alone would end. A chunk of 999999
  // steps at the slowest speed stays well inside the move bound; a stepper
  // stops within a fraction of a second of "Hs".
  static constexpr uint64_t kMoveWaitLimitMs = 600000;
  static constexpr uint64_t kStopWaitLimitMs = 5000;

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

  // The sensors and switches (or those of the right end only) as the cards
  // report them, in emulation too.
  BOOL TestSensors(bool rightOnly);
  BOOL SetZeroPoint();
  double GetPosition() const { return m_position; }
  BOOL IsHomed() const { return m_homed ? TRUE : FALSE; }
  BOOL IsEmulation() const { return m_emulation; }

 private:
  // SmMove; travelledMm receives the distance a counted move covered.
  BOOL MoveBySteps(DWORD steps, DWORD direction, BOOL releaseMode, double* travelledMm);
  BOOL GoToSide(DWORD side, const char* speedText, const char* moveText, const char* offText);
  BOOL SensorOnSide(DWORD side) const;
  struct StepSize {
    double ascent;  // mm per normal step
    double factor;  // normal steps per step in the speed set
  };
  // FALSE, with the error recorded, when the setup gives no usable step size.
  BOOL GetStepSize(const char* caller, StepSize* size);
  BOOL SendMoveChunk(DWORD chunk, BOOL untilSensor, DWORD direction, BOOL releaseMode);

  CDevice* m_device;
  BOOL m_emulation = FALSE;
  double m_position = 0.0;
  bool m_homed = false;
  WORD m_sensorState = kNone;
  // The last failed move could not stop the head.
  bool m_stopFailed = false;
  // Kept along the axis (right positive), so it keeps its sign over moves.
  double m_residual = 0.0;
};

}  // namespace rigcore
