#pragma once

#include "orv/wintypes.h"

namespace rigcore {

class CDevice;
class CStepperMotor;

// The driver's globals: one device, its head motor, the constant-length
// buffer, the display focus and the last requested status lamp states.
struct DriverGlobals {
  CDevice* device = nullptr;
  CStepperMotor* motor = nullptr;
  char constlenBuffer[80] = {};
  WORD displayFocus = 0;
  int lampStates[3] = {0, 0, 0};
};

DriverGlobals& Globals();

}  // namespace rigcore

#define g_pDevice (::rigcore::Globals().device)
#define g_pStepperMotor (::rigcore::Globals().motor)
