// One file on the multi-valve engine: the preparation, the block loop that
// keeps the card's banks fed, and the end of the file.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "advance/advance.h"
#include "engines/multibeam/multibeam_the_files.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

using namespace burnjob;

namespace {

// Revolutions a spray wait may see no block taken before the card counts as stuck.
constexpr double kStuckRevolutions = 20.0;
// Without a known drum speed a revolution counts as one second.
constexpr double kFallbackSecondsPerTurn = 1.0;

double ClockSeconds() { return static_cast<double>(winsys::NowMs()) * 0.001; }

double SecondsPerTurn() {
  const double s = HostState()->m_dbSecondsPerTurn;
  return std::isfinite(s) && s > 0.0 ? s : kFallbackSecondsPerTurn;
}

}  // namespace

// ---- Slots ---------------------------------------------------------------------

BOOL CMultibeamTheFiles::SwitchScreenPressureOn() {
  if (ORVDEVIC_SetFixrolScreenPressureOn(1)) return TRUE;
  GravurBeenden();
  return FALSE;
}

BOOL CMultibeamTheFiles::FinishEngraving() {
  if (ORVDEVIC_SetRapportPos(1) != 1) return FALSE;
  return CEngTheFiles::FinishEngraving();
}

void CMultibeamTheFiles::ShowBlockCounters(DWORD) {}

BOOL CMultibeamTheFiles::CheckDevice(BOOL* end) {
  if (ORVERROR_IsError()) return FALSE;
  if (!ORVDEVIC_GetDeviceReady()) {
    const DWORD code = ORVERROR_GetLastError();
    ORVERROR_ClearError();
    HideInfo();
    ReportDeviceError(code);
    return TRUE;
  }
  if (!ORVDEVIC_DcaHitzeTest() || !ORVDEVIC_CheckAllSensors()) {
    if (end) *end = TRUE;
    return FALSE;
  }
  return TRUE;
}

BOOL CMultibeamTheFiles::RefreshCache(DWORD row) {
  const bool close = m_CacheInfo.bShutterClose != 0;
  if (close) {
    HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_TEXT, "refresh file read cache \n");
    ORVDEVIC_WaitForTurnOffPossible();
    ORVDEVIC_SetShutterOpen(0);
  }
  const double started = ClockSeconds();
  const BOOL result = ORVFILE_RefreshCache(m_hCurrentFile, row);
  const double took = ClockSeconds() - started;
  if (close) {
    ORVDEVIC_SetShutterOpen(1);
    HideInfo();
  }
  if (took > 1.0) {
    ORVERROR_WriteToLOGFile("in RefreshCache time is too long %3.2lf , at next refresh shutter is closed \n", took);
    SetShutterCloseOnRefresh(1);
  }
  return result;
}

BOOL CMultibeamTheFiles::StoreOpenArea() {
  if (ORVERROR_IsError()) return FALSE;
  if (!IncrementEngraveCount()) return FALSE;
  // No row engraved (or no turn) has no open area; dividing would store NaN.
  double area = 0.0;
  if (m_dwPulsesPerTurn != 0 && m_dwRowCounter != 0)
    area = static_cast<double>(m_qwSetPixels / m_dwPulsesPerTurn) / m_dwRowCounter * 100.0;
  ORVFILE_SetParameter(m_hCurrentFile, KGV_OPEN_AREA, area, WORD{1});
  ORVERROR_WriteToLOGFile("open Area %2.2lf   x=%ld y=%ld set=%ld  \n", area, static_cast<long>(m_dwRowCounter),
                          static_cast<long>(m_dwRowPixels), static_cast<long>(m_qwSetPixels));
  ORVFILE_SetParameter(m_hCurrentFile, KGV_ENG_MODE, m_wEngMode, WORD{1});
  StoreSpeed();
  return TRUE;
}

// ---- The file run ---------------------------------------------------------------

void CMultibeamTheFiles::ReadRecoverDistance() {
  if (winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", 0) == 0) return;
  const double d = AskedRecoverDistanceMM();
  // Cleared at once: a second power failure during the resume needs a new distance.
  winsys::WriteProfileInt("Settings", "RecoverFromPowerFailure", 0);
  m_dbRecoverDistanceMM = d;
}

BOOL CMultibeamTheFiles::EngraveOneFile() {
  ReadRecoverDistance();
  ORVDEVIC_SetSMSpeedHigh(0);
  CreateBondingTables();
  const auto fail = [this] {
    GravurBeenden();
    return FALSE;
  };
  if (!TurnOffValves() || !CreateAdvance()) return fail();
  // Every pass, not only the first: a later pass may engrave a file of another resolution.
  if (m_bResolutionsPending && !SetXResolutions(GetFileHandle())) return fail();
  if (!PrepareEngraving()) {
    GravurBeenden();
    if (!ORVERROR_IsError()) {
      RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
      ORVERROR_WriteToLOGFile("return FALSE without ErrorMsg \n");
      faultbook::ShowText(faultbook::MessageKind::Message, "PrepareForEngrave() stopped without error message ", "",
                          MB_OK);
    }
    return FALSE;
  }
  if (!CheckPlanePolarity() || !CheckBitMode()) return fail();
  const double loadSeconds = HostState()->m_dbSecondsPerTurn * 0.75;
  ORVERROR_WriteToLOGFile("Zeit zum Laden ......%3.3fms\n", loadSeconds);
  // With one advance mode there is never a change of mode to move for.
  if (!RequestMemory()) return fail();

  DWORD format = DATAFORMAT_PACKEDBITS;
  if (IsThreePlaneFile()) format = m_b8BitSingleBeamMode ? DATAFORMAT_SINGLEBEAM16 : DATAFORMAT_THREEPLANE16;
  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_FILE_START, nullptr);
  const DWORD startY = orv::ToInt<DWORD>(m_dbStartY * m_dbResY);
  if (!ORVDEVIC_GravurVorbereiten(0, 0, 0, 0, m_dwPulsesPerTurn, 0, 0.0, CurrentSpeedMS(),
                                  orv::Saturate<DWORD>(uint64_t{startY} + m_dwPlotHeightPulses), 0, format)) {
    ORVERROR_WriteToLOGFile("Error in EPU_GravurVorbereiten \n");
    return fail();
  }
  CalcNextRowInit();
  // The advance object keeps its own row window.
  for (int i = 3; i < 7; ++i) m_adwRow[i] = m_adwRowLen[i] = 0;
  m_dwRowPixels = m_dwPulsesPerTurn;
  if (Lib().hooks.pfnBroadcastLaserValues) Lib().hooks.pfnBroadcastLaserValues();
  EnableReadCache();
  RefreshCache(0);
  SetShutterCloseOnRefresh(0);
  HideInfo();
  SetEngraveState(ENGRAVESTATE_RUNNING);
  CreateHelpBuffer();  // a failure is pending and ends the loop at its first check

  BlockLoop(loadSeconds);
  return EndOfFile();
}

void CMultibeamTheFiles::ResumeCheck() {
  if (m_dbRecoverDistanceMM == 0.0) return;
  m_dbResumeFurthestMM = std::max(m_dbResumeFurthestMM, m_dbHeadPosMM);
  if (m_dbHeadPosMM >= m_dbRecoverDistanceMM) m_dbRecoverDistanceMM = 0.0;
}

void CMultibeamTheFiles::CountBlocksInBuffer() {
  HostState()->m_nBlocksInBuffer = static_cast<int32_t>(m_dwBlocksLoaded - m_dwBlocksDone);
}

BOOL CMultibeamTheFiles::SprayRound(SprayWatch* watch) {
  const DWORD done = m_dwBlocksDone;
  const DWORD pending = m_sLastBlock.dwTriggerPending;
  const BOOL ok = SprayBlock();
  if (!ok) return FALSE;
  const double now = ClockSeconds();
  if (m_dwBlocksDone != done || m_sLastBlock.dwTriggerPending != pending) {
    watch->lastProgress = now;
    return TRUE;
  }
  if (now - watch->lastProgress > kStuckRevolutions * SecondsPerTurn()) {
    ORVERROR_WriteToLOGFile("SprayBlock() the card took no block for %3.2lf s, loaded %u done %u \n",
                            now - watch->lastProgress, static_cast<unsigned>(m_dwBlocksLoaded),
                            static_cast<unsigned>(m_dwBlocksDone));
    RecordError(ERR_DEVICE_NOT_READY, kSrcRun, __LINE__);
    return FALSE;
  }
  // Nothing moved: let the operator's messages in and the card work.
  HELPER_CheckForMessage();
  winsys::Sleep(1);
  return TRUE;
}

BOOL CMultibeamTheFiles::BlockLoop(double loadSeconds) {
  m_dwBlocksLoaded = m_dwBlocksDone = 0;
  m_bAdvancePending = 0;
  m_dwPendingSteps = 0;
  BOOL ok = TRUE;
  BOOL end = FALSE;
  CStopWatch& watch = Family().blockWatch;
  while (end != 1 && ok) {
    for (DWORD i = 0; i < RowsBetweenTwoValves; ++i) {
      ResumeCheck();
      BOOL hasData = FALSE;
      ok = ok && PrepareBlock(&hasData);
      if (!ok || !CheckKeyboard()) break;
      AdvanceSpindle();
      RotateBlock(i, hasData);
      CountBlocksInBuffer();
      if (watch.GetElapsed() >= loadSeconds) {
        DWORD target = m_dwBlocksDone + 1;
        if (HostState()->m_nBlocksInBuffer > 3) ++target;
        SprayWatch spray{ClockSeconds()};
        while (ok && m_dwBlocksDone < target) ok = SprayRound(&spray);
      }
      if (!ok) break;
      CountBlocksInBuffer();
      ShowProgress(0, 1.0, 1);
      if (!CheckDevice(&end) || !m_pCAdvance || !m_pCAdvance->CheckGravEndAdvance(&end)) break;
    }
    if (m_pCAdvance) {
      m_pCAdvance->CycleEnd(&end);
      m_pCAdvance->CheckGravEndAdvance(&end);
    }
    if (m_dwBlocksLoaded != m_dwBlocksDone) {
      SprayWatch spray{ClockSeconds()};
      while (ok) {
        ResumeCheck();
        ShowProgress(0, 1.0, 1);
        if (!CheckKeyboard()) break;
        CountBlocksInBuffer();
        ok = ok && SprayRound(&spray);
        if (!CheckDevice(&end)) break;
        if (m_dwBlocksLoaded == m_dwBlocksDone) break;
      }
    }
    FinishPendingAdvance(end);
    if (m_pCAdvance) m_pCAdvance->StepEnd(end);
    // Without an advance object nothing could end the loop.
    if (!m_pCAdvance) ok = FALSE;
  }
  CountBlocksInBuffer();
  // A refused write or trigger ends the loop; the file must not end as done.
  if (!ok && !ORVERROR_IsError()) {
    ORVERROR_WriteToLOGFile("block loop ended by the card, loaded %u done %u \n", static_cast<unsigned>(m_dwBlocksLoaded),
                            static_cast<unsigned>(m_dwBlocksDone));
    RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
  }
  return ok;
}

BOOL CMultibeamTheFiles::EndOfFile() {
  if (!ORVERROR_IsError() && m_dwPendingSteps != 0) ORVERROR_WriteToLOGFile("not all steps are done \n");
  ORVDEVIC_WaitForTurnOffPossible();
  ORVDEVIC_WaitForMoveReady(1, 0);
  HideInfo();
  ProtocolEntry();
  StoreOpenArea();
  ShowProgress(1, 1.0, 1);
  GravurBeenden();
  ORVDEVIC_SetFixrolScreenPressureOn(0);

  double d = 0.0;
  if (!ORVFILE_GetParameter(m_hCurrentFile, KGV_END_OFFSET_X, d) || !std::isfinite(d)) d = 0.0;
  if (!HDWSETUP_IsMeasureMM()) d *= 25.4;
  const BOOL direction = d < 0.0 ? 0 : 1;
  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_HEAD_MOVE, nullptr);
  ORVDEVIC_GoDefinedDirection(direction, std::fabs(d), 1);
  HideInfo();
  ORVERROR_WriteToLOGFile("Headpos %3.2lf mm steps %ld  \n", m_dbHeadPosMM, static_cast<long>(m_dwTotalSteps));
  FreeHelpBuffer();
  FreeBuffers();
  return ORVERROR_IsError() ? FALSE : TRUE;
}
