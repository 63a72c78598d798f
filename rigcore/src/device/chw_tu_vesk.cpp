#include "device/chw_tu_vesk.h"

#include "commands/command_table.h"
#include "driver_log.h"

namespace rigcore {

CHwTuVesk::CHwTuVesk() : m_vesk(this) {
  RIG_LOG("Konstruktor CHwTuVesk \n");
  SetSpindleAscents(0.0125, 0.0125, 0.0);
}
CHwTuVesk::~CHwTuVesk() { RIG_LOG("Destruktor CHwTuVesk \n"); }

CHwVesk* CHwTuVesk::GetCHwVeskPtr() { return &m_vesk; }
BOOL CHwTuVesk::SendKommando(const char* text) { return m_vesk.SendKommando(text); }
BOOL CHwTuVesk::SendKommandoWithAnswer(const char* text, char* answer) {
  return m_vesk.SendKommandoWithAnswer(text, answer);
}
BOOL CHwTuVesk::GetDrumSpeed(WORD* rpm) { return m_vesk.GetDrumSpeed(rpm); }
BOOL CHwTuVesk::WaitForDrumSpeed(WORD rpm, WORD previousRpm) {
  return m_vesk.WaitForDrumSpeed(rpm, previousRpm);
}
BOOL CHwTuVesk::SetFixrolScreenPressureOn(BOOL on) {
  return SendPressureKommando(on == 1 ? KOM_BU : KOM_DI, on);
}

}  // namespace rigcore
