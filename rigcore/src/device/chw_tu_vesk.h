#pragma once

#include "device/chw_tu_tarn.h"
#include "device/chw_vesk.h"

namespace rigcore {

// Vesk series: talks to the machine controller through its embedded CHwVesk.
class CHwTuVesk : public CHwTuTarn {
 public:
  CHwTuVesk();
  ~CHwTuVesk() override;
  using CDevice::GetDrumSpeed;
  using CDevice::StartingUp;

  CHwVesk* GetCHwVeskPtr() override;
  BOOL SendKommando(const char* text) override;
  BOOL SendKommandoWithAnswer(const char* text, char* answer) override;
  BOOL GetDrumSpeed(WORD* rpm) override;
  BOOL WaitForDrumSpeed(WORD rpm, WORD previousRpm) override;
  BOOL SetFixrolScreenPressureOn(BOOL on) override;

 protected:
  CHwVesk m_vesk;
};

}  // namespace rigcore
