#pragma once

// Tool library: the machine tools the operator application offers (shutter,
// lens, head calibration, stepper test), built on the device facade.

#include "orv/export.h"
#include "orv/machine_records.h"
#include "orv/wintypes.h"

// The tool init record the engine passes in: field order kept, the callback a
// native pointer.
struct SUTILSINIT {
  BOOL bEmulation = 1;
  HDWCALLBACK pfnHdwCallback = nullptr;
  DWORD dwReserved = 0;
};

// Callback code with which the head calibration reports its steps.
constexpr WORD GUIMSG_HEADCALIBRATED = 102;

// Utility codes of ORVUTILS_Utilities.
constexpr int UTILITY_SHUTTER = 11;          // value nonzero opens, 0 closes
constexpr int UTILITY_OPTICAL_SWITCH = 12;   // only off: this machine has no optical switch
constexpr int UTILITY_LENS_MOVE_MM = 13;     // value in mm, positive to the front
constexpr int UTILITY_HEAD_CALIBRATION = 14; // then callback 102 with the steps
constexpr int UTILITY_STEPPER_TEST = 17;     // never defined here
constexpr int UTILITY_SERVICE = 19;          // never defined here

// Keeps a copy of the record; nonzero on success (0 for a null record).
ORV_EXPORT BOOL ORVUTILS_InitUtils(const SUTILSINIT* init);
ORV_EXPORT void ORVUTILS_ClearUtils();
// Stops a head move that is running (a home move started without waiting); 1.
ORV_EXPORT BOOL ORVUTILS_StopGoHomeNoWait();
ORV_EXPORT BOOL ORVUTILS_StepCorrSetEngrStartPositionMM(double mm);
ORV_EXPORT double ORVUTILS_StepCorrGetEngrStartPositionMM();
// Runs one tool. context is handed back with the callback it causes. A code
// that is not available logs so, records ERR_INTERNAL and returns 0.
ORV_EXPORT BOOL ORVUTILS_Utilities(int code, double value, void* context);
