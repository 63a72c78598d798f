#include "device/chw_vaj_vesk.h"

#include "commands/command_table.h"
#include "device/status_rules.h"
#include "driver_log.h"
#include "faultbook/faultbook.h"
#include "winsys/winsys.h"

namespace rigcore {

CHwVajVesk::CHwVajVesk() {
  RIG_LOG("Konstruktor CHwVajVesk \n");
  SetSpindleAscents(0.0025, 0.0125, 0.0);
}
CHwVajVesk::~CHwVajVesk() { RIG_LOG("Destruktor CHwVajVesk \n"); }

// The exposer line has no suction reading, repeat move, lens calibration or
// engraving focus of its own.
BOOL CHwVajVesk::GetAbsaugValue(WORD*, WORD*) { return FALSE; }
BOOL CHwVajVesk::SetRapportPos(BOOL) { return FALSE; }
BOOL CHwVajVesk::SetCalibParam(double, double, int32_t) { return FALSE; }
BOOL CHwVajVesk::CPH_WEM_CalibrateHead(int32_t*) { return FALSE; }
BOOL CHwVajVesk::CPH_WEM_MoveHeadMM(double, DWORD) { return FALSE; }
BOOL CHwVajVesk::SetEngrFokus(double, DWORD, DWORD, DWORD) { return FALSE; }

void CHwVajVesk::SetStatusError(const int* values) { RecordStatusError(StatusRulesVajVesk(), values, "chwVesk"); }

BOOL CHwVajVesk::IsHeadMovePossible() { return TRUE; }

BOOL CHwVajVesk::OtherCardsInit() {
  // A machine error left from before is acknowledged; a failed acknowledge
  // must not stop the start.
  if (!m_vesk.SetQuit()) ORVERROR_ClearError();
  SetSMSpeedHigh(FALSE);
  return TRUE;
}

BOOL CHwVajVesk::SendPressureKommando(WORD row, BOOL on) {
  BOOL wasOn = on == 1 ? IsPressureOn() : FALSE;
  BOOL sent = SendRow(row);
  if (sent && on == 1 && !wasOn)
    for (int i = 0; i < 10; ++i) winsys::Sleep(100);
  RIG_LOG("CHwVajVesk SetFixrolScreenPressureOn \n");
  return sent;
}

BOOL CHwVajVesk::SetShutterOpen(BOOL open) {
  SetSWShutterOpen(open);
  return ShutterOpenFollowUp(open);
}

void CHwVajVesk::SetSMSpeedHigh(BOOL high) { StoreSMSpeedHigh(high); }

BOOL CHwVajVesk::SetLaserPowerOn(BOOL on) { return SendRow(on == 1 ? KOM_LN : KOM_LF); }

BOOL CHwVajVesk::ShutterOpenFollowUp(BOOL) { return 0; }

}  // namespace rigcore
