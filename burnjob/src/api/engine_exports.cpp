/*
 * Gives a host program its entry points for initialising the library, running an engraving or a
 * focus test, and watching or steering the run. ORVLYXIO_InitLyxioSoftware has to succeed first:
 * it fills the state behind Lib() that these functions share and sets the flag Initialised tests,
 * which ORVLYXIO_ClearLyxio drops again. The engine pointer in that state doubles as the sign of a
 * run in progress, and RunActive uses it to turn a second run away. The work itself is handed on
 * to EngraveAllFiles, UserAction and the engine made by CreateLyxObjects.
 */
#include <new>

#include "burnjob/burnjob.h"
#include "engines/eng_the_files.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "run/engine_run.h"
#include "run/library_state.h"
#include "run/user_actions.h"
#include "toolpad/toolpad.h"

using namespace burnjob;

namespace {
constexpr double kPi = 3.14159265359;

// The library's start, logged at the host's first call rather than at load,
// so that nothing is written before the host has chosen its data folder.
void EnsureInstanceInit() {
  static bool done = false;
  if (done) return;
  done = true;
  ORVERROR_WriteToLOGFile("BURNJOB.DLL InitInstance \n");
}

// A run or focus test started from inside a run would overwrite the running
// one's record and free its engine on the way out: refused, the run untouched.
bool RunActive(const char* name) {
  if (!Lib().engine) return false;
  ORVERROR_WriteToLOGFile("%s: g_pCDoTheFiles already exist \n", name);
  RecordError(ERR_ENGINE_EXISTS, kSrcApi, __LINE__);
  return true;
}

// The exports that reach the machine or the engine's record need the init.
bool Initialised(const char* name) {
  if (Lib().initialised) return true;
  ORVERROR_WriteToLOGFile("%s: engine not initialised \n", name);
  RecordError(ERR_NO_INIT_BLOCK, kSrcApi, __LINE__);
  return false;
}
}  // namespace

BOOL ORVLYXIO_InitLyxioSoftware(SENGRAVEINIT* init) {
  EnsureInstanceInit();
  LibraryState& lib = Lib();
  ORVERROR_WriteToLOGFile("ORVLYXIO_InitLyxioSoftware begin \n");
  // Dropped before anything can fail, so an early return leaves the guarded exports closed, even
  // when an earlier init had succeeded.
  lib.initialised = false;
  if (!init) {
    ORVERROR_WriteToLOGFile("InitLyxio() zero pointer !! \n");
    RecordError(ERR_NO_INIT_BLOCK, kSrcApi, __LINE__);
    return FALSE;
  }
  // Only the pointer is kept. The block stays the host's and must outlive the library's use of it,
  // since ReportDeviceError reads its callback during a run.
  lib.initBlock = init;
  // Replaces and frees the setup of an earlier init.
  lib.setup.reset(new (std::nothrow) CEngraveSetup);
  if (!lib.setup) {
    ORVERROR_WriteToLOGFile("could not create object CEngraveSetup \n");
    RecordError(ERR_OUT_OF_MEMORY, kSrcApi, __LINE__);
    return FALSE;
  }
  BOOL identified = ORVDEVIC_InitEngraver(init->bEmulation);
  if (!identified) return identified;
  // Errors recorded up to here are dropped once the engraver is identified; left in place, they
  // would make CheckKeyboard and InitProgress end the next run.
  ORVERROR_ClearError();
  lib.utilsInit.bEmulation = init->bEmulation;
  lib.utilsInit.pfnHdwCallback = init->pfnHdwCallback;
  ORVDEVIC_SetHDWCallback(init->pfnHdwCallback);
  BOOL utils = ORVUTILS_InitUtils(&lib.utilsInit);
  if (!utils) return utils;
  lib.initialised = true;
  ORVERROR_WriteToLOGFile("ORVLYXIO_InitLyxioSoftware correct finished \n");
  return TRUE;
}

BOOL ORVLYXIO_InitLyxioHardware() {
  if (!Initialised("ORVLYXIO_InitLyxioHardware")) return FALSE;
  return ORVDEVIC_InitHardware() ? TRUE : FALSE;
}

// Needs no earlier init, so it can also clear up after one that failed halfway.
BOOL ORVLYXIO_ClearLyxio() {
  ORVERROR_WriteToLOGFile("ORVLYXIO_ClearLyxio \n");
  ORVUTILS_ClearUtils();
  Lib().initialised = false;
  return ORVDEVIC_ClearMaschinenType();
}

BOOL ORVLYXIO_EngraveAllFiles(CEngraveSetup* setup, DWORD_PTR userData) {
  // A refused call returns before the lamp is touched, so it cannot change what the lamp shows for
  // the run in progress.
  if (!Initialised("ORVLYXIO_EngraveAllFiles") || RunActive("ORVLYXIO_EngraveAllFiles")) return FALSE;
  BOOL result = EngraveAllFiles(setup, userData);
  ORVERROR_WriteToLOGFile("ORVLYXIO_EngraveAllFiles finished \n");
  ORVDEVIC_SetStatusLamp(STATUSLAMP_GREENRED, result == 1 ? TRUE : FALSE);
  return result;
}

void ORVLYXIO_UserAction(WORD action) {
  if (!Initialised("ORVLYXIO_UserAction")) return;
  UserAction(action);
}

BOOL ORVLYXIO_IsEngraving() {
  // FALSE during a pause too, although the engine still exists and a new run would be refused.
  return Lib().engine && Lib().engraveState == ENGRAVESTATE_RUNNING ? TRUE : FALSE;
}

// Sets no engrave state itself: it sends the host an error value and then tells it to disable
// continue. ORVLYXIO_EnableContinue reverses the second message.
BOOL ORVLYXIO_PauseEngraving() {
  if (!Lib().engine) return FALSE;
  SendInfoValue(GUIMSG_ERROR, static_cast<double>(ERR_SYSTEM_STATUS));
  SendInfoValue(GUIMSG_CONTINUEENABLE, 0.0);
  return TRUE;
}

BOOL ORVLYXIO_EnableContinue() {
  if (!Lib().engine) return FALSE;
  SendInfoValue(GUIMSG_CONTINUEENABLE, 1.0);
  return TRUE;
}

BOOL ORVLYXIO_ClearStatusLamp() {
  if (!Initialised("ORVLYXIO_ClearStatusLamp")) return FALSE;
  return ORVDEVIC_SetStatusLamp(STATUSLAMP_GREENRED, TRUE);
}

BOOL ORVLYXIO_CheckSystemStatus(int mode, int parameter) {
  if (!Initialised("ORVLYXIO_CheckSystemStatus")) return FALSE;
  return ORVDEVIC_CheckSystemStatus(static_cast<DWORD>(mode), static_cast<DWORD>(parameter));
}

BOOL ORVLYXIO_CheckSystemStatusForPause() {
  if (!Initialised("ORVLYXIO_CheckSystemStatusForPause")) return FALSE;
  return ORVDEVIC_CheckForPauseBecauseOfWaterORTemperature();
}

BOOL ORVLYXIO_FokusTest(CEngraveSetup* setup, WORD focusUM, DWORD_PTR userData) {
  if (!Initialised("ORVLYXIO_FokusTest")) return FALSE;
  LibraryState& lib = Lib();
  if (!setup) {
    ORVERROR_WriteToLOGFile("ORVLYXIO_FokusTest() no pointer to SetupParameter !! \n");
    return FALSE;
  }
  if (RunActive("ORVLYXIO_FokusTest")) return FALSE;
  const double umfang = setup->dbUmfang;
  // The negated range test also refuses a NaN circumference, which would slip through two plain
  // out-of-range comparisons.
  if (!(umfang >= HDWSETUP_GetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM) &&
        umfang <= HDWSETUP_GetSetupValue(SETUP_CIRCUMFERENCE_MAX_MM))) {
    ORVERROR_WriteToLOGFile("ORVLYXIO_FokusTest() repeat out of range \n");
    RecordError(ERR_FOCUS_TEST_RANGE, kSrcApi, __LINE__);
    return FALSE;
  }
  // The test works on the library's own copy, so the circumference changed below does not reach
  // the host's setup.
  ORVERROR_WriteToLOGFile("copy engrave data to local structure \n");
  *lib.setup = *setup;
  BOOL result = FALSE;
  if (CreateLyxObjects(userData)) {
    // The surface lies dbThickness further out, so the circumference grows by 2 * pi * thickness:
    // 640 mm with 0.5 mm thickness becomes about 643.14 mm. The range check above applies to the
    // value without this addition.
    lib.setup->dbUmfang += 2.0 * kPi * lib.setup->dbThickness;
    result = lib.engine->SetFokus(static_cast<double>(focusUM)) ? TRUE : FALSE;
  }
  // Reached whether or not the objects were created, so a half-finished creation is cleared up
  // too.
  ClearLyxObjects();
  return result;
}

BOOL ORVLYXIO_ShotFokusringe(int, int) { return TRUE; }
BOOL ORVLYXIO_ShotPowerringe(int, int) { return TRUE; }

BOOL ORVLYXIO_SmTest(int) {
  if (!Initialised("ORVLYXIO_SmTest")) return FALSE;
  return ORVUTILS_Utilities(UTILITY_STEPPER_TEST, 0.0, nullptr);
}

BOOL ORVLYXIO_PreTranslateMessage(void* message) {
  const SHostHooks& hooks = Lib().hooks;
  return hooks.pfnPreTranslateMessage ? hooks.pfnPreTranslateMessage(message) : FALSE;
}

// The hook receives counts from 0 to 999 at most. The result is FALSE however the loop ended, so
// the hook's wish for more idle time is not passed on.
BOOL ORVLYXIO_OnIdle() {
  const SHostHooks& hooks = Lib().hooks;
  if (!hooks.pfnOnIdle) return FALSE;
  // Bounded: a host that always wants more idle time does not hang the caller.
  for (long count = 0; count < 1000 && hooks.pfnOnIdle(count); ++count) {
  }
  return FALSE;
}

void ORVLYXIO_SetHost(SHostState* state, const SHostHooks* hooks) {
  EnsureInstanceInit();
  LibraryState& lib = Lib();
  // The state is used through the host's pointer and must stay alive, while the hooks are copied.
  // A null state falls back to the library's own, and null hooks remove the earlier ones.
  lib.host = state ? state : &lib.ownHost;
  lib.hooks = hooks ? *hooks : SHostHooks{};
}

void ORVLYXIO_SetEngineFactoryForTests(int group, EngineFactory factory) { SetEngineFactory(group, factory); }
