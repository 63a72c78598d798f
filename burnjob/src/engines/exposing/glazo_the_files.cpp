/*
 * Fits a pattern row to the drum's turn in millimetres, where the base engine counts pixels.
 * CalcPLLPulses works out the pulses and may shrink the repeat height, so it has to run before
 * GetZoomParameters, which scales rows to that height, and before ShiftRowByStartY, which turns a
 * row by the start offset within the pulses of one turn.
 */
#include "engines/exposing/glazo_the_files.h"

#include <cmath>
#include <cstring>

#include "fastbits/fastbits.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"

using namespace burnjob;

CGlazoTheFiles::CGlazoTheFiles() { ORVERROR_WriteToLOGFile("Konstruktor CGlazoTheFiles  \n"); }

CGlazoTheFiles::~CGlazoTheFiles() { ORVERROR_WriteToLOGFile("Destruktor CGlazoTheFiles  \n"); }

BOOL CGlazoTheFiles::FinishEngraving() { return ORVDEVIC_GoHome(); }

DWORD CGlazoTheFiles::GetMaxDrumRpm() {
  return orv::ToInt<DWORD>(HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX) * 0.5);
}

BOOL CGlazoTheFiles::MoveToFileStartXPosition() {
  const double d = m_dbStartX;
  if (d == 0.0) return TRUE;
  if (!std::isfinite(d)) {
    ORVERROR_WriteToLOGFile("MoveToFileStartXPosition() start x is not a number \n");
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
    return FALSE;
  }
  HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_MOVE_TO_FILE_START, nullptr);
  ORVERROR_WriteToLOGFile("MoveToFileStartXPosition() %3.2lf mm \n", d);
  // The sign picks the direction and the distance is positive: -3.5 moves 3.5 mm in direction 0.
  return ORVDEVIC_GoDefinedDirection(d > 0.0 ? 1 : 0, std::fabs(d), 1);
}

void CGlazoTheFiles::CalcPLLPulses() {
  const CEngraveSetup* setup = EngineSetup();
  const double u = setup ? setup->dbUmfang : 0.0;
  double plot = m_wRepeats * m_dbRepeatHeight;
  // Less than a millimetre too high: one pixel row short of a full turn.
  if (plot > u && plot - u < 1.0 && m_dbResY > 0.0 && m_wRepeats != 0) {
    // With a 500 mm drum, 8 pixels per mm and 2 repeats of 250.25 mm, the plot of 500.5 mm becomes
    // 499.875 mm and each repeat 249.9375 mm, which gives 3,999 of 4,000 pulses.
    plot = u - 1.0 / m_dbResY;
    m_dbRepeatHeight = plot / m_wRepeats;
  }
  m_dwPulsesPerTurn = orv::ToInt<DWORD>(u * m_dbResY);
  m_dwPlotHeightPulses = orv::ToInt<DWORD>(plot * m_dbResY);
  // The start offset counts as well, so a plot that fits alone can still be refused. The pulse
  // members stay set; only the recorded error tells the caller.
  if (m_dbStartY + plot > u) {
    ORVERROR_WriteToLOGFile(
        "CGlazoTheFiles::CalcPLLPulses dbPlotHeightMM=%.2lf and StartPosY=%.2lf greater circumference=%.2lf \n", plot,
        m_dbStartY, u);
    ShowLogText(" Check plot height=%.1lf ,start position y =%.1lf  (includes top margin=%.1lf) and drum "
                "circumference=%.1lf \n",
                plot, m_dbStartY, setup ? setup->dbTopMargin : 0.0, u);
    RecordError(ERR_SIZE_EXCEEDED, kSrcRun, __LINE__);
  }
}

// Keeps the repeats, unlike the base engine. A height already shrunk lies below the circumference
// and is not shrunk again.
void CGlazoTheFiles::CalcPLLPulsesAgain() { CalcPLLPulses(); }

// The row is copied, not scaled, and a row too long is refused before dst is touched. Source and
// target may overlap.
BOOL CGlazoTheFiles::FitRowToTurn(const BYTE* src, BYTE* dst, DWORD dstSize, DWORD* length) {
  if (*length > dstSize) {
    RecordError(ERR_SIZE_EXCEEDED, kSrcRun, __LINE__);
    return FALSE;
  }
  if (src != dst) std::memmove(dst, src, *length);
  return TRUE;
}

// The factor is source pixels per target pixel: 1,000 file pixels on 2,000 drum pixels give 0.5.
// It is 1.0 when a divisor is not positive.
void CGlazoTheFiles::GetZoomParameters(DWORD* length, double* factor) {
  const bool divisors = m_dbResY > 0.0 && m_dbRepeatHeight > 0.0;
  *factor = divisors ? (m_dbFileResY / m_dbResY) * (m_dbHeight / m_dbRepeatHeight) : 1.0;
  *length = orv::ToInt<DWORD>(m_dbResY * m_dbRepeatHeight);
}

void CGlazoTheFiles::ShiftRowByStartY(BYTE* row) {
  const double s = std::trunc(m_dbStartY * m_dbResY);
  if (m_dwPulsesPerTurn == 0 || !std::isfinite(s)) return;
  // Into [0, pulses per turn), as the Y corrections: a start Y above the drum's zero turns back.
  const double ppt = m_dwPulsesPerTurn;
  // fmod keeps the sign of its first argument, hence the added turn: at 4,000 pulses, -30 becomes
  // 3,970 and 4,010 becomes 10.
  const DWORD shift = static_cast<DWORD>(std::fmod(std::fmod(s, ppt) + ppt, ppt));
  if (shift == 0) return;
  // The turned row is built in the help buffer and copied back, so row must hold a full turn of
  // bytes. Testing m_pbHelp first keeps the capacity call from running without a buffer.
  if (!m_pbHelp || !ASM_ByteVerdrehen(row, m_dwPulsesPerTurn, m_pbHelp, m_pCbufferHelp->GetCapacity(), shift)) {
    ORVERROR_WriteToLOGFile("ShiftRowByStartY() no help buffer for %u pixels \n",
                            static_cast<unsigned>(m_dwPulsesPerTurn));
    RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
    return;
  }
  std::memcpy(row, m_pbHelp, m_dwPulsesPerTurn);
}
