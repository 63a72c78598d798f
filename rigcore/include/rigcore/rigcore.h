#pragma once

// The machine driver: one device object and its head stepper motor, reached
// through plain RIGCORE_* exports (only the device facade calls them).

#include "orv/export.h"
#include "orv/machine_records.h"
#include "orv/wintypes.h"
#include "rigcore/rigcore_errors.h"

ORV_EXPORT BOOL RIGCORE_InitMaschinenType(SMASCHINENTYPE type, BOOL emulation);
ORV_EXPORT BOOL RIGCORE_ClearMaschinenType();
ORV_EXPORT BOOL RIGCORE_GetMaschinenType(SMASCHINENTYPE* type);
