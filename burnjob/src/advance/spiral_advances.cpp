// The spiral single advance the engine uses, and the interlaced advance that
// makes its start and end moves.

#include <cmath>
#include <cstdint>
#include <new>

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
#include "toolpad/toolpad.h"

using namespace burnjob;

namespace {

// Positions that no DWORD can hold give row 0: negatives, NaN and anything from 2^32 up. Casting
// such a double directly would be undefined behaviour. Inside the range the fraction is dropped,
// so 7.9 gives row 7.
DWORD RowOf(double position) {
  return position >= 0.0 && position < 4294967296.0 ? static_cast<DWORD>(position) : 0;
}

int SetupWhole(int id) { return orv::ToInt<int>(HDWSETUP_GetSetupValue(id)); }

}  // namespace

// ---- Spiral single ---------------------------------------------------------------

CAdvanceSpiralSingle::CAdvanceSpiralSingle(CMultibeamTheFiles* engine) : CAdvanceSpirBlockmove(engine) {
  ORVERROR_WriteToLOGFile("Konstruktor CAdvanceSpiralSingle  \n");
  // Kept for the end move in StepEnd. The allocation does not throw, so a failure leaves a null
  // pointer and a recorded error, and StepEnd has to test the pointer.
  m_pInterlaced = new (std::nothrow) CAdvanceSpirInterlaced(engine);
  if (!m_pInterlaced) {
    ORVERROR_WriteToLOGFile("could not create member variable for CAdvanceSpiralSingle \n");
    RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
  }
}

CAdvanceSpiralSingle::~CAdvanceSpiralSingle() {
  ORVERROR_WriteToLOGFile("Destruktor CAdvanceSpiralSingle  \n");
  delete m_pInterlaced;
}

BOOL CAdvanceSpiralSingle::CalcNextRowPosition() {
  CMultibeamTheFiles& e = *m_pEngine;
  const DWORD valve = e.m_dwActValve;
  // The start of the engraving and the valve's row index are both scaled by m_dbRowStep and
  // normalised together. The valve's own offset comes afterwards and is not normalised again. With
  // 3 valves and m_dwPixelX at 900, valves 0, 1 and 2 are shifted by 600, 300 and 0 rows. The
  // division is a whole-number one, so a remainder of m_dwPixelX is dropped.
  double pos = GetResXForMultibeam(e.GetFileHandle()) * e.m_dbRowStep * e.m_dbEngBegin +
               GetValveRowIndex(valve) * e.m_dbRowStep;
  e.NormalizeRowPosition(&pos);
  // Each valve engraves its own third of the pattern's rows.
  if (!e.IsThreePlaneFile() && valve < e.ValveCount)
    pos += static_cast<double>(e.ValveCount - valve - 1) * (e.m_dwPixelX / 3);
  e.m_dbRowPosition = pos;
  // The row of the previous call moves to slot 1 before slot 2 is overwritten; in the other order
  // it would be lost.
  e.m_adwRow[1] = e.m_adwRow[2];
  e.m_adwRow[2] = RowOf(pos);
  // GetRowLength is asked only for rows below m_dwPixelX. A row past the edge gets length 0.
  e.m_adwRowLen[2] = e.m_adwRow[2] < e.m_dwPixelX ? e.GetRowLength(e.m_adwRow[2]) : 0;
  return TRUE;
}

// A temporary helper makes the move, so this works even if m_pInterlaced could not be created. The
// helper writes *start only when there is a distance to move, so the caller must set it
// beforehand.
BOOL CAdvanceSpiralSingle::MoveToEngStartXPosition(double* start) {
  CAdvanceSpirInterlaced* interlaced = new (std::nothrow) CAdvanceSpirInterlaced(m_pEngine);
  if (!interlaced) {
    RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
    return FALSE;
  }
  const BOOL result = interlaced->MoveToEngStartXPosition(start);
  delete interlaced;
  return result;
}

// TRUE means carry on. The job ends once valve 0's index has passed m_dwRowsToEngrave: with 1000
// rows, index 1000 still continues and 1001 ends. *end is never cleared here, so a value the
// caller left set also ends the job.
BOOL CAdvanceSpiralSingle::CheckGravEndAdvance(BOOL* end) {
  CMultibeamTheFiles& e = *m_pEngine;
  const double v = GetValveRowIndex(0);
  if (e.m_dwRowsToEngrave < v) {
    ORVERROR_WriteToLOGFile("CAdvanceSpiralSingle::CheckGravEndAdvance end reached \n");
    ORVERROR_WriteToLOGFile("ValveCount=%ld Registry=%ld PositionOfThisValve=%ld \n",
                            static_cast<long>(e.GetValveCount()), static_cast<long>(SetupWhole(SETUP_VALVE_COUNT)),
                            static_cast<long>(orv::ToInt<int32_t>(v)));
    const CEngraveSetup* setup = EngineSetup();
    ORVERROR_WriteToLOGFile("wemdata.SingleBeamMode %d \n", setup ? static_cast<int>(setup->wemdata.SingleBeamMode) : 0);
    *end = 1;
  }
  if (ORVERROR_IsError()) *end = 1;
  return *end == 0 ? TRUE : FALSE;
}

BOOL CAdvanceSpiralSingle::CycleEnd(BOOL*) { return FALSE; }

// Acts only on an end value of exactly 1; otherwise the step simply succeeds.
BOOL CAdvanceSpiralSingle::StepEnd(BOOL end) {
  if (end != 1) return TRUE;
  CMultibeamTheFiles& e = *m_pEngine;
  ORVDEVIC_WaitForTurnOffPossible();
  const CEngraveSetup* setup = EngineSetup();
  bool high = false;
  // File and pass count from 0, hence the + 1: with 3 files, file 2 is the last. The shutter
  // closes after the last file of each pass, but the motor keeps turning until the last pass as
  // well, since the next pass still needs it.
  if (setup && e.GetFile() + 1 >= setup->wFileCount) {
    ORVDEVIC_SetShutterOpen(0);
    if (e.GetPass() + 1 >= SetupWhole(SETUP_PASS_COUNT)) ORVDEVIC_MotorOff();
    ORVDEVIC_SetSMSpeedHigh(1);
    high = true;
  }
  e.ShowProgress(1, 1.0, 1);
  const BOOL result = m_pInterlaced ? m_pInterlaced->MoveToEndPosition() : FALSE;
  // The result is held back until here so that the high speed is taken off again even if the move
  // failed.
  if (high) ORVDEVIC_SetSMSpeedHigh(0);
  return result;
}

// ---- Interlaced --------------------------------------------------------------------

CAdvanceSpirInterlaced::CAdvanceSpirInterlaced(CMultibeamTheFiles* engine) : CAdvanceSpirBlockmove(engine) {
  ORVERROR_WriteToLOGFile("Konstruktor CAdvanceSpirInterlaced  begin\n");
  // The trailing () zeroes the array. Its size is fixed from the engine's ValveCount at this
  // moment, so that count must be set before the advance is built.
  m_pbRowPartOutOfRange = new (std::nothrow) DWORD[static_cast<size_t>(engine->ValveCount) + 150]();
  if (!m_pbRowPartOutOfRange) {
    ORVERROR_WriteToLOGFile("Error during create help array m_pbRowPartOutOfRange \n");
    RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
  }
  ORVERROR_WriteToLOGFile("Konstruktor CAdvanceSpirInterlaced  end \n");
}

CAdvanceSpirInterlaced::~CAdvanceSpirInterlaced() {
  ORVERROR_WriteToLOGFile("Destruktor CAdvanceSpirInterlaced  begin \n");
  delete[] m_pbRowPartOutOfRange;
  delete m_pInterlacedBuffer;
  ORVERROR_WriteToLOGFile("Destruktor CAdvanceSpirInterlaced  end \n");
}

double CAdvanceSpirInterlaced::GetValveRowIndex(DWORD valve) {
  const CMultibeamTheFiles& e = *m_pEngine;
  // The base places the newest row at the blocks loaded; interlaced rows lie ValveCount apart.
  const double extra = (static_cast<double>(e.ValveCount) - 1.0) * e.m_dwBlocksLoaded;
  return CAdvanceSpirBlockmove::GetValveRowIndex(valve) + extra;
}

BOOL CAdvanceSpirInterlaced::MoveToEngStartXPosition(double* start) {
  CMultibeamTheFiles& e = *m_pEngine;
  double d = e.GetScreenStartPos();
  if (SetupWhole(SETUP_VALVE_COUNT) == 1) {
    ORVERROR_WriteToLOGFile("CAdvanceSpirInterlaced::MoveToEngStartXPosition only one channel is active \n");
  } else {
    // Signed: more valves than free channels behind the offset moves back, never wraps.
    const int64_t free = static_cast<int64_t>(e.m_dwChannels) - e.ValveStartOffset - e.ValveCount;
    const int64_t rows = free * e.RowsBetweenTwoValves - e.RowsBetweenTwoValves;
    d += static_cast<double>(rows) / GetResXForAdvance();
  }
  // Written as a negation so that NaN also counts as nothing to move. The call then succeeds and
  // *start keeps its value.
  if (!(d > 0.0)) return TRUE;
  HDWGUI_ShowHDWInfo(e.GetInfoHandle(), INFO_MOVE_TO_START, nullptr);
  ORVUTILS_StepCorrSetEngrStartPositionMM(d);
  ORVERROR_WriteToLOGFile("CAdvanceSpirInterlaced::MoveToEngStartXPosition() Distance %3.2lf mm \n", d);
  ORVDEVIC_SetSMSpeedHigh(1);
  const BOOL result = ORVDEVIC_GoDefinedDirection(1, d, 1);
  ORVDEVIC_SetSMSpeedHigh(0);
  *start = d;
  return result;
}

// Brings the head to the end of the current file, measured from the start of the whole job, and
// keeps the engine's position and step total in line with the move.
BOOL CAdvanceSpirInterlaced::MoveToEndPosition() {
  if (ORVERROR_IsError()) return FALSE;
  CMultibeamTheFiles& e = *m_pEngine;
  const CEngraveSetup* setup = EngineSetup();
  if (!setup) return TRUE;
  double upToThis = 0.0, all = 0.0;
  for (int i = 0; i < setup->wFileCount && i < ENGRAVESETUP_MAX_FILES; ++i) {
    double width = 0.0;
    ORVFILE_GetParameter(static_cast<HORV>(setup->ahFiles[i]), KGV_ENG_WIDTH, width);
    all += width;
    if (i <= e.GetFile()) upToThis += width;
  }
  // Every finished pass adds the width of all files. With widths of 100 and 200 mm, file 0 of pass
  // 1 ends at 100 + 1 * 300 = 400 mm.
  const double target = upToThis + e.GetPass() * all;
  const double diff = target - e.m_dbHeadPosMM;
  const double ascent = ORVDEVIC_GetSpindleAscent();
  // Guards the division below against a zero, negative or NaN ascent.
  if (!(ascent > 0.0)) return TRUE;
  const DWORD steps = orv::ToInt<DWORD>(std::fabs(diff) / ascent + 0.5);
  if (steps == 0) return TRUE;
  // The move is rebuilt from whole steps, and this value, not diff, goes into m_dbHeadPosMM. What
  // rounding leaves over therefore shows up in the next call's diff instead of piling up unseen.
  const double move = diff < 0.0 ? -(steps * ascent) : steps * ascent;
  e.m_dbHeadPosMM += move;
  // The step total never goes below the start.
  if (move > 0.0)
    e.m_dwTotalSteps = orv::Saturate<DWORD>(uint64_t{e.m_dwTotalSteps} + steps);
  else
    e.m_dwTotalSteps = e.m_dwTotalSteps > steps ? e.m_dwTotalSteps - steps : 0;
  // The direction is passed separately, 1 for forward and 0 for back, so the distance has to be
  // positive.
  ORVDEVIC_GoDefinedDirection(move > 0.0 ? 1 : 0, std::fabs(move), 1);
  return TRUE;
}
