#pragma once

// The library-wide state of the engine and the services every engine class
// uses. Exported for the engine classes outside the library (tests).

#include <cstdarg>
#include <memory>

#include "burnjob/burnjob.h"
#include "orv/export.h"
#include "orv/hoststate.h"
#include "toolpad/toolpad.h"

class CEngTheFiles;

namespace burnjob {

struct LibraryState {
  SENGRAVEINIT* initBlock = nullptr;
  bool initialised = false;  // the last ORVLYXIO_InitLyxioSoftware succeeded
  std::unique_ptr<CEngraveSetup> setup;  // g_pCSetup, lives until the library unloads
  CEngTheFiles* engine = nullptr;  // g_pCDoTheFiles
  int engraveState = ENGRAVESTATE_STOPPED;
  double currentSpeedMS = 0.0;
  double startUpSpeedMS = 0.0;
  SUTILSINIT utilsInit;
  // Progress throttling and the calibration steps kept over the passes.
  double lastProgressPosMM = 0.0;
  int lastProgressPercent = 0;
  int32_t keptCalibSteps = 0;
  SHostState ownHost;
  SHostState* host = &ownHost;
  SHostHooks hooks;
};

LibraryState& Lib();

// Stores the state and tells the callback whether pause may be pressed.
ORV_EXPORT void SetEngraveState(int state);
ORV_EXPORT int GetEngraveState();
// The engine's copy of the engraving record (null before init).
ORV_EXPORT CEngraveSetup* EngineSetup();
ORV_EXPORT SHostState* HostState();
ORV_EXPORT void BroadcastLaserValues();
ORV_EXPORT double& CurrentSpeedMS();
ORV_EXPORT void ResetSpeeds();

// Calls the init block's callback (when set) with the engine's context; 1.
ORV_EXPORT int SendInfoValue(WORD code, double value);
// The value from the engine: file index, head position, rows done or total.
ORV_EXPORT int SendInfo(WORD code);

// A text the operator must see: logged, shown for 4 s in an info window.
// The formatted text is cut at 119 characters.
ORV_EXPORT void ShowLogText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Records an error with its source and line.
void RecordError(DWORD code, const char* source, int line);

}  // namespace burnjob
