#pragma once

#include <cstdint>

#include "device/chw_vaj_vesk.h"

namespace rigcore {

struct SFOCTAB;

// Multibeam device: the MBU laser card, the lens drive on the head and the
// focus calibration.
class ORV_EXPORT CHwMultibeam : public CHwVajVesk {
 public:
  CHwMultibeam();
  ~CHwMultibeam() override;
  using CDevice::GetDrumSpeed;
  using CDevice::StartingUp;

  BOOL IsPLLInRange() override;
  void SetStatusError(const int* values) override;
  BOOL WaitFokstat() override;
  BOOL IsTurnOffPossible() override;
  BOOL WaitForTurnOffPossible() override;
  BOOL GravurVorbereiten(SGRAVURVORBEREITEN record) override;
  BOOL BlockSwabNecessary() override;
  BOOL WriteBlock(SBLOCKDATA block, uint32_t* turns) override;
  BOOL TriggerBlock(SBLOCKDATA block) override;
  BOOL EPU_WriteToBankPossible() override;
  BOOL SendPressureKommando(WORD row, BOOL on) override;
  BOOL IsPressureOn() override;
  SCARDINFO GetCardInfo() override;
  BOOL SetShutterOpen(BOOL open) override;
  BOOL SetLaserpulsExplizit(BOOL on) override;
  BOOL OneSmStep() override;
  BOOL SetSMDirection(DWORD direction) override;
  void SetSMSpeedHigh(BOOL high) override;
  DWORD GetEncoderPulses() override;
  DWORD GetFLCPulses() override;
  double GetSpindleAscentOnHead() override;
  WORD GetDefaultVajFokusRowsStepDistance() override;

  virtual BOOL IsScreenMounted();
  // Appends the steps right-aligned in six digits to the command; FALSE (the
  // command unchanged) for more than 999999 steps or a command that cannot hold them.
  virtual BOOL AppendStepCount(char* command, size_t size, DWORD steps);
  virtual BOOL IsEngrPosMovePossible();
  virtual BOOL IsFlexoDevice();

 protected:
  // Opens or closes the shutter with "Bo"/"Bc"; the state is kept only once
  // the command went through. An open shutter is not opened again.
  BOOL SendShutter(BOOL open, const char* logFormat, uint32_t settleMs);

  double m_circumferenceMM = 0.0;
  double m_calibCircumferenceMM = 0.0;
  int32_t m_calibSteps = 0;  // 0: focus not calibrated
  int32_t m_frontPosition = 5000;
  int32_t m_lensPosition = 0;
  BOOL m_lensPositionValid = FALSE;
  SFOCTAB* m_focusTable = nullptr;  // never created by the driver
  int32_t m_backDistance = 65533;
  int32_t m_backlashSteps = 50;
  BOOL m_shutterOpen = FALSE;
};

}  // namespace rigcore
