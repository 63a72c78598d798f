/*
 * Passes drum and pulse-measuring requests from the host to the device in g_pDevice. Most exports
 * fetch it through NeedDevice, which logs and records ERR_NO_DEVICE, and then answer FALSE. The
 * speed preview and the minimum start value read g_pDevice directly and fall back to a plain value
 * without recording an error.
 */
#include "api/export_guard.h"
#include "orv/convert.h"
#include "orv/hdwinfo.h"
#include "rigcore/rigcore.h"

using namespace rigcore;

BOOL RIGCORE_StartingUp(double speedMS, double previousSpeedMS, double circumferenceMM) {
  CDevice* d = NeedDevice("RIGCORE_StartingUp");
  if (!d) return FALSE;
  BOOL ok = d->StartingUp(speedMS, previousSpeedMS, circumferenceMM);
  HdwInfoHide();
  return ok;
}

BOOL RIGCORE_OnlyDrumOn(WORD rpm) {
  CDevice* d = NeedDevice("RIGCORE_OnlyDrumOn");
  return d ? d->OnlyDrumOn(rpm) : FALSE;
}

BOOL RIGCORE_OnlyDrumOff() {
  CDevice* d = NeedDevice("RIGCORE_OnlyDrumOff");
  return d ? d->OnlyDrumOff() : FALSE;
}

BOOL RIGCORE_MotorOff() {
  CDevice* d = NeedDevice("RIGCORE_MotorOff");
  if (!d) return FALSE;
  BOOL ok = d->MotorOff();
  HdwInfoHide();
  return ok;
}

BOOL RIGCORE_GetDrumSpeed(WORD* rpm) {
  CDevice* d = NeedDevice("RIGCORE_GetDrumSpeed");
  return d ? d->GetDrumSpeed(rpm) : FALSE;
}

WORD RIGCORE_GetPossibleSpeedRPM(WORD rpm) {
  if (!g_pDevice) return rpm;
  // The setup limits come first, so IsFixrolChangeSpeed gets an rpm already in range and may still
  // change it through the pointer.
  rpm = g_pDevice->LimitSpeed(rpm);
  g_pDevice->IsFixrolChangeSpeed(&rpm);
  return rpm;
}

BOOL RIGCORE_TOOLGetCurrentDrumSpeed(DWORD* rpm) {
  // Starts at 0 so that the caller's DWORD gets a defined value even when there is no device.
  WORD value = 0;
  BOOL ok = RIGCORE_GetDrumSpeed(&value);
  if (rpm) *rpm = value;
  return ok;
}

BOOL RIGCORE_TOOLSetDrumSpeed(DWORD rpm) {
  if (rpm == 0) return RIGCORE_OnlyDrumOff();
  // OnlyDrumOn takes a WORD; a bare cast would turn 70000 into 4464 rpm.
  return RIGCORE_OnlyDrumOn(orv::Saturate<WORD>(rpm));
}

BOOL RIGCORE_GetEncoderPulsesMode(WORD mode, DWORD* pulses) {
  CDevice* d = NeedDevice("RIGCORE_GetEncoderPulsesMode");
  return d ? d->GetEncoderPulsesMode(mode, pulses) : FALSE;
}

BOOL RIGCORE_GetFLCPulsesMode(WORD mode, DWORD* pulses) {
  CDevice* d = NeedDevice("RIGCORE_GetFLCPulsesMode");
  return d ? d->GetFLCPulsesMode(mode, pulses) : FALSE;
}

BOOL RIGCORE_SetFLCPulses(DWORD pulses) {
  CDevice* d = NeedDevice("RIGCORE_SetFLCPulses");
  return d ? d->SetFLCPulses(pulses) : FALSE;
}

double RIGCORE_GetMinStartValue(double first, double second) {
  if (!g_pDevice) {
    RIG_LOG("GetMinStartValue but device pointer is zero \n");
    return 0.0;
  }
  return g_pDevice->GetMinStartValue(first, second);
}
