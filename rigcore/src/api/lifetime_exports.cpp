#include <new>

#include "api/export_guard.h"
#include "device/chw_flexo_qor.h"
#include "orv/appkey.h"
#include "orv/hdwinfo.h"
#include "rigcore/rigcore.h"
#include "rigstatus/rigstatus.h"
#include "winaid/winaid.h"

using namespace rigcore;

namespace {
constexpr const char* kSrc = "rigcore";

void DeleteObjects() {
  delete g_pStepperMotor;
  g_pStepperMotor = nullptr;
  delete g_pDevice;
  g_pDevice = nullptr;
}

// The library's start, done once with its first use rather than at load, so
// that nothing is written before the host has chosen its data folder.
void EnsureInstanceInit() {
  static bool done = false;
  if (done) return;
  done = true;
  RIG_LOG("RIGCORE.DLL InitInstance \n");
  SetAppRegistryKey(kOrvRegistryKey);
}
}  // namespace

BOOL RIGCORE_InitMaschinenType(SMASCHINENTYPE type, BOOL emulation) {
  EnsureInstanceInit();
  RIG_LOG("InitMaschinenType \n");
  HDWGUI_ShowHDWInfo(GetHdwInfoHandle(), INFO_INIT_MACHINE_TYPE, nullptr);
  HELPER_CheckForMessage();
  if (type.nType != MASCHINENTYPE_FLEXOQOR) {
    RIG_LOG("InitMaschinenType() this maschine type is not valid");
    RecordError(ERR_WRONG_MACHINE_TYPE, kSrc, __LINE__);
    HdwInfoHide();
    return FALSE;
  }
  // A second start replaces the objects of the first, pressure off first.
  if (g_pDevice || g_pStepperMotor) {
    if (g_pDevice) g_pDevice->SetFixrolScreenPressureOn(FALSE);
    DeleteObjects();
  }
  // A new device starts with its lamps as the library starts: all off.
  for (int& lamp : Globals().lampStates) lamp = 0;
  try {
    g_pDevice = new CHwFlexoQOR();
    g_pStepperMotor = new CStepperMotor(g_pDevice);
  } catch (const std::bad_alloc&) {
    DeleteObjects();
    RIG_LOG("Error during init maschine type \n");
    RecordError(ERR_INIT_MACHINE_TYPE, kSrc, __LINE__);
    HdwInfoHide();
    return FALSE;
  }
  RIGCORE_CheckKeyboard();
  BOOL result = g_pDevice->CreateCards();
  g_pDevice->SetEmulation(emulation);
  g_pStepperMotor->SetEmulation(emulation);
  g_pDevice->SetMaschinenType(type);
  HdwInfoHide();
  return result;
}

BOOL RIGCORE_InitHardware(int32_t) {
  RIG_LOG("RIGCORE_InitHardware \n");
  if (!g_pDevice) {
    RIG_LOG("device pointer is zero \n");
    RecordError(ERR_NO_DEVICE, kSrc, __LINE__);
    return FALSE;
  }
  if (!g_pDevice->MaschineEin()) return FALSE;
  g_pDevice->InitSpindleAscents();
  HdwInfoHide();
  return TRUE;
}

BOOL RIGCORE_ClearMaschinenType() {
  RIG_LOG("RIGCORE_ClearMaschinenType begin \n");
  if (g_pDevice) RIGCORE_SetFixrolScreenPressureOn(FALSE);
  DeleteObjects();
  HdwInfoHide();
  RIG_LOG("RIGCORE_ClearMaschinenType finished \n");
  return TRUE;
}

BOOL RIGCORE_GetMaschinenType(SMASCHINENTYPE* type) {
  if (!g_pDevice || !type) return FALSE;
  *type = g_pDevice->GetMaschinenType();
  return TRUE;
}

BOOL RIGCORE_InitMachine() { return TRUE; }
