/*
 * Acts on the shared machine, which each call first locks and brings up to the present. Direction
 * and speed set here are kept and also steer head commands sent as text. Checks with no model
 * behind them just succeed.
 */
#include "card_call.h"
#include "iocards/iocards.h"
#include "rigsetup/rigsetup.h"

using iocards::CardCall;
using iocards::Sensor;

namespace {
BOOL SensorCall(const char* name, Sensor which) {
  CardCall c(name);
  return c.m.SensorActive(which) ? TRUE : FALSE;
}
}  // namespace

BOOL DCATarn_InitPowerOn() {
  CardCall c("DCATarn_InitPowerOn");
  return TRUE;
}

BOOL DCATarn_SetDRIVESpeedVoltage(double volts) {
  CardCall c("DCATarn_SetDRIVESpeedVoltage", volts);
  double max = HDWSETUP_GetSetupValue(SETUP_DRIVE_SPEED_MAX);
  // A maximum of zero or below falls back to 1200 rpm, so 5 V then asks for 600 rpm.
  c.m.drum.SetVoltage(volts, max > 0.0 ? max : 1200.0);
  return TRUE;
}

BOOL DCATarn_TestFETTemperature() {
  CardCall c("DCATarn_TestFETTemperature");
  return TRUE;
}

BOOL DCATarn_TestTUFokstat() {
  CardCall c("DCATarn_TestTUFokstat");
  return TRUE;
}

BOOL DCATarn_TestLeftSensor() { return SensorCall("DCATarn_TestLeftSensor", Sensor::LeftSensor); }
BOOL DCATarn_TestRightSensor() { return SensorCall("DCATarn_TestRightSensor", Sensor::RightSensor); }
BOOL DCATarn_TestLeftSchalter() { return SensorCall("DCATarn_TestLeftSchalter", Sensor::LeftSwitch); }
BOOL DCATarn_TestRightSchalter() { return SensorCall("DCATarn_TestRightSchalter", Sensor::RightSwitch); }

BOOL DCATarn_OneSMStep() {
  CardCall c("DCATarn_OneSMStep");
  if (c.m.head.Moving()) return FALSE;
  int64_t unit = c.m.headSpeedHigh ? c.m.geometry.highSpeedFactor : 1;
  int64_t from = c.m.head.Position();
  int64_t to = c.m.headDirection == 1 ? from + unit : from - unit;
  // The bound is the hard end, not the limit switch, so single steps can pass the switch; a step
  // too far moves nothing.
  if (to < c.m.geometry.headHardLeft || to > c.m.geometry.headHardRight) return FALSE;
  if (c.m.moves.On()) c.m.moves.Push({c.now, "head", "step", from, to});
  // No time passes: from 40000 to the right at high speed the head stands at 40005 at once.
  c.m.head.Place(to);
  return TRUE;
}

BOOL DCATarn_SetSMDirection(DWORD direction) {
  CardCall c("DCATarn_SetSMDirection", direction);
  c.m.headDirection = direction == 1 ? 1 : 0;
  return TRUE;
}

BOOL DCATarn_SetSMSpeed(BOOL high) {
  CardCall c("DCATarn_SetSMSpeed", high);
  c.m.headSpeedHigh = high != 0;
  return TRUE;
}

BOOL DCATarn_SetLDKFokusspannung(double volts) {
  CardCall c("DCATarn_SetLDKFokusspannung", volts);
  c.m.focusVolts = volts;
  return TRUE;
}
