#pragma once

#include "device/chw_tu_tarn.h"
#include "device/chw_vesk.h"

namespace rigcore {

// Vesk series: talks to the machine controller through its embedded CHwVesk.
class ORV_EXPORT CHwTuVesk : public CHwTuTarn {
 public:
  CHwTuVesk();
  ~CHwTuVesk() override;
  using CDevice::GetDrumSpeed;
  using CDevice::StartingUp;

  BOOL WaitForDrumSpeed(WORD rpm, WORD previousRpm) override;
  BOOL GetDrumSpeed(WORD* rpm) override;
  BOOL GetAbsaugValue(WORD* value, WORD* level) override;
  BOOL SetRapportPos(BOOL repeatPosition) override;
  void SetStatusError(const int* values) override;
  BOOL IsHeadMovePossible() override;
  CHwVesk* GetCHwVeskPtr() override;
  BOOL SendKommando(const char* text) override;
  BOOL SendKommandoWithAnswer(const char* text, char* answer, size_t size) override;
  BOOL SetFixrolScreenPressureOn(BOOL on) override;
  BOOL IsPressureOn() override;

 protected:
  // Waits until the head (and lens) stand after a repeat or lens move; a
  // stop ends the wait.
  BOOL WaitForRapportStand();
  // The status bit (0 to 15) as the controller reports it; FALSE when unread.
  BOOL StatusBit(int bit);
  CHwVesk m_vesk;
};

}  // namespace rigcore
