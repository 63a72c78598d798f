#pragma once

#include <cstddef>

#include "orv/export.h"
#include "orv/wintypes.h"

namespace rigcore {

class CDevice;

// Readings strictly between lower and upper count as the drum at its target:
// a quarter either side up to 50 rpm, 50 rpm either side above, never
// narrower than 3 to 5.
struct DrumSpeedWindow {
  unsigned lower;
  unsigned upper;
};
ORV_EXPORT DrumSpeedWindow SpeedWindowFor(WORD rpm);

// The command-channel helper embedded in the Vesk devices: it talks to the
// machine controller through its owning device's command channel.
class ORV_EXPORT CHwVesk {
 public:
  explicit CHwVesk(CDevice* owner);
  virtual ~CHwVesk();
  CHwVesk(const CHwVesk&) = delete;
  CHwVesk& operator=(const CHwVesk&) = delete;

  virtual BOOL GetHour(char* text, WORD size);
  // store 1 keeps the value as the library's display focus, else reads it.
  virtual BOOL DisplayFokus(WORD* value, BOOL store);
  virtual BOOL GetButtonLED(int* values, WORD count);
  virtual BOOL SetQuit();
  virtual BOOL SetAbsaugOn(BOOL on);
  virtual BOOL CheckStatus();
  virtual BOOL GetDrumSpeed(WORD* rpm);
  virtual BOOL GetDrumSpeedString(char* text, WORD size);
  virtual BOOL GetCutSpeed(char* text, WORD size);
  virtual BOOL WaitForDrumSpeed(WORD rpm, WORD previousRpm);
  // The Vesk channel itself.
  virtual BOOL SendKommando(const char* text);
  virtual BOOL SendKommandoWithAnswer(const char* text, char* answer, size_t size);
  virtual BOOL SetScreenPressureOn(BOOL on);
  virtual BOOL SetFixrolPressure(BOOL on);

  CDevice* Owner() const { return m_owner; }

 private:
  CDevice* m_owner;
};

}  // namespace rigcore
