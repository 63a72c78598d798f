// Pause, continue and stop as they arrive from the operator's buttons, nested
// inside the run's message pumping.

#include "run/user_actions.h"

#include "engines/eng_the_files.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "winsys/winsys.h"

namespace burnjob {
namespace {

// Takes the pending error off and hands it to the operator application.
void ReportPendingError() {
  if (!ORVERROR_IsError()) return;
  DWORD code = ORVERROR_GetLastError();
  ORVERROR_ClearError();
  SendInfoValue(GUIMSG_ERROR, static_cast<double>(code));
}

// Records the user's stop unless an error already ends the run.
void RecordUserStop(const char* action) {
  if (!ORVERROR_IsError()) {
    RecordError(ERR_USER_STOP, kSrcApi, __LINE__);
    ORVERROR_WriteToLOGFile("ORVLYXIO_UserAction '%s' ; terminated by User \n", action);
  } else {
    ORVERROR_WriteToLOGFile("ORVLYXIO_UserAction '%s' ; some Error is already setted \n", action);
  }
}

// The waits of a pause or a continue pump messages, so a stop can arrive in
// them: it has ended the run, and nothing after the wait may take that back.
// The machine is left as the stop left it (shutter closed, drum off).
bool StoppedMeanwhile(int stateBefore, const char* action) {
  if (Lib().engraveState == stateBefore) return false;
  ORVDEVIC_SetShutterOpen(FALSE);
  ORVDEVIC_MotorOff();
  ORVERROR_WriteToLOGFile("ORVLYXIO_UserAction '%s' ; stopped while it was being taken \n", action);
  return true;
}

void Pause() {
  LibraryState& lib = Lib();
  if (lib.engraveState == ENGRAVESTATE_RUNNING) {
    ORVERROR_WriteToLOGFile("ORVLYXIO_UserAction 'PAUSE' \n");
    ORVDEVIC_WaitForTurnOffPossible();
    if (StoppedMeanwhile(ENGRAVESTATE_RUNNING, "PAUSE")) return;
    ORVDEVIC_WaitForTurnOffPossible();
    if (StoppedMeanwhile(ENGRAVESTATE_RUNNING, "PAUSE")) return;
    ORVDEVIC_SetShutterOpen(FALSE);
    ORVDEVIC_MotorOff();
    if (StoppedMeanwhile(ENGRAVESTATE_RUNNING, "PAUSE")) return;
    SetEngraveState(ENGRAVESTATE_PAUSED);
    if (lib.engine) {
      lib.engine->SetPauseMode(TRUE);
      lib.engine->HideInfo();
      lib.engine->ShowProgress(1, 1.0, 1);
    }
  } else if (lib.engraveState == ENGRAVESTATE_STARTING) {
    RecordUserStop("PAUSE");
    ORVDEVIC_SetShutterOpen(FALSE);
    ORVDEVIC_MotorOff();
    if (lib.engine) lib.engine->SetPauseMode(TRUE);
    SetEngraveState(ENGRAVESTATE_STOPPED);
  }
}

void Stop() {
  LibraryState& lib = Lib();
  RecordUserStop("STOP");
  if (lib.engraveState == ENGRAVESTATE_RUNNING) ORVDEVIC_WaitForTurnOffPossible();
  if (!lib.engine) ORVDEVIC_MotorStop();
  ORVDEVIC_SetShutterOpen(FALSE);
  ORVDEVIC_MotorOff();
  SetEngraveState(ENGRAVESTATE_STOPPED);
}

void Continue() {
  LibraryState& lib = Lib();
  if (lib.engraveState != ENGRAVESTATE_PAUSED) return;
  ORVERROR_WriteToLOGFile("CONTINUE \n");
  ORVDEVIC_SetQuit();
  winsys::Sleep(100);
  const BOOL ready = ORVDEVIC_GetDeviceReady();
  if (StoppedMeanwhile(ENGRAVESTATE_PAUSED, "CONTINUE")) return;
  if (!ready) {
    ReportPendingError();
    return;
  }
  SetEngraveState(ENGRAVESTATE_STARTING);
  BOOL laser = ORVDEVIC_SetLaserPowerOn(TRUE);
  if (StoppedMeanwhile(ENGRAVESTATE_STARTING, "CONTINUE")) return;
  if (HDWSETUP_GetSetupValue(SETUP_SCREEN_AIR) != 0.0) ORVDEVIC_SetFixrolScreenPressureOn(TRUE);
  double umfang = lib.setup ? lib.setup->dbUmfang : 0.0;
  BOOL drum = ORVDEVIC_StartingUp(lib.currentSpeedMS, lib.currentSpeedMS, umfang);
  if (StoppedMeanwhile(ENGRAVESTATE_STARTING, "CONTINUE")) return;
  // Engraving resumes only on a lit laser and a drum at speed; otherwise the
  // run stays paused so that the operator can try again.
  if (laser == TRUE && drum == TRUE) {
    ORVDEVIC_SetShutterOpen(TRUE);
    if (lib.engine) lib.engine->SetPauseMode(FALSE);
    SetEngraveState(ENGRAVESTATE_RUNNING);
    return;
  }
  ORVERROR_WriteToLOGFile("CONTINUE failed: laser %d drum start-up %d \n", laser, drum);
  SetEngraveState(ENGRAVESTATE_PAUSED);
  ReportPendingError();
}

}  // namespace

void UserAction(WORD action) {
  switch (action) {
    case USERACTION_PAUSE: Pause(); break;
    case USERACTION_CONTINUE: Continue(); break;
    case USERACTION_STOP: Stop(); break;
    default: break;
  }
}

}  // namespace burnjob
