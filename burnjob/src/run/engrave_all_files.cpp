/*
 * Carries out one output job: it checks the caller's record, copies it into the library state, has
 * the engine created and then runs start moves, protocol header, the files of each pass and the
 * closing steps. Success travels as a BOOL from phase to phase, and a failure keeps the later
 * engraving phases from starting. Once the start-up checks have passed, the closing steps follow
 * even a failed run, and the engine is cleared away at the end.
 */
#include "engines/eng_the_files.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "orv/hdwinfo.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/engine_run.h"
#include "run/library_state.h"
#include "toolpad/toolpad.h"
#include "winsys/winsys.h"

namespace burnjob {
namespace {

void RequestPriority(winsys::Priority priority, const char* name) {
  // A refusal costs timing margin only; the file is engraved all the same.
  if (!winsys::RequestProcessPriority(priority))
    ORVERROR_WriteToLOGFile("EngraveAllFiles: process priority %s refused \n", name);
}

// Exceptions stop here, so the priority drops back to normal and the run still reaches its closing
// steps. An error recorded before the throw is kept as the closer cause; ERR_INTERNAL is recorded
// only when there is none.
BOOL EngraveOneFileRaised(CEngTheFiles& engine) {
  BOOL ok = FALSE;
  RequestPriority(winsys::Priority::High, "high");
  try {
    ok = engine.EngraveOneFile() ? TRUE : FALSE;
  } catch (...) {
    ORVERROR_WriteToLOGFile("EngraveAllFiles: exception while engraving file %d \n", engine.GetFile());
    if (!ORVERROR_IsError()) RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
    ok = FALSE;
  }
  RequestPriority(winsys::Priority::Normal, "normal");
  return ok;
}

BOOL GoHomeFirst(CEngTheFiles& engine) {
  HDWGUI_ShowHDWInfo(engine.GetInfoHandle(), INFO_GO_HOME, nullptr);
  // The && keeps the head from going home when SetRapportPos has failed.
  return ORVDEVIC_SetRapportPos(TRUE) && ORVDEVIC_GoHome() ? TRUE : FALSE;
}

BOOL MovesBefore(CEngTheFiles& engine, const CEngraveSetup& setup) {
  // A test output moves nothing, and that counts as success.
  if (setup.bTestOutput) return TRUE;
  BOOL ok = TRUE;
  if (HDWSETUP_GetSetupValue(SETUP_REFERENCE_FIRST) != 0.0) ok = GoHomeFirst(engine);
  if (ok) ok = engine.MoveToEngStartXPosition() ? TRUE : FALSE;
  if (ok) ok = engine.HeadStillInTravel("move to the start");
  return ok;
}

// With 2 passes and 3 files the order is files 0, 1, 2 of pass 0, then the same files of pass 1. A
// failed file ends both loops, though NextPass is still called for its pass. Whether the resume
// point was reached is asked only when every file succeeded.
BOOL Passes(CEngTheFiles& engine, const CEngraveSetup& setup, int passes) {
  BOOL ok = TRUE;
  for (int pass = 0; pass < passes && ok == TRUE; ++pass) {
    engine.SetPass(pass);
    for (int file = 0; file < setup.wFileCount && ok == TRUE; ++file) {
      engine.SetFile(file);
      ORVDEVIC_SetSMDirection(1);
      ok = EngraveOneFileRaised(engine);
    }
    engine.NextPass();
  }
  return ok == TRUE ? engine.CheckResumeReached() : ok;
}

// After the passes: motor off always; the moves and the protocol only for a
// run that went through.
BOOL EndOfRun(CEngTheFiles& engine, const CEngraveSetup& setup, BOOL ok) {
  engine.EndPasses();
  engine.StopRun();
  // The recorded error decides here, not ok. The moves stand to the left of &&, so they run even
  // when ok is already FALSE.
  if (!ORVERROR_IsError() && !setup.bTestOutput) {
    ORVDEVIC_SetFixrolScreenPressureOn(FALSE);
    // A failed file stays failed, whatever the moves after it report.
    ok = engine.FinishEngraving() && ok ? TRUE : FALSE;
    if (HDWSETUP_GetSetupValue(SETUP_REFERENCE_AFTER_ENGRAVE) != 0.0)
      ok = GoHomeFirst(engine) && ok ? TRUE : FALSE;
  }
  // A successful test output skips the moves above but still prints its protocol.
  if (ok == TRUE) {
    ResetSpeeds();
    ok = engine.ProtocolPrint() ? TRUE : FALSE;
  }
  return ok;
}

BOOL RunWithEngine(CEngTheFiles& engine, const CEngraveSetup& setup, int passes) {
  SetEngraveState(ENGRAVESTATE_STARTING);
  if (!engine.InitProgress() || !engine.SetPauseMode(TRUE) || !ORVDEVIC_GetDeviceReady()) {
    // Nothing was started; the state must not stay STARTING for the next run.
    SetEngraveState(ENGRAVESTATE_STOPPED);
    return FALSE;
  }
  engine.KeepCalibSteps(TRUE);
  // A resume the job cannot reach moves nothing.
  BOOL ok = engine.RefuseUnreachableResume() && (setup.bTestOutput || engine.RefuseHeadOffTravel())
                ? MovesBefore(engine, setup)
                : FALSE;
  ORVDEVIC_SetSMDirection(1);
  if (ok == TRUE) {
    SendInfo(GUIMSG_ROWSTOTAL);
    ok = engine.ProtocolHeader() ? TRUE : FALSE;
    if (ok == TRUE) ok = Passes(engine, setup, passes);
  }
  // Also reached with ok FALSE after a refused resume or a failed move, so the engine is stopped
  // in those cases too.
  return EndOfRun(engine, setup, ok);
}

}  // namespace

BOOL EngraveAllFiles(const CEngraveSetup* record, DWORD_PTR userData) {
  LibraryState& lib = Lib();
  HDWGUI_ShowHDWInfo(INFO_WINDOW_FINISH, 0, nullptr);
  ORVUTILS_StopGoHomeNoWait();
  // A pass count of 0 is taken as 1 and written back, so later readers of the setup value see the
  // same number. A negative count is refused further down.
  int passes = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT));
  if (passes == 0) {
    passes = 1;
    HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 1.0);
  }
  if (!record) {
    ORVERROR_WriteToLOGFile("EngraveAllFiles() no pointer to SetupParameter !! \n");
    return FALSE;
  }

  if (record->wFileCount == 0 || record->wFileCount > ENGRAVESETUP_MAX_FILES || passes < 0) {
    ORVERROR_WriteToLOGFile("EngraveAllFiles() %u files, %d passes not possible \n", record->wFileCount, passes);
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
    return FALSE;
  }
  // The run reads this copy and no longer the caller's record. lib.setup must already be
  // allocated, since the copy is written through it.
  ORVERROR_WriteToLOGFile("copy engrave data to local structure \n");
  *lib.setup = *record;
  ORVDEVIC_SetShutterOpen(FALSE);
  BOOL ok = CreateLyxObjects(userData) ? RunWithEngine(*lib.engine, *lib.setup, passes) : FALSE;
  // Needed after a failed creation too: an engine left behind would make the next run end with
  // ERR_ENGINE_EXISTS.
  ClearLyxObjects();
  return ok;
}

}  // namespace burnjob
