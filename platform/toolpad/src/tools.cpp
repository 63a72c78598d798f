/*
 * Turns utility codes into calls of the device facade and returns its result, or records an
 * internal error for what it refuses itself. The engine's init record lives in file statics from
 * ORVUTILS_InitUtils until ORVUTILS_ClearUtils. Only the head calibration uses it, through Report;
 * the tools themselves run without an init.
 */
#include <cmath>

#include "faultbook/faultbook.h"
#include "rigswitch/rigswitch.h"
#include "toolpad/toolpad.h"

namespace {
constexpr DWORD kErrInternal = 2001;
constexpr const char* kSrc = "toolpad";

// What the engine gave at init; GUI thread only.
SUTILSINIT s_init;
bool s_initialised = false;
double s_engrStartPositionMM = 0.0;

// Does nothing without an init record or callback, so a tool's result never depends on either. The
// context pointer travels as an integer.
void Report(WORD code, double value, void* context) {
  if (s_initialised && s_init.pfnHdwCallback)
    s_init.pfnHdwCallback(code, value, reinterpret_cast<DWORD_PTR>(context));
}

BOOL NotAvailable(int code) {
  ORVERROR_WriteToLOGFile("ORVUTILS_Utilities %d not available \n", code);
  ORVERROR_SetLastDebugError(kErrInternal, 0, kSrc, __LINE__);
  return FALSE;
}

// Stops NaN and the infinities here, before they reach the facade as a distance.
BOOL LensMove(double mm) {
  if (!std::isfinite(mm)) {
    ORVERROR_WriteToLOGFile("ORVUTILS_Utilities lens move %g mm not possible \n", mm);
    ORVERROR_SetLastDebugError(kErrInternal, 0, kSrc, __LINE__);
    return FALSE;
  }
  // The facade takes distance and direction apart: -0.5 becomes 0.5 with 0, and 0.5 becomes 0.5
  // with 1. Zero counts as forward.
  return ORVDEVIC_CPH_WEM_MoveHeadMM(std::fabs(mm), mm >= 0.0 ? 1 : 0);
}

// Nothing to switch off; switching on needs a switch the machine lacks.
BOOL OpticalSwitch(double value) {
  if (value != 0.0) return NotAvailable(UTILITY_OPTICAL_SWITCH);
  ORVERROR_WriteToLOGFile("ORVUTILS_Utilities optical switch off \n");
  return TRUE;
}

BOOL CalibrateHead(void* context) {
  int32_t steps = 0;
  // Leaves before Report, so a failed calibration never calls back with the initial 0 steps.
  if (!ORVDEVIC_CPH_WEM_CalibrateHead(0, 0, &steps)) return FALSE;
  Report(GUIMSG_HEADCALIBRATED, static_cast<double>(steps), context);
  return TRUE;
}
}  // namespace

BOOL ORVUTILS_InitUtils(const SUTILSINIT* init) {
  if (!init) {
    ORVERROR_WriteToLOGFile("ORVUTILS_InitUtils no init record \n");
    ORVERROR_SetLastDebugError(kErrInternal, 0, kSrc, __LINE__);
    return FALSE;
  }
  // A null record has returned by now, so a refused init leaves an earlier record in force.
  s_init = *init;
  s_initialised = true;
  return TRUE;
}

void ORVUTILS_ClearUtils() {
  s_init = SUTILSINIT{};
  s_initialised = false;
  s_engrStartPositionMM = 0.0;
}

BOOL ORVUTILS_StopGoHomeNoWait() {
  // Asks first, so a standing head is sent no stop. The stop's own result does not change the
  // return value.
  if (ORVDEVIC_IsHeadMoving()) ORVDEVIC_TOOLXAxisStop();
  return TRUE;
}

BOOL ORVUTILS_StepCorrSetEngrStartPositionMM(double mm) {
  s_engrStartPositionMM = mm;
  return TRUE;
}

double ORVUTILS_StepCorrGetEngrStartPositionMM() { return s_engrStartPositionMM; }

BOOL ORVUTILS_Utilities(int code, double value, void* context) {
  switch (code) {
    case UTILITY_SHUTTER:
      return ORVDEVIC_SetShutterOpen(value != 0.0 ? TRUE : FALSE);
    case UTILITY_OPTICAL_SWITCH:
      return OpticalSwitch(value);
    case UTILITY_LENS_MOVE_MM:
      return LensMove(value);
    case UTILITY_HEAD_CALIBRATION:
      return CalibrateHead(context);
    // The stepper test and service codes have no case of their own and end here with the unknown
    // ones.
    default:
      return NotAvailable(code);
  }
}
