#include "device/chw_vaj_vesk.h"

#include "commands/command_table.h"
#include "driver_log.h"

namespace rigcore {

CHwVajVesk::CHwVajVesk() {
  RIG_LOG("Konstruktor CHwVajVesk \n");
  SetSpindleAscents(0.0025, 0.0125, 0.0);
}
CHwVajVesk::~CHwVajVesk() { RIG_LOG("Destruktor CHwVajVesk \n"); }

BOOL CHwVajVesk::SetLaserPowerOn(BOOL on) { return SendKommando(KommandoCode(on == 1 ? KOM_LN : KOM_LF)); }
void CHwVajVesk::SetSMSpeedHigh(BOOL high) { StoreSMSpeedHigh(high); }
BOOL CHwVajVesk::ShutterOpenFollowUp(BOOL) { return 0; }

}  // namespace rigcore
