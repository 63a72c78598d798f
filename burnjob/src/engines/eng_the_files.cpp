/*
 * Gives the default bodies for the steps of an engraving run and keeps the state they share. Many
 * of them just return a neutral value, so a derived engine replaces the steps its machine does
 * differently. The constructor takes its limits from the machine setup. AdvanceSpindle then turns
 * row pitches into whole spindle steps, CalcPLLPulses fixes the pulses per turn, and StoreOpenArea
 * divides the set pixels by those pulses and the rows to write the file's statistics. Failures go
 * into the shared error state, so the void steps report theirs only there.
 */
#include "engines/eng_the_files.h"

#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "patternio/parameter_api.h"
#include "report/easy_report.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"

using namespace burnjob;

CEngTheFiles::CEngTheFiles() {
  ORVERROR_WriteToLOGFile("Konstruktor CEngTheFiles  \n");
  m_bPrintProtocol = orv::ToInt<BOOL>(HDWSETUP_GetSetupValue(SETUP_PRINT_PROTOCOL));
  m_dwMaxPulseFrequency = orv::ToInt<DWORD>(HDWSETUP_GetSetupValue(SETUP_MAX_PULSE_FREQUENCY));
  // A zero in the setup stands for the default, which is written back so that later readers of the
  // setup see 12000 as well.
  if (m_dwMaxPulseFrequency == 0) {
    m_dwMaxPulseFrequency = 12000;
    HDWSETUP_SetSetupValue(SETUP_MAX_PULSE_FREQUENCY, 12000.0);
  }
  ReadMinimumVres();
}

CEngTheFiles::~CEngTheFiles() {
  CloseInfo();
  ORVERROR_WriteToLOGFile("Destruktor CEngTheFiles  \n");
}

// The result is FALSE in each case, so a step can end with "return NotBuilt(name)".
BOOL CEngTheFiles::NotBuilt(const char* operation) {
  ORVERROR_WriteToLOGFile("CEngTheFiles::%s not available for this engine \n", operation);
  RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
  return FALSE;
}

// ---- Base bodies -----------------------------------------------------------------
BOOL CEngTheFiles::CheckPLLPulseFrequence(double, DWORD) { return TRUE; }
DWORD CEngTheFiles::GetValveCount() { return 1; }

BOOL CEngTheFiles::StoreOpenArea() {
  if (ORVERROR_IsError()) return FALSE;
  // Counted before the zero check, so a file refused below still has its engrave count raised.
  if (!IncrementEngraveCount()) return FALSE;
  // The preparation refuses both zeros; a bogus area is not written.
  if (m_dwPulsesPerTurn == 0 || m_dwRowCounter == 0) {
    ORVERROR_WriteToLOGFile("StoreOpenArea: %u pulses per turn, %u rows \n", m_dwPulsesPerTurn, m_dwRowCounter);
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
    return FALSE;
  }
  // The first division is in integers and drops a partly filled turn: 2,500,000 set pixels at
  // 10,000 pulses give 250 full turns, and over 1,000 rows that is 25 percent.
  const double area = static_cast<double>(m_qwSetPixels / m_dwPulsesPerTurn) / m_dwRowCounter * 100.0;
  ORVFILE_SetParameter(m_hCurrentFile, KGV_OPEN_AREA, area, WORD{1});
  ORVERROR_WriteToLOGFile("open Area %2.2lf   x=%u y=%u set=%llu  \n", area, m_dwRowCounter, m_dwRowPixels,
                          static_cast<unsigned long long>(m_qwSetPixels));
  StoreSpeed();
  return TRUE;
}

BOOL CEngTheFiles::StoreSpeed() {
  ORVFILE_SetParameter(m_hCurrentFile, KGV_ENG_SPEED, CurrentSpeedMS(), WORD{1});
  return TRUE;
}

BOOL CEngTheFiles::IsBytePerPixel() { return FALSE; }
double CEngTheFiles::GetResXForMultibeam() { return 0.0; }
double CEngTheFiles::GetResXForAdvance() { return m_dbResX; }
void CEngTheFiles::SetRowZoom(BOOL) {}

// Lets empty rows add up before the head moves: more than 10 seconds or more than 25.0 of spindle
// travel is needed. With an ascent of 0.0625, 400 steps make exactly 25.0 and still wait, 401
// steps move.
BOOL CEngTheFiles::IsMoveNeeded(DWORD steps, double seconds) {
  if (m_bNoRowMove == 1) return FALSE;
  if (seconds > 10.0) return TRUE;
  return steps * ORVDEVIC_GetSpindleAscent() > 25.0 ? TRUE : FALSE;
}

DWORD CEngTheFiles::GetLimitValue() { return 100; }
// Kept, so that a refill that took too long closes the shutter at the next one.
void CEngTheFiles::SetShutterCloseOnRefresh(BOOL close) { m_CacheInfo.bShutterClose = close ? 1 : 0; }
BOOL CEngTheFiles::IsCacheRefreshNeeded() { return IsRowInCache(m_adwRow[2]); }
BOOL CEngTheFiles::ApplyVerticalZoom() { return TRUE; }

int CEngTheFiles::GetLoadRotationAngle() { return orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_LOAD_ROTATION_DEG)); }

BOOL CEngTheFiles::CheckExtraSensors() { return TRUE; }
BOOL CEngTheFiles::CheckValveCount() { return TRUE; }

void CEngTheFiles::AdvanceSpindle() {
  double ascent = ORVDEVIC_GetSpindleAscent();
  double resX = GetResXForAdvance();
  // Written as negated comparisons so that NaN is caught too. The steps are zeroed because the row
  // loop adds m_dwRowSteps without asking whether it is fresh.
  if (!(ascent > 0.0) || !(resX > 0.0)) {
    m_dwRowSteps = 0;
    return;
  }
  // The rounding error of a row is carried into the next, so it does not add up over the file.
  // With 10 rows per mm and an ascent of 0.0625 the row wants 1.6 steps and gets 2; the rest
  // becomes 0.1 - 0.125 = -0.025, and the next row asks for only 0.075.
  m_dbSpindleRest += 1.0 / resX;
  m_dwRowSteps = orv::ToInt<DWORD>(m_dbSpindleRest / ascent + 0.5);
  m_dwTotalSteps += m_dwRowSteps;
  m_dbSpindleRest -= ascent * m_dwRowSteps;
}

BOOL CEngTheFiles::SpareHook() { return TRUE; }
BOOL CEngTheFiles::SwitchScreenPressureOn() { return TRUE; }
BOOL CEngTheFiles::MoveToFileStartXPosition() { return TRUE; }

BOOL CEngTheFiles::IncrementEngraveCount() {
  DWORD count = 0;
  ORVFILE_GetParameter(m_hCurrentFile, KGV_ENG_COUNT, count);
  const DWORD next = count + 1;
  ORVFILE_SetParameter(m_hCurrentFile, KGV_ENG_COUNT, next, WORD{1});
  return ORVERROR_IsError() ? FALSE : TRUE;
}

BOOL CEngTheFiles::StoreResolutions() {
  ORVFILE_SetParameter(m_hCurrentFile, KGV_ENG_RES_X, m_dbResX, WORD{1});
  ORVFILE_SetParameter(m_hCurrentFile, KGV_ENG_RES_Y, m_dbResY, WORD{1});
  return ORVERROR_IsError() ? FALSE : TRUE;
}

void CEngTheFiles::CalcPLLPulses() {
  // Multiplied in 64 bits, because 60,000 repeats of 100,000 pixels would wrap in a DWORD. Too
  // large a product is recorded as an error and the members are saturated, so the caller has to
  // look at the error state.
  const uint64_t pulses = uint64_t{m_wRepeats} * m_dwRowPixels;
  if (pulses > 0xFFFFFFFFu) {
    ORVERROR_WriteToLOGFile("CalcPLLPulses: %u repeats of %u pixels are too many pulses \n", m_wRepeats, m_dwRowPixels);
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
  }
  m_dwPulsesPerTurn = m_dwPlotHeightPulses = orv::Saturate<DWORD>(pulses);
}

// Drops the repeats: a turn is then a single row of pixels long.
void CEngTheFiles::CalcPLLPulsesAgain() { m_dwPulsesPerTurn = m_dwPlotHeightPulses = m_dwRowPixels; }

BOOL CEngTheFiles::SetPauseMode(BOOL) { return TRUE; }
BOOL CEngTheFiles::Expose() { return TRUE; }
BOOL CEngTheFiles::IsThreePlaneFile() { return FALSE; }
BOOL CEngTheFiles::IsFileInThirds() { return FALSE; }
DWORD CEngTheFiles::GetScreenAirFlag() { return m_dwScreenAir; }
DWORD CEngTheFiles::SetScreenAirFlag(DWORD flag) { return m_dwScreenAir = flag; }

// ---- Info window, accessors --------------------------------------------------------
DWORD CEngTheFiles::GetInfoHandle() {
  // The window is opened on first use, and its handle serves until CloseInfo.
  if (!m_bInfoShown) {
    m_hInfo = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
    m_bInfoShown = TRUE;
  }
  return m_hInfo;
}

// Leaves m_bInfoShown and the handle as they are, so the next GetInfoHandle reuses this window and
// opens no second one.
void CEngTheFiles::HideInfo() {
  if (m_bInfoShown) HDWGUI_HideHDWInfo(m_hInfo);
}

// Clears the flag and the handle, which makes a second call harmless and lets the destructor call
// it whatever happened before.
void CEngTheFiles::CloseInfo() {
  if (!m_bInfoShown) return;
  HDWGUI_HideHDWInfo(m_hInfo);
  HDWGUI_ShowHDWInfo(INFO_WINDOW_FINISH, 0, nullptr);
  m_bInfoShown = FALSE;
  m_hInfo = 0;
}

void CEngTheFiles::SetFile(int file) {
  m_nFile = file;
  SendInfo(GUIMSG_CURRENTFILE);
}

void CEngTheFiles::SetRowBuffers(CBuffer* first, CBuffer* second) {
  m_pRowBuffer1 = first;
  m_pRowBuffer2 = second;
  // The data pointers are fetched once, here. A buffer whose data moves afterwards has to be set
  // again, or m_pRow1 and m_pRow2 point to the old place.
  m_pRow1 = first ? first->GetData() : nullptr;
  m_pRow2 = second ? second->GetData() : nullptr;
}
