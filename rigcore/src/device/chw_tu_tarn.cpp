/*
 * Adds the focus state and the fixing roller to the Tarn device: with a roller mounted,
 * IsFixrolChangeSpeed caps the rpm that SpeedToDriveVoltage turns into the drive voltage.
 */
#include "device/chw_tu_tarn.h"

#include "commands/command_table.h"
#include "driver_log.h"
#include "iocards/iocards.h"
#include "orv/convert.h"
#include "rigsetup/rigsetup.h"

namespace rigcore {

CHwTuTarn::CHwTuTarn() {
  RIG_LOG("Konstruktor CHwTuTarn \n");
  SetSpindleAscents(0.0125, 0.0125, 0.0);
  SetStartDelays({8, 8, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 12});
}
CHwTuTarn::~CHwTuTarn() { RIG_LOG("Destruktor CHwTuTarn \n"); }

BOOL CHwTuTarn::TestFokstat() { return IsEmulation() ? TRUE : DCATarn_TestTUFokstat(); }

BOOL CHwTuTarn::IsFixrolMounted() {
  if (IsEmulation()) return TRUE;
  char answer[kAnswerSize];
  if (!AskRow(KOM_IP, answer, sizeof answer)) return FALSE;
  // Bit 2 of the first answer byte reports the roller.
  return (static_cast<unsigned char>(answer[0]) & 0x04) ? TRUE : FALSE;
}

// TRUE means that a roller is mounted, even if the rpm was low enough to stay unchanged; rpm may
// be null.
BOOL CHwTuTarn::IsFixrolChangeSpeed(WORD* rpm) {
  if (!IsFixrolMounted()) return FALSE;
  WORD maxRpm = orv::ToInt<WORD>(HDWSETUP_GetSetupValue(SETUP_FIXROL_RPM_MAX));
  if (rpm && *rpm > maxRpm) *rpm = maxRpm;
  return TRUE;
}

BOOL CHwTuTarn::SetShutterOpen(BOOL open) {
  if (IsEmulation()) return TRUE;
  SetSWShutterOpen(open);
  return TRUE;
}

BOOL CHwTuTarn::SetLaserpulsExplizit(BOOL) { return TRUE; }

}  // namespace rigcore
