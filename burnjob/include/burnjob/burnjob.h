#pragma once

// The engraving engine: initialised once with the init block, then one
// blocking call per output run; pause, continue and stop arrive from inside
// the run's message pumping. Progress and state go to the callback of the
// init block.

#include "burnjob/engrave_records.h"
#include "orv/export.h"
#include "orv/hoststate.h"
#include "orv/wintypes.h"

// Callback codes (GUIMSG_HEADCALIBRATED, 102, is the tool library's).
constexpr WORD GUIMSG_CURRENTFILE = 2;
constexpr WORD GUIMSG_HEADPOSITION = 7;
constexpr WORD GUIMSG_ROWSDONE = 8;
constexpr WORD GUIMSG_ROWSTOTAL = 9;
constexpr WORD GUIMSG_ERROR = 11;
constexpr WORD GUIMSG_PAUSEENABLE = 12;
constexpr WORD GUIMSG_CONTINUEENABLE = 13;

// Operator actions of ORVLYXIO_UserAction.
constexpr WORD USERACTION_PAUSE = 'P';
constexpr WORD USERACTION_CONTINUE = 'C';
constexpr WORD USERACTION_STOP = 'S';

// The library-wide engrave state.
constexpr int ENGRAVESTATE_RUNNING = 0;
constexpr int ENGRAVESTATE_STARTING = 1;
constexpr int ENGRAVESTATE_STOPPED = 2;
constexpr int ENGRAVESTATE_PAUSED = 3;

// Every export except the resolution list, the message and idle hooks and
// ORVLYXIO_SetHost needs a successful ORVLYXIO_InitLyxioSoftware first;
// before it they record ERR_NO_INIT_BLOCK and return 0.
ORV_EXPORT BOOL ORVLYXIO_InitLyxioSoftware(SENGRAVEINIT* init);
ORV_EXPORT BOOL ORVLYXIO_InitLyxioHardware();
ORV_EXPORT BOOL ORVLYXIO_ClearLyxio();
ORV_EXPORT BOOL ORVLYXIO_EngraveAllFiles(CEngraveSetup* setup, DWORD_PTR userData);
ORV_EXPORT void ORVLYXIO_UserAction(WORD action);
ORV_EXPORT BOOL ORVLYXIO_IsEngraving();
ORV_EXPORT BOOL ORVLYXIO_PauseEngraving();
ORV_EXPORT BOOL ORVLYXIO_EnableContinue();
ORV_EXPORT BOOL ORVLYXIO_ClearStatusLamp();
ORV_EXPORT BOOL ORVLYXIO_CheckSystemStatus(int mode, int parameter);
ORV_EXPORT BOOL ORVLYXIO_CheckSystemStatusForPause();
ORV_EXPORT BOOL ORVLYXIO_FokusTest(CEngraveSetup* setup, WORD focusUM, DWORD_PTR userData);
// out (when not null) holds RESOLUTION_LIST_MAX entries; returns the count.
ORV_EXPORT int ORVLYXIO_GenerateMultibeamResolutions(SRESOLUTIONENTRY* out, int valveCount,
                                                      double valveDistanceMM);
ORV_EXPORT BOOL ORVLYXIO_ShotFokusringe(int a, int b);
ORV_EXPORT BOOL ORVLYXIO_ShotPowerringe(int a, int b);
ORV_EXPORT BOOL ORVLYXIO_SmTest(int ignored);
ORV_EXPORT BOOL ORVLYXIO_PreTranslateMessage(void* message);
ORV_EXPORT BOOL ORVLYXIO_OnIdle();

// The host application: its state record (written by the engine while it
// runs) and its hooks. nullptr for either restores the engine's own record or
// no hooks. The record must outlive its registration.
ORV_EXPORT void ORVLYXIO_SetHost(SHostState* state, const SHostHooks* hooks);

// Test seam: engines for machine groups 2 to 6 made by this factory instead
// of the library's (nullptr removes it). A group without an engine class
// fails with ERR_WRONG_MACHINE_TYPE.
class CEngTheFiles;
using EngineFactory = CEngTheFiles* (*)();
ORV_EXPORT void ORVLYXIO_SetEngineFactoryForTests(int group, EngineFactory factory);
