#pragma once

#include "device/cdevice.h"
#include "device/chw_vesk.h"
#include "driver_log.h"
#include "globals.h"
#include "motor/stepper_motor.h"
#include "rigcore/rigcore_errors.h"

namespace rigcore {

// The device for an export that needs it; without one the export fails
// cleanly: a log line naming it and ERR_NO_DEVICE.
inline CDevice* NeedDevice(const char* exportName) {
  if (g_pDevice) return g_pDevice;
  RIG_LOG("%s but device pointer is zero \n", exportName);
  RecordError(ERR_NO_DEVICE, "rigcore", __LINE__);
  return nullptr;
}

inline CStepperMotor* NeedMotor(const char* exportName) {
  if (g_pStepperMotor) return g_pStepperMotor;
  RIG_LOG("%s() motor pointer is zero \n", exportName);
  RecordError(ERR_NO_DEVICE, "rigcore", __LINE__);
  return nullptr;
}

// The device's command-channel part, or nullptr (no device or no Vesk part).
// Does not log: the Vesk queries are asked with and without one.
inline CHwVesk* VeskPart() { return g_pDevice ? g_pDevice->GetCHwVeskPtr() : nullptr; }

}  // namespace rigcore
