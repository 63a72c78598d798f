/*
 * Answers the host's questions about readiness, cooling, suction, pressure, laser and display, and
 * passes on the matching switches. What happens without hardware depends on the way in: NeedDevice
 * records an error and leads to FALSE, several cooling queries answer FALSE quietly, and most
 * exports that go through VeskPart answer TRUE, with random or fixed values where data is wanted.
 * The display exports share FixedText for that last case, and RIGCORE_GetDisplayString chooses
 * among them by number.
 */
#include <cstdio>
#include <cstdlib>

#include "api/export_guard.h"
#include "emulated_values.h"
#include "orv/hdwinfo.h"
#include "orv/text.h"
#include "rigcore/rigcore.h"

using namespace rigcore;

BOOL RIGCORE_GetDeviceReady() {
  CDevice* d = NeedDevice("RIGCORE_GetDeviceReady");
  return d ? d->GetDeviceReady() : FALSE;
}

BOOL RIGCORE_GetButtonLED(int* values, WORD count) {
  if (!values) return FALSE;
  if (CHwVesk* v = VeskPart()) return v->GetButtonLED(values, count);
  // The caller's array must hold count ints; without a Vesk part each one is filled here.
  for (WORD i = 0; i < count; ++i) values[i] = EmulatedRandom(2);
  return TRUE;
}

BOOL RIGCORE_SetQuit() {
  CHwVesk* v = VeskPart();
  return v ? v->SetQuit() : TRUE;
}

BOOL RIGCORE_CheckSystemStatus(DWORD mode, DWORD parameter) {
  if (!g_pDevice) return TRUE;
  int state[2] = {0, 0};
  // Both checks run before either result is tested, so a bad temperature does not skip the flow
  // check. They share the state array, which is not read afterwards.
  BOOL temperature = g_pDevice->CheckCoolingWaterTemperature(state, parameter);
  BOOL flow = g_pDevice->CheckCoolingWaterFlow(state, parameter);
  // Not a pure query: when both checks pass it switches the laser power on, and the answer is the
  // result of that.
  if (temperature && flow) return g_pDevice->SetLaserPowerOn(TRUE);
  // Mode 1 also lets the device deal with the failed check; the answer stays FALSE either way.
  if (mode == 1) g_pDevice->CheckSystemStatus(mode, parameter);
  return FALSE;
}

BOOL RIGCORE_CheckCoolingWaterTemperature(int* state, DWORD parameter) {
  return g_pDevice && state ? g_pDevice->CheckCoolingWaterTemperature(state, parameter) : FALSE;
}

BOOL RIGCORE_CheckCoolingWaterFlow(int* state, DWORD parameter) {
  return g_pDevice && state ? g_pDevice->CheckCoolingWaterFlow(state, parameter) : FALSE;
}

BOOL RIGCORE_GetCoolingWaterTemperature(int* result) {
  return g_pDevice && result ? g_pDevice->GetCoolingWaterTemperature(result) : FALSE;
}

BOOL RIGCORE_GetCoolingWaterFlow(int* result) {
  return g_pDevice && result ? g_pDevice->GetCoolingWaterFlow(result) : FALSE;
}

BOOL RIGCORE_CheckForPauseBecauseOfWaterORTemperature() {
  return g_pDevice ? g_pDevice->CheckForPauseBecauseOfWaterORTemperature() : FALSE;
}

BOOL RIGCORE_GetAbsaugValue(WORD* value, WORD* level) {
  CDevice* d = NeedDevice("RIGCORE_GetAbsaugValue");
  return d ? d->GetAbsaugValue(value, level) : FALSE;
}

BOOL RIGCORE_SetAbsaugOn(BOOL on) {
  CHwVesk* v = VeskPart();
  return v ? v->SetAbsaugOn(on) : TRUE;
}

BOOL RIGCORE_SetScreenPressureOn(BOOL on) {
  CHwVesk* v = VeskPart();
  if (!v) return TRUE;
  // Only switching on needs a ready device; switching off goes through regardless, so pressure can
  // be released on a machine that is not ready. g_pDevice cannot be null here, since VeskPart
  // returned a part.
  if (on && !g_pDevice->GetDeviceReady()) return FALSE;
  return v->SetScreenPressureOn(on);
}

BOOL RIGCORE_SetFixrolPressureOn(BOOL on) {
  CHwVesk* v = VeskPart();
  if (!v) return TRUE;
  // Same rule as for the screen pressure: off is passed on without asking for readiness.
  if (on && !g_pDevice->GetDeviceReady()) return FALSE;
  return v->SetFixrolPressure(on);
}

BOOL RIGCORE_SetFixrolScreenPressureOn(BOOL on) {
  if (!g_pDevice) {
    RIG_LOG("RIGCORE_SetFixrolScreenPressureOn but device pointer is zero \n");
    // Logged, but no error is recorded, unlike the exports that use NeedDevice.
    return FALSE;
  }
  return g_pDevice->SetFixrolScreenPressureOn(on);
}

BOOL RIGCORE_IsFixrolMounted() {
  CDevice* d = NeedDevice("RIGCORE_IsFixrolMounted");
  return d ? d->IsFixrolMounted() : FALSE;
}

BOOL RIGCORE_IsScreenMounted() {
  RIG_LOG(" RIGCORE_IsScreenMounted do not use this function by Vudadu machines \n");
  RecordError(ERR_NO_DEVICE, "rigcore", __LINE__);
  return TRUE;
}

BOOL RIGCORE_SetShutterOpen(BOOL open) {
  CDevice* d = NeedDevice("RIGCORE_SetShutterOpen");
  return d ? d->SetShutterOpen(open) : FALSE;
}

BOOL RIGCORE_SetLaserPowerOn(BOOL on) {
  CDevice* d = NeedDevice("RIGCORE_SetLaserPowerOn");
  return d ? d->SetLaserPowerOn(on) : FALSE;
}

BOOL RIGCORE_SetStatusLamp(DWORD lamp, DWORD state) {
  return g_pDevice ? g_pDevice->SetStatusLamp(lamp, state) : TRUE;
}

BOOL RIGCORE_SetRapportPos(BOOL repeatPosition) {
  CDevice* d = NeedDevice("RIGCORE_SetRapportPos");
  if (!d) return FALSE;
  BOOL ok = d->SetRapportPos(repeatPosition);
  HdwInfoHide();
  return ok;
}

BOOL RIGCORE_DcaHitzeTest() {
  CDevice* d = NeedDevice("RIGCORE_DcaHitzeTest");
  return d ? d->DcaHitzeTest() : FALSE;
}

BOOL RIGCORE_IsAOMVoltageValid() {
  CDevice* d = NeedDevice("RIGCORE_IsAOMVoltageValid");
  return d ? d->IsAOMVoltageValid() : FALSE;
}

// TRUE means carry on, so without a device nothing asks the caller to abort.
BOOL RIGCORE_CheckKeyboard() { return g_pDevice ? g_pDevice->CheckKeyboard() : TRUE; }

BOOL RIGCORE_GetDisplayString(WORD kind, char* text, WORD size) {
  if (!text || size == 0) return FALSE;
  if (!VeskPart()) {
    // The text and its terminator need 4 bytes; a smaller buffer is left as it was.
    if (size > 3) orv::CopyText(text, size, "123");
    return TRUE;
  }
  // Drops any error recorded earlier, so one that stands after the call comes from this query.
  ORVERROR_ClearError();
  // There is no kind 2; it ends in the default branch with FALSE, like any number above 4.
  switch (kind) {
    case 0: return RIGCORE_GetDrumSpeedString(text, size);
    case 1: return RIGCORE_GetCutSpeedString(text, size);
    case 3: return RIGCORE_GetHour(text, size);
    case 4: {
      WORD focus = 0;
      // FALSE reads the focus into the variable; RIGCORE_SetDisplayFokus makes the same call with
      // TRUE to set it.
      VeskPart()->DisplayFokus(&focus, FALSE);
      // Padded to three digits, so 7 becomes "007"; a buffer too small for that gets a shortened,
      // terminated text.
      std::snprintf(text, size, "%03u", static_cast<unsigned>(focus));
      return TRUE;
    }
    default: return FALSE;
  }
}

namespace {
BOOL FixedText(char* text, WORD size, const char* value) {
  if (!text || size == 0) return FALSE;
  orv::CopyText(text, size, value);
  return TRUE;
}
}  // namespace

BOOL RIGCORE_GetDrumSpeedString(char* text, WORD size) {
  CHwVesk* v = VeskPart();
  return v ? v->GetDrumSpeedString(text, size) : FixedText(text, size, "--");
}

BOOL RIGCORE_GetCutSpeedString(char* text, WORD size) {
  CHwVesk* v = VeskPart();
  return v ? v->GetCutSpeed(text, size) : FixedText(text, size, "12.3");
}

BOOL RIGCORE_GetHour(char* text, WORD size) {
  CHwVesk* v = VeskPart();
  return v ? v->GetHour(text, size) : FixedText(text, size, "123");
}

BOOL RIGCORE_SetDisplayFokus(WORD focus) {
  CHwVesk* v = VeskPart();
  // The pointer leads to this function's own copy of focus, so nothing written through it reaches
  // the caller.
  return v ? v->DisplayFokus(&focus, TRUE) : TRUE;
}
