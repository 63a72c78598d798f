// One file on the single-beam engine: preparation, the machine's preparation,
// the row loop and the end of the file; and the focus-ring test shot.

#include <cstdio>
#include <cstring>

#include "engines/eng_the_files.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "winsys/winsys.h"

using namespace burnjob;

namespace {

// Used for time differences only, so the clock's zero point does not matter.
double ClockSeconds() { return static_cast<double>(winsys::NowMs()) * 0.001; }

constexpr WORD kRowStateEmpty = 3;
constexpr DWORD kRingPulses = 20000;
constexpr int kRingsPerSeries = 11;

// Copies bytes instead of casting the pointer, so the field need not be aligned. The offset is not
// checked against the record's size.
template <typename T>
T FieldAt(const void* record, size_t offset) {
  T value{};
  std::memcpy(&value, static_cast<const BYTE*>(record) + offset, sizeof value);
  return value;
}

}  // namespace

// Not virtual, so the calls in EngraveOneFile end here even for a derived engine. One that moves
// its head between rows needs its own EngraveOneFile.
BOOL CEngTheFiles::RowMove(DWORD) { return TRUE; }

void CEngTheFiles::LogFileStatistics() {
  ORVERROR_WriteToLOGFile("%u rows %u steps \n", m_dwRowCounter, m_dwTotalSteps);
  ORVERROR_WriteToLOGFile("dwEmptyRowBeforeRaster %u \n", dwEmptyRowBeforeRaster);
  ORVERROR_WriteToLOGFile("dwEmptyRowAfterRaster  %u \n", dwEmptyRowAfterRaster);
  ORVERROR_WriteToLOGFile("dwEmptyRowSEP          %u \n", dwEmptyRowSEP);
  if (dwSEPRowWithWrongRowlenInfo != 0)
    ORVERROR_WriteToLOGFile("dwSEPRowWithWrongRowlenInfo %u \n", dwSEPRowWithWrongRowlenInfo);
  ORVERROR_WriteToLOGFile("time for one file      %3.2lf \n", m_dbFileEndSec - m_dbFileStartSec);
}

// Prepares file and machine, runs the row loop, then stores the results. Once the machine kind is
// known, each early exit passes through GravurBeenden, so a new exit has to do the same or the
// shutter and the raster engine stay as they were.
BOOL CEngTheFiles::EngraveOneFile() {
  WORD kind = 0;
  if (!CheckMaschinenType(&kind)) return FALSE;
  const auto fail = [this] {
    GravurBeenden();
    return FALSE;
  };
  if (!PrepareEngraving()) return fail();
  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_FILE_START, nullptr);
  // The start Y is handed over in pixels: 20 mm at 40 pixels per mm is 800.
  if (!ORVDEVIC_GravurVorbereiten(kind, m_wRowsCompressed, static_cast<WORD>(m_dwModeFlagA),
                                  static_cast<WORD>(m_dwModeFlagB), m_dwPulsesPerTurn, m_wRowPixels,
                                  m_dbPulseExtension * 0.000001, CurrentSpeedMS(), m_dwPlotHeightPulses,
                                  orv::ToInt<WORD>(m_dbStartY * m_dbResY), 0))
    return fail();
  // Sets up the row window, so it has to come before the first CalcNextRowPosition in the loop.
  if (!CalcNextRowInit()) {
    RecordError(ERR_ROW_INIT, kSrcRun, __LINE__);
    ORVERROR_WriteToLOGFile("Error in CalcNextRowInit \n");
    GravurBeenden();
    ORVERROR_WriteToLOGFile("Gravur wurde beendet \n");
    return FALSE;
  }
  // The results of the cache calls are not looked at: a file goes on without a cache.
  EnableReadCache();
  RefreshCache(0);
  SetShutterCloseOnRefresh(0);
  if (!InitHardwareCounter(m_wRowsCompressed, 1)) return fail();

  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_FILE_END, nullptr);
  // Opened only after the preparation steps that can still fail, so such a failure never exposes
  // the drum.
  ORVDEVIC_SetShutterOpen(1);
  HideInfo();
  ShowProgress(1, 1.0, 1);
  SetEngraveState(ENGRAVESTATE_RUNNING);
  m_dwBlocksDone = 0;
  m_dbFileStartSec = ClockSeconds();

  BOOL done = FALSE;
  DWORD steps = 0;  // of the rows without data since the last move
  double timerStart = 0.0, timerNow = 0.0;
  // The inner loop runs through empty rows and leaves at a row with data, at the end of the file
  // or when the device check ends it. The outer loop then checks the row and settles the steps
  // gathered.
  while (!done) {
    WORD state = kRowStateEmpty;
    for (;;) {
      if (!CheckKeyboard()) return fail();
      // Comes first because it sets m_dwRowSteps, which the branch for empty rows adds up below.
      AdvanceSpindle();
      CalcNextRowPosition();
      state = DonOneRow();
      if (state == kRowStateEmpty) {
        // The clock is read only every 10th empty row.
        if (steps == 0)
          timerStart = timerNow = ClockSeconds();
        else if (m_dwRowCounter % 10 == 0)
          timerNow = ClockSeconds();
        steps += m_dwRowSteps;
        if (IsMoveNeeded(steps, timerNow - timerStart) && !RowMove(steps)) return fail();
        ShowProgress(0, 25.0, 10);
      } else {
        ShowProgress(0, 1.0, 1);
      }
      // Counted for each row, empty or not, and independent of the rounded spindle steps: at 20
      // rows per mm, 1,000 rows make 50 mm.
      m_dbHeadPosMM += 1.0 / m_dbResX;
      if (m_dwRowCounter >= m_dwRowsToEngrave) {
        done = TRUE;
        break;
      }
      if (!CheckDeviceDuringRun(&done)) break;
      if (state != kRowStateEmpty) break;
    }
    // Entry 2 is the current row. A length of zero is accepted only once the file is done; before
    // that the loop would go on without a valid row.
    if (m_adwRowLen[2] == 0 && !done) {
      ORVERROR_WriteToLOGFile("internal Error: rowlength zero Row: %u \n", m_adwRow[2]);
      GravurBeenden();
      RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
      return FALSE;
    }
    if (steps != 0 && !RowMove(steps)) return fail();
    // The device check above can have led to a pause after this row's CheckKeyboard, so the wait
    // is repeated before the next row.
    if (m_adwRowLen[2] != 0 && GetEngraveState() == ENGRAVESTATE_PAUSED) {
      ORVERROR_WriteToLOGFile("Pause before DonOneRow \n");
      if (!CheckKeyboard()) return fail();
    }
  }

  // Taken before the wait, so the logged time leaves out the turn-off and the closing work.
  m_dbFileEndSec = ClockSeconds();
  ORVDEVIC_WaitForTurnOffPossible();
  if (m_dwModeFlagA == 0 && !RowMove(m_dwRowSteps)) return fail();
  ProtocolEntry();
  // Written while the file is still in use, since GravurBeenden ends it. The result is not looked
  // at; the error test further down turns a failure into FALSE.
  StoreOpenArea();
  GravurBeenden();
  ShowProgress(1, 1.0, 1);
  LogFileStatistics();
  if (ORVERROR_IsError()) return FALSE;
  ORVERROR_WriteToLOGFile("EngraveOneFile CORRECT finished \n\n");
  return TRUE;
}

BOOL CEngTheFiles::InitHardwareCounter(WORD value, BOOL) {
  const CEngraveSetup* setup = EngineSetup();
  // The first file has no predecessor and is always initialized. File 3 compares its value with
  // that of ahFiles[2] and skips the fill and the wait when both are equal.
  if (setup && m_nFile > 0 && m_nFile < ENGRAVESETUP_MAX_FILES) {
    WORD previous = 0;
    ORVFILE_GetParameter(static_cast<HORV>(setup->ahFiles[m_nFile - 1]), KGV_ROWS_COMPRESSED, previous);
    if (previous == value) return TRUE;
  }
  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_INIT_COUNTER, nullptr);
  ORVERROR_WriteToLOGFile("init hardware counter \n");
  if (m_pRowBuffer1) std::memset(m_pRow1, value == 1 ? 127 : 0, m_pRowBuffer1->GetCapacity());
  const SENGRAVEINIT* init = Lib().initBlock;
  // Without an init block the run counts as a real machine and waits the full second.
  if (!init || !init->bEmulation) winsys::Sleep(1000);
  return TRUE;
}

// The record: rpm (WORD) at 2, circumference at 8, calibration steps at 0x18,
// calibration circumference at 0x20.
BOOL CEngTheFiles::ShotFokusringe(const void* record) {
  const WORD distance = ORVDEVIC_GetVajFokusRowsStepDistance();
  // Old errors are cleared because the error tests in the ring loop and at the end would otherwise
  // fail a good shot.
  ORVERROR_ClearError();
  ORVERROR_WriteToLOGFile("ShotFokusringe begin \n");
  if (!record) {
    ORVERROR_WriteToLOGFile("ShotFokusringe: no record \n");
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
    return FALSE;
  }
  // The record carries no length that is checked here; the caller has to supply at least 0x28
  // bytes, up to the end of the last double.
  const WORD rpm = FieldAt<WORD>(record, 2);
  const double circumference = FieldAt<double>(record, 8);
  const int32_t calibSteps = FieldAt<int32_t>(record, 0x18);
  const double calibCircumference = FieldAt<double>(record, 0x20);
  ORVERROR_WriteToLOGFile("ShotFokusringe %u rpm, %3.2lf mm, row distance %u \n", rpm, circumference, distance);

  WORD kind = 0;
  BOOL ok = CheckMaschinenType(&kind);
  if (ok) {
    // Millimetres per minute to metres per second: 600 rpm on 500 mm give 300,000 / 60,000 = 5
    // m/s. Set before AdjustSpeed, which may change it, and StartingUp then takes the adjusted
    // value.
    CurrentSpeedMS() = rpm * circumference / 60000.0;
    ok = AdjustSpeed(circumference, kRingPulses) &&
         ORVDEVIC_CPH_WEM_SetCalibParamNotForGUI(circumference, calibCircumference, calibSteps) &&
         CheckDeviceFull() && ORVDEVIC_SetFLCPulses(kRingPulses);
  }
  if (ok) {
    SetEngraveState(ENGRAVESTATE_STARTING);
    ok = SwitchScreenPressureOn() && ORVDEVIC_StartingUp(CurrentSpeedMS(), 0.0, circumference);
  }
  if (ok) {
    SetEngraveState(ENGRAVESTATE_RUNNING);
    ok = CheckKeyboard() &&
         ORVDEVIC_GravurVorbereiten(kind, 0, 0, 0, kRingPulses, static_cast<WORD>(kRingPulses), 0.0, 1.0,
                                    kRingPulses, 0, 0) &&
         InitHardwareCounter(0, 0);
  }
  if (ok) {
    ORVDEVIC_SetShutterOpen(1);
    // Has to follow InitHardwareCounter, which can fill the same buffer with zeros.
    if (m_pRowBuffer1) std::memset(m_pRow1, 255, m_pRowBuffer1->GetCapacity());
  }
  // Two series of 11 rings with 1 mm after each ring and 5 mm between the series, so a full shot
  // moves the head 11 + 5 + 11 = 27 mm.
  for (int series = 0; series < 2 && ok; ++series) {
    if (series == 1) ok = ORVDEVIC_GoDefinedDirection(1, 5.0, 1);
    for (int ring = 1; ring <= kRingsPerSeries && ok; ++ring) {
      ok = CheckKeyboard() && CheckDeviceFull();
      if (!ok) break;
      char text[32];
      std::snprintf(text, sizeof text, "%u -> %u ", static_cast<unsigned>(ring), unsigned{kRingsPerSeries});
      HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_TEXT, text);
      ORVDEVIC_WaitForTurnOffPossible();
      ok = ORVDEVIC_GoDefinedDirection(1, 1.0, 1) && !ORVERROR_IsError();
    }
  }
  // Reached after failures too, as the steps above only clear ok. An early return up there would
  // skip closing the shutter and stopping the run.
  ORVDEVIC_SetShutterOpen(0);
  StopRun();
  SetEngraveState(ENGRAVESTATE_STOPPED);
  HideInfo();
  if (!ok || ORVERROR_IsError()) return FALSE;
  ORVERROR_WriteToLOGFile("ShotFokusringe correct finished \n");
  return TRUE;
}
