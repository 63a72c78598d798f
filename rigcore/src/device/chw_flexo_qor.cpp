/*
 * Gives the flexo machine its own behaviour where it departs from CHwMultibeam, such as suction
 * reading, pressure, shutter timing and lamps. Readings are asked by table row through AskRow and
 * parsed from a short text answer; switching goes out through SendRow, SendLamp or the card
 * functions. The pressure flag in the object and the lamp states in Globals() outlive a call and
 * let a repeated request return without sending.
 */
#include "device/chw_flexo_qor.h"

#include <algorithm>
#include <string>

#include "commands/command_table.h"
#include "device/status_rules.h"
#include "device/suction.h"
#include "driver_log.h"
#include "faultbook/faultbook.h"
#include "globals.h"
#include "iocards/iocards.h"
#include "winsys/winsys.h"

namespace rigcore {
namespace {
constexpr const char* kSrc = "CHwFlexoQOR";
}  // namespace

CHwFlexoQOR::CHwFlexoQOR() {
  RIG_LOG("Konstruktor CHwFlexoQOR \n");
  SetSpindleAscents(0.0025, 0.0125, 0.005);
}
CHwFlexoQOR::~CHwFlexoQOR() { RIG_LOG("Destruktor CHwFlexoQOR \n"); }

BOOL CHwFlexoQOR::GravurVorbereiten(SGRAVURVORBEREITEN record) {
  RIG_LOG("CHwFlexoQOR EPU_GravurVorbereiten \n");
  // All three card calls run before their results are combined, so a failure in the first does not
  // keep the other two from being tried.
  BOOL prepared = MBUTarn_GravurVorbereiten();
  BOOL height = MBUTarn_SetPlotHeightPI(record.dwPlotHeightPI);
  BOOL format = MBUTarn_WriteAMUValues(record.dwDataFormat);
  return prepared && height && format ? TRUE : FALSE;
}

BOOL CHwFlexoQOR::BlockSwabNecessary() { return FALSE; }

BOOL CHwFlexoQOR::GetAbsaugValue(WORD* value, WORD* level) {
  if (!value || !level) return FALSE;
  if (ORVERROR_IsError()) {
    *value = 0;
    return FALSE;
  }
  SuctionReading r;
  BOOL result = TRUE;
  if (IsEmulation()) {
    r = {222, 255, 160};
  } else {
    char answer[kAnswerSize];
    // A reading that is not three digits is no reading: refused, not guessed.
    if (!AskRow(KOM_TV, answer, sizeof answer) || !ThreeDigits(answer, &r.measured)) {
      RIG_LOG("CHwFlexoQOR GetAbsaugValue no measured value \n");
      return FALSE;
    }
    // A missing or garbled limit becomes 0 and SuctionToDisplay decides whether the set is usable.
    // The return value follows the KOM_RX exchange, so value and level can be filled although
    // FALSE comes back.
    if (!AskRow(KOM_RV, answer, sizeof answer) || !ThreeDigits(answer, &r.upper)) r.upper = 0;
    result = AskRow(KOM_RX, answer, sizeof answer);
    if (!result || !ThreeDigits(answer, &r.lower)) r.lower = 0;
  }
  SuctionDisplay shown;
  if (!SuctionToDisplay(r, &shown)) {
    RIG_LOG("CHwFlexoQOR GetAbsaugValue limits %d - %d not usable \n", r.lower, r.upper);
    return FALSE;
  }
  *value = shown.value;
  *level = shown.level;
  return result;
}

double CHwFlexoQOR::GetMinStartValue(double first, double second) {
  if (IsEmulation()) return second;
  char answer[kAnswerSize];
  if (!AskRow(KOM_IP, answer, sizeof answer)) return second;
  // Bit 0 of the third character chooses: '1' is 0x31 and gives second, '0' is 0x30 and gives
  // first.
  return (static_cast<unsigned char>(answer[2]) & 0x01) ? second : first;
}

void CHwFlexoQOR::SetStatusError(const int* values) {
  RecordStatusError(StatusRulesFlexoQOR(), values, kSrc);
}

BOOL CHwFlexoQOR::TestFront() {
  BOOL sensor = TestSensor(1);
  BOOL limit = TestSchalter(1);
  if (sensor) RIG_LOG("front sensor reached \n");
  if (limit) RIG_LOG("front switch reached\n");
  return sensor || limit ? TRUE : FALSE;
}

BOOL CHwFlexoQOR::SendPressureKommando(WORD, BOOL on) {
  if (on != 0) {
    if (m_pressureOn) return TRUE;
    BOOL ok = DCATarn_SetLDKFokusspannung(0.0);
    ok = SendRow(KOM_XC1) && ok;
    ok = SendRow(KOM_YI0) && ok;
    int pressure = winsys::GetProfileInt("Air", "PressureValue", 100);
    // The setting counts tenths of a volt: 100 gives 10.0 and ten steps of 200 ms, about 2 s. With
    // 55 the ramp ends at 5.0, and below 10 no step runs.
    double target = std::clamp(pressure / 10.0, 0.0, 10.0);
    for (double volts = 1.0; volts <= target; volts += 1.0) {
      ok = DCATarn_SetLDKFokusspannung(volts) && ok;
      winsys::Sleep(200);
    }
    // The flag says the pressure is on only when it was switched on.
    if (ok) m_pressureOn = TRUE;
    return ok ? TRUE : FALSE;
  }
  // Off is sent even when the flag is already clear, and the flag drops only if all three calls
  // succeeded.
  BOOL ok = DCATarn_SetLDKFokusspannung(0.0);
  ok = SendRow(KOM_XC0) && ok;
  ok = SendRow(KOM_YI1) && ok;
  if (ok) m_pressureOn = FALSE;
  return ok ? TRUE : FALSE;
}

BOOL CHwFlexoQOR::SetShutterOpen(BOOL open) {
  return SendShutter(open, "CHwFlexoQOR", 1000);
}

BOOL CHwFlexoQOR::SendLamp(WORD row, bool on) {
  std::string text = std::string(KommandoCode(row)) + (on ? "1" : "0");
  return SendKommando(text.c_str());
}

BOOL CHwFlexoQOR::SetStatusLamp(DWORD lamp, DWORD state) {
  int* states = Globals().lampStates;
  // The bound check guards the array index; a lamp number from 3 up matches no case below and
  // still returns TRUE.
  if (lamp < 3 && states[lamp] == static_cast<int>(state)) return TRUE;
  bool on = state == 1;
  switch (lamp) {
    case 0:
      states[0] = static_cast<int>(state);
      SendLamp(KOM_LY, on);
      break;
    case 1:
      states[1] = static_cast<int>(state);
      SendLamp(KOM_LR, !on);
      SendLamp(KOM_LG, on);
      break;
    case 2:
      // The lamp test leaves the kept states of the other lamps alone.
      states[2] = static_cast<int>(state);
      // Any change of state for lamp 2 runs this, whatever the new value; emulation skips the
      // one-second hold.
      SendLamp(KOM_LR, true);
      SendLamp(KOM_LY, true);
      SendLamp(KOM_LG, true);
      if (!IsEmulation()) winsys::Sleep(1000);
      SendLamp(KOM_LR, false);
      SendLamp(KOM_LY, false);
      SendLamp(KOM_LG, false);
      break;
    default:
      break;
  }
  return TRUE;
}

BOOL CHwFlexoQOR::IsFlexoDevice() { return TRUE; }

}  // namespace rigcore
