/*
 * Holds the one state object shared by the whole library, with the calls that read it, change it
 * or report from it. Messages to the operator application run through SendInfoValue, which hands
 * code, value and the engine's context to the init block's callback.
 */
#include "run/library_state.h"

#include <cstdio>

#include "engines/eng_the_files.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "rigstatus/rigstatus.h"
#include "winsys/winsys.h"

namespace burnjob {

// The object is built on the first call, so code that runs during static initialisation can use it
// too.
LibraryState& Lib() {
  static LibraryState state;
  return state;
}

void RecordError(DWORD code, const char* source, int line) { ORVERROR_SetLastDebugError(code, 0, source, line); }

void SetEngraveState(int state) {
  LibraryState& lib = Lib();
  lib.engraveState = state;
  // The state is stored even without an engine, but then no message goes out. With one, STARTING
  // and PAUSED send 0.0, RUNNING and STOPPED 1.0.
  if (!lib.engine) return;
  bool pauseEnabled = state == ENGRAVESTATE_RUNNING || state == ENGRAVESTATE_STOPPED;
  SendInfoValue(GUIMSG_PAUSEENABLE, pauseEnabled ? 1.0 : 0.0);
}

int GetEngraveState() { return Lib().engraveState; }
CEngraveSetup* EngineSetup() { return Lib().setup.get(); }
SHostState* HostState() { return Lib().host; }

void BroadcastLaserValues() {
  if (Lib().hooks.pfnBroadcastLaserValues) Lib().hooks.pfnBroadcastLaserValues();
}

double& CurrentSpeedMS() { return Lib().currentSpeedMS; }

void ResetSpeeds() {
  Lib().currentSpeedMS = 0.0;
  Lib().startUpSpeedMS = 0.0;
}

// Without an engine the context passed on is 0.
int SendInfoValue(WORD code, double value) {
  const LibraryState& lib = Lib();
  if (lib.initBlock && lib.initBlock->pfnHdwCallback)
    lib.initBlock->pfnHdwCallback(code, value, lib.engine ? lib.engine->GetCallbackContext() : 0);
  return 1;
}

// The callback is called in any case: an unlisted code, or a missing engine, sends 0.0.
int SendInfo(WORD code) {
  const CEngTheFiles* e = Lib().engine;
  double value = 0.0;
  if (e) {
    switch (code) {
      case GUIMSG_CURRENTFILE: value = e->GetFile(); break;
      case GUIMSG_HEADPOSITION: value = e->GetHeadPosMM(); break;
      case GUIMSG_ROWSDONE: value = static_cast<double>(e->GetRowsDone()); break;
      case GUIMSG_ROWSTOTAL: value = static_cast<double>(e->GetRowsTotal()); break;
      default: break;
    }
  }
  return SendInfoValue(code, value);
}

void ShowLogText(const char* format, ...) {
  char text[120];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The finished text goes through "%s", so a percent sign in it is not read as a format again.
  ORVERROR_WriteToLOGFile("%s", text);
  DWORD handle = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
  HDWGUI_ShowHDWInfo(handle, INFO_TEXT, text);
  // The operator reads it; nothing is pumped meanwhile.
  winsys::Sleep(4000);
  HDWGUI_HideHDWInfo(handle);
  HDWGUI_ShowHDWInfo(INFO_WINDOW_FINISH, 0, nullptr);
}

}  // namespace burnjob
