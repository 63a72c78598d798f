#pragma once

#include "device/chw_tu_vesk.h"

namespace rigcore {

// The exposer line.
class CHwVajVesk : public CHwTuVesk {
 public:
  CHwVajVesk();
  ~CHwVajVesk() override;
  using CDevice::GetDrumSpeed;
  using CDevice::StartingUp;

  BOOL SetLaserPowerOn(BOOL on) override;
  void SetSMSpeedHigh(BOOL high) override;
  // Called with the shutter state after the software shutter; 0 in every class.
  virtual BOOL ShutterOpenFollowUp(BOOL open);
};

}  // namespace rigcore
