#include "device/chw_flexo_qor.h"

#include <string>

#include "commands/command_table.h"
#include "driver_log.h"
#include "globals.h"
#include "iocards/iocards.h"
#include "winsys/winsys.h"

namespace rigcore {

CHwFlexoQOR::CHwFlexoQOR() {
  RIG_LOG("Konstruktor CHwFlexoQOR \n");
  SetSpindleAscents(0.0025, 0.0125, 0.005);
}
CHwFlexoQOR::~CHwFlexoQOR() { RIG_LOG("Destruktor CHwFlexoQOR \n"); }

BOOL CHwFlexoQOR::GravurVorbereiten(SGRAVURVORBEREITEN record) {
  RIG_LOG("CHwFlexoQOR EPU_GravurVorbereiten \n");
  BOOL prepared = MBUTarn_GravurVorbereiten();
  BOOL height = MBUTarn_SetPlotHeightPI(record.dwPlotHeightPI);
  BOOL format = MBUTarn_WriteAMUValues(record.dwDataFormat);
  return prepared && height && format ? TRUE : FALSE;
}

BOOL CHwFlexoQOR::BlockSwabNecessary() { return FALSE; }

BOOL CHwFlexoQOR::SetShutterOpen(BOOL open) {
  if (open == 1 && m_shutterOpen) return TRUE;
  RIG_LOG("CHwFlexoQOR::SetShutterOpen '%s' \n", open == 1 ? "open" : "close");
  m_shutterOpen = open == 1;
  BOOL sent = SendKommando(KommandoCode(open == 1 ? KOM_BO : KOM_BC));
  if (open == 1) winsys::Sleep(1000);
  return sent;
}

BOOL CHwFlexoQOR::SendLamp(WORD row, bool on) {
  std::string text = std::string(KommandoCode(row)) + (on ? "1" : "0");
  return SendKommando(text.c_str());
}

BOOL CHwFlexoQOR::SetStatusLamp(DWORD lamp, DWORD state) {
  int* states = Globals().lampStates;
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
