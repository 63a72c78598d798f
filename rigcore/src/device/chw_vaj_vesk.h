/*
 * Declares an exposer device on top of CHwTuVesk. It replaces the status, suction, head,
 * calibration, shutter, focus and laser operations and leaves the rest to its bases. The using
 * lines make name lookup in this class find CDevice's declarations of GetDrumSpeed and StartingUp,
 * whatever the classes in between declare under those names.
 */
#pragma once

#include "device/chw_tu_vesk.h"

namespace rigcore {

// The exposer line.
class ORV_EXPORT CHwVajVesk : public CHwTuVesk {
 public:
  CHwVajVesk();
  ~CHwVajVesk() override;
  using CDevice::GetDrumSpeed;
  using CDevice::StartingUp;

  BOOL GetAbsaugValue(WORD* value, WORD* level) override;
  BOOL SetRapportPos(BOOL repeatPosition) override;
  void SetStatusError(const int* values) override;
  BOOL IsHeadMovePossible() override;
  BOOL SetCalibParam(double circumferenceMM, double calibCircumferenceMM, int32_t calibSteps) override;
  BOOL CPH_WEM_CalibrateHead(int32_t* steps) override;
  BOOL CPH_WEM_MoveHeadMM(double mm, DWORD direction) override;
  BOOL OtherCardsInit() override;
  BOOL SendPressureKommando(WORD row, BOOL on) override;
  BOOL SetShutterOpen(BOOL open) override;
  BOOL SetEngrFokus(double focusUM, DWORD word1, DWORD word2, DWORD word3) override;
  void SetSMSpeedHigh(BOOL high) override;
  BOOL SetLaserPowerOn(BOOL on) override;
  // Called with the shutter state after the software shutter; 0 in every class.
  virtual BOOL ShutterOpenFollowUp(BOOL open);
};

}  // namespace rigcore
