#include "faultbook/faultbook.h"
#include "orv/appkey.h"
#include "machine_identification.h"
#include "rigcore/rigcore.h"
#include "rigswitch/rigswitch.h"

using rigswitch::IdentifyMachine;

namespace {
// The library's start, with its first use rather than at load, so that
// nothing is written before the host has chosen its data folder.
void EnsureInstanceInit() {
  static bool done = false;
  if (done) return;
  done = true;
  ORVERROR_WriteToLOGFile("RIGSWITCH.DLL InitInstance \n");
  SetAppRegistryKey(kOrvRegistryKey);
}

// Identification as the type and group queries run it: a first try and, when
// it fails, a second one; the record's field as it then stands.
SMASCHINENTYPE CurrentType() {
  SMASCHINENTYPE t{};
  if (!IdentifyMachine(&t, true)) IdentifyMachine(&t, false);
  return t;
}
}  // namespace

BOOL ORVDEVIC_InitEngraver(BOOL emulation) {
  EnsureInstanceInit();
  SMASCHINENTYPE t{};
  if (!IdentifyMachine(&t, true)) {
    ORVERROR_WriteToLOGFile("RIGCORE_InitEngraver this maschine type is not valid \n");
    ORVERROR_SetLastDebugError(ERR_WRONG_MACHINE_TYPE, 0, "ORVDEVIC", __LINE__);
    return FALSE;
  }
  return RIGCORE_InitMaschinenType(t, emulation);
}

WORD ORVDEVIC_GetMaschinenType() { return static_cast<WORD>(CurrentType().nType); }

int32_t ORVDEVIC_GetMaschinenGruppe() { return CurrentType().nGruppe; }
