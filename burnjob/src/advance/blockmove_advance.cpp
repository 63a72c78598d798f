// The advance base: head steps per block, the two horizontal resolutions,
// and reading, zooming, repeating and counting one valve's row.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "advance/advance.h"
#include "engines/multibeam/multibeam_the_files.h"
#include "fastbits/fastbits.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "screener/screener.h"

using namespace burnjob;

namespace {

// Truncates a row position; outside the DWORD range (or NaN) gives 0.
DWORD RowOf(double position) {
  // The range test comes before the cast because converting a double that does not fit is
  // undefined. Negative positions end up as row 0, the same as a real first row.
  return position >= 0.0 && position < 4294967296.0 ? static_cast<DWORD>(position) : 0;
}

}  // namespace

// Keeps the engine without owning it and uses it at once, so it must not be null and must outlive
// this object.
CAdvanceSpirBlockmove::CAdvanceSpirBlockmove(CMultibeamTheFiles* engine) : m_pEngine(engine) {
  ORVERROR_WriteToLOGFile("Konstruktor CAdvanceSpirBlockmove  \n");
  m_pEngine->SetResolutionsPending(1);
}

CAdvanceSpirBlockmove::~CAdvanceSpirBlockmove() {
  ORVERROR_WriteToLOGFile("Destruktor CAdvanceSpirBlockmove  \n");
  delete m_pBuffer;
}

BOOL CAdvanceSpirBlockmove::IsValid() { return TRUE; }

// Returns FALSE in every case, so that a caller can log, record the error and leave with one
// return statement.
BOOL CAdvanceSpirBlockmove::RowTooLong(const char* step, DWORD wanted, DWORD available) {
  ORVERROR_WriteToLOGFile("CAdvanceSpirBlockmove::%s row too long, wanted: %lu, available %lu \n", step,
                          static_cast<unsigned long>(wanted), static_cast<unsigned long>(available));
  RecordError(ERR_SIZE_EXCEEDED, kSrcRun, __LINE__);
  return FALSE;
}

// Turns the width of one row, 1 / resX, into whole spindle steps and carries the remainder to the
// next call, so rounding errors do not add up along the drum. With rows of 0.1 and an ascent of
// 0.03, three steps cover 0.09 and leave 0.01; the next call then has 0.11 to cover and takes
// four. The remainder is negative after rounding up.
void CAdvanceSpirBlockmove::AdvanceSpindle() {
  CMultibeamTheFiles& e = *m_pEngine;
  const double ascent = ORVDEVIC_GetSpindleAscent();
  const double resX = e.GetResXForAdvance();
  // Written as negated comparisons so that NaN is caught as well as zero and negative values. The
  // total and the remainder stay as they were.
  if (!(ascent > 0.0) || !(resX > 0.0)) {
    e.m_dwRowSteps = 0;
    return;
  }
  e.m_dbSpindleRest += 1.0 / resX;
  e.m_dwRowSteps = orv::ToInt<DWORD>(e.m_dbSpindleRest / ascent + 0.5);
  e.m_dwTotalSteps += e.m_dwRowSteps;
  e.m_dbSpindleRest -= e.m_dwRowSteps * ascent;
}

BOOL CAdvanceSpirBlockmove::CalcNextRowPosition() {
  CMultibeamTheFiles& e = *m_pEngine;
  double pos = e.m_dbRowPosition + e.RowsBetweenTwoValves * e.m_dbRowStep;
  e.NormalizeRowPosition(&pos);
  e.m_dbRowPosition = pos;
  // Entry 2 is the current row and entry 1 the one before it, so the old value must move before it
  // is overwritten. A row past the pattern gets length 0 without the engine being asked for it.
  e.m_adwRow[1] = e.m_adwRow[2];
  e.m_adwRow[2] = RowOf(pos);
  e.m_adwRowLen[2] = e.m_adwRow[2] < e.m_dwPixelX ? e.GetRowLength(e.m_adwRow[2]) : 0;
  return TRUE;
}

double CAdvanceSpirBlockmove::GetValveRowIndex(DWORD valve) {
  CMultibeamTheFiles& e = *m_pEngine;
  // The last valve stands at the number of loaded blocks and each valve before it lags by
  // RowsBetweenTwoValves. With 4 valves, 7 rows between them and 30 blocks, valve 3 is at 30 and
  // valve 0 at 30 - 21 = 9. Early in a run the result is negative, which is why the sum is done in
  // double and not in DWORD.
  const double base = static_cast<double>(e.m_dwBlocksLoaded) +
                      (static_cast<double>(valve) - (static_cast<double>(e.ValveCount) - 1.0)) * e.RowsBetweenTwoValves;
  const double c = e.m_pdbValveCorrX ? e.m_pdbValveCorrX[valve] * e.GetResXForMultibeam() : 0.0;
  if (!std::isfinite(c)) return base;
  // Rounds the valve's correction to whole rows, halves away from zero: 1.4 adds 1 row, -1.6 takes
  // off 2. A correction that is not finite has been ignored above.
  return c > 0.0 ? base + std::trunc(c + 0.5) : base - std::trunc(std::fabs(c) + 0.5);
}

DWORD CAdvanceSpirBlockmove::GetFileRow() {
  const double r = GetValveRowIndex(m_pEngine->m_dwActValve);
  // A valve that has not reached the pattern has a negative index, which RowOf makes 0, so it
  // reports the row at which the file started.
  return RowOf(r) + m_pEngine->m_dwRowsDoneAtFileStart;
}

// Defaults for an advance without head moves of its own. CAdvanceSpiralSingle replaces all three,
// CAdvanceSpirInterlaced only the start move.
BOOL CAdvanceSpirBlockmove::MoveToEngStartXPosition(double*) { return TRUE; }
BOOL CAdvanceSpirBlockmove::StepEnd(BOOL) { return TRUE; }
BOOL CAdvanceSpirBlockmove::CycleEnd(BOOL*) { return FALSE; }

// TRUE means carry on. A recorded error sets the end flag; the flag is never cleared here, so an
// end requested by the caller stands.
BOOL CAdvanceSpirBlockmove::CheckGravEndAdvance(BOOL* end) {
  if (ORVERROR_IsError()) *end = 1;
  return *end == 0 ? TRUE : FALSE;
}

// ---- Resolutions ------------------------------------------------------------------

double CAdvanceSpirBlockmove::GetResXForMultibeam(HORV h) {
  CMultibeamTheFiles& e = *m_pEngine;
  // The fallback 5.0 is not stored and the first-call flag stays set, so a later call computes the
  // real value.
  if (e.ResolutionsDue() && !e.SetXResolutions(h)) return 5.0;
  // Computed once per advance object and then served from the shared family state, so h has no
  // influence on later calls. Without the setup switch the value follows from the valve geometry:
  // 12 rows over 3 mm give 4 rows per mm.
  if (m_bFirstResXMultibeam) {
    m_bFirstResXMultibeam = 0;
    double v = 0.0;
    if (HDWSETUP_GetSetupValue(SETUP_ADVANCE_FILE_RESOLUTION) != 0.0)
      ORVFILE_GetParameter(h, KGV_RES_X, v);
    else
      v = e.RowsBetweenTwoValves / e.ValveDistanceMM;
    Family().resXMultibeam = v;
  }
  return Family().resXMultibeam;
}

double CAdvanceSpirBlockmove::GetResXForAdvance() {
  CMultibeamTheFiles& e = *m_pEngine;
  if (e.ResolutionsDue() && !e.SetXResolutions(e.GetFileHandle())) return 5.0;
  // A reference, so the computed value and the floor below are both written into the shared state.
  // Unlike the multibeam value, this one uses the measured valve distance and never falls below 5:
  // 12 rows over 3 mm would give 4 and are raised to 5. A measured distance of 0 also gives 5
  // instead of a division by zero.
  double& kept = Family().resXAdvance;
  if (m_bFirstResXAdvance) {
    m_bFirstResXAdvance = 0;
    if (HDWSETUP_GetSetupValue(SETUP_ADVANCE_FILE_RESOLUTION) != 0.0)
      ORVFILE_GetParameter(e.GetFileHandle(), KGV_RES_X, kept);
    else
      kept = e.ValveDistanceMeasuredMM == 0.0 ? 5.0 : e.RowsBetweenTwoValves / e.ValveDistanceMeasuredMM;
  }
  // NaN counts as below the floor too.
  if (!(kept >= 5.0)) kept = 5.0;
  return kept;
}

// ---- A valve's row ------------------------------------------------------------------

BOOL CAdvanceSpirBlockmove::CreateFullPatternRow(BYTE* dst, DWORD length, BOOL inRange) {
  // Builds the current valve's row in dst and returns TRUE only if it holds something to engrave.
  // FALSE covers blank rows as well as failures, so a caller has to look at the recorded error to
  // tell them apart.
  CMultibeamTheFiles& e = *m_pEngine;
  DWORD n = 0;
  // A row at or past the file's end is no pattern row: nothing to invert.
  const bool pastEnd = e.m_adwRow[2] >= e.m_dwPixelX;
  if (pastEnd && inRange) {
    if (!e.m_bRowBeyondFileLogged) ORVERROR_WriteToLOGFile("ReadOneRow wrong RowNr \n");
    e.m_bRowBeyondFileLogged = 1;
  }
  if (!inRange || pastEnd) {
    // The row counts as a full block of blank pixels, but the clearing stops at the end of dst.
    // These rows leave the empty-row counters and the pixel total unchanged.
    e.m_adwRowLen[2] = e.GetBlockPixels();
    std::memset(dst, 0, std::min(e.m_adwRowLen[2], length));
    return FALSE;
  }
  DWORD l = 0;
  const BOOL ok = ReadOneRow(e.m_adwRow[2], &l);
  BYTE* converted = e.m_pRow2;
  if (e.IsGreyFile()) {
    // The screener needs the number of bytes read as its input length, while l becomes the output
    // width from here on.
    const DWORD readLength = l;
    l = e.m_dwRowPixels;
    if (l > length) {
      ORVERROR_WriteToLOGFile(
          "CAdvanceSpirBlockmove::CreateFullPatternRow destination buffer too short, wanted: %ld, available %ld Pixel "
          "Y\n",
          static_cast<long>(l), static_cast<long>(length));
      RecordError(ERR_SIZE_EXCEEDED, kSrcRun, __LINE__);
      return FALSE;
    }
    if (!ok) {
      std::memset(dst, 0, l);
    } else {
      // The screener writes its pixels only: the rest of the valve row is 0,
      // never what an earlier row (maybe of another file) left there.
      const DWORD rastered = std::min(e.m_OnFlyData.dwOutputPixels, l);
      // If the screener produces more pixels than the row holds, it writes to the first row buffer
      // and only the part that fits is copied. For l = 900, an output of 1000 takes that detour,
      // while 800 goes straight to dst and the last 100 bytes are cleared.
      const bool direct = e.m_OnFlyData.dwOutputPixels <= l;
      BYTE* raster = direct ? dst : e.m_pRow1;
      if (!ORVRST_RasterOneRow(converted, readLength, raster, direct ? l : e.m_pRowBuffer1->GetCapacity(),
                               e.m_adwRow[2], GetFileRow(), &n))
        return FALSE;
      if (e.IsThreePlaneFile()) n = l;
      if (!direct) std::memcpy(dst, raster, rastered);
      std::memset(dst + rastered, 0, l - rastered);
    }
  } else if (!ok) {
    l = std::min(l, length);
    std::memset(dst, 0, l);
  } else {
    // Bit rows get the same length check as grey rows.
    if (l > length) {
      ORVERROR_WriteToLOGFile(
          "CAdvanceSpirBlockmove::CreateFullPatternRow destination buffer too short, wanted: %ld, available %ld Pixel "
          "Y\n",
          static_cast<long>(l), static_cast<long>(length));
      RecordError(ERR_SIZE_EXCEEDED, kSrcRun, __LINE__);
      return FALSE;
    }
    std::memcpy(dst, converted, l);
    // Set pattern pixels are 0 until inverted; count them after.
    ASM_InvertGRTBuffer(dst, l);
    n = ASM_GetSettedPixelGRT(dst, l);
  }
  e.m_adwRowLen[2] = l;
  e.m_qwSetPixels += n;
  // With this flag the row is inverted at the end, so a fully set row is the one that comes out
  // blank. Emptiness is therefore judged on the count before the inversion: 1000 set pixels of
  // 1000 count as empty, while a row stored as empty comes out fully set.
  const bool polarity = e.m_dwModeFlagB == 1;
  const bool empty = polarity ? n >= l : n == 0;
  if (empty) {
    if (e.IsGreyFile())
      ++e.dwEmptyRowAfterRaster;
    else
      ++e.dwEmptyRowSEP;
  }
  if (polarity) ASM_InvertGRTBuffer(dst, l);
  return empty ? FALSE : TRUE;
}

BOOL CAdvanceSpirBlockmove::ReadOneRow(DWORD row, DWORD* length) {
  // Works in two buffers by turns. A grey row is read into the first and repeated into the second.
  // A bit row is decoded into the second, zoomed there, repeated back into the first and fitted to
  // the turn into the second, so a finished row is found in the second buffer either way.
  CMultibeamTheFiles& e = *m_pEngine;
  *length = 0;
  const bool grey = e.IsGreyFile();
  const bool planes = e.IsThreePlaneFile() != 0;
  CBuffer* readBuffer = e.m_pRowBuffer1;
  CBuffer* convBuffer = e.m_pRowBuffer2;
  if (!readBuffer || !convBuffer) {
    ORVERROR_WriteToLOGFile("ReadOneRow without row buffers \n");
    RecordError(ERR_INTERNAL, kSrcRun, __LINE__);
    return FALSE;
  }
  // A valve beyond the pattern's last row reads nothing: an empty row.
  if (row >= e.m_dwPixelX) {
    if (!e.m_bRowBeyondFileLogged) ORVERROR_WriteToLOGFile("ReadOneRow wrong RowNr \n");
    // Keeps the log to one line for as long as the flag stays set. The length is still reported,
    // so the caller can blank a whole row, and no error is recorded.
    e.m_bRowBeyondFileLogged = 1;
    *length = grey ? e.m_dwRowPixels : e.m_dwPulsesPerTurn;
    return FALSE;
  }
  BYTE* read = readBuffer->GetData();
  BYTE* conv = convBuffer->GetData();
  const DWORD convCap = convBuffer->GetCapacity();
  DWORD l = ORVFILE_GetRowlen(e.m_hCurrentFile, row);
  if (l == 0) {
    // The product is formed in 64 bits and then capped to the buffer: 3 repeats of 2000 pixels
    // give 6000. The fill value 0xFF is blank, since set pixels are 0 at this stage. Files with
    // three planes go on to the read, which replaces this length if it succeeds.
    const uint64_t empty = grey ? uint64_t{e.m_wRepeats} * e.m_dwPixelY : e.m_dwPlotHeightPulses;
    l = static_cast<DWORD>(std::min<uint64_t>(empty, convCap));
    std::memset(conv, 0xFF, l);
    *length = l;
    if (!planes) return FALSE;
  }
  DWORD got = 0;
  const int read_ok = planes ? ORVFILE_ReadRowEx(e.m_hCurrentFile, row, *readBuffer, got, ROW_INVERTED)
                             : ORVFILE_ReadRow(e.m_hCurrentFile, row, *readBuffer, got);
  if (!read_ok) {
    // Records a read error only if none is pending, so that the first cause is kept.
    if (!ORVERROR_IsError()) {
      ORVERROR_WriteToLOGFile("during ReadOneRow error in ORVFILE_ReadRow \n");
      RecordError(ERR_FILE_READ, kSrcRun, __LINE__);
    }
    return FALSE;
  }
  l = got;
  if (grey) {
    BOOL empty = FALSE;
    ASM_SearchEmptyGRT(read, l, &empty);
    const CEngraveSetup* setup = EngineSetup();
    // Dithering comes before the repeat, so every copy along the row carries the same noise.
    if (setup && setup->wDitherRandom != 0) ORVRST_DitherRowRandom(read, read, l, setup->wDitherRandom);
    if (!RepeatRow(read, conv, convCap, &l, TRUE)) return FALSE;
    *length = l;
    return TRUE;
  }
  const BOOL coded = e.m_wRowsCompressed == 1
                         ? ASM_BitByteCodierungLL(read, l, conv, convCap, e.m_dwPixelY, 255)
                         : ASM_BitByteCodierungPX(read, l, conv, convCap, e.m_dwPixelY, 255);
  if (!coded) {
    // Decoding fails for two reasons that are recorded differently: the buffer cannot hold the
    // row, or the file's data does not yield m_dwPixelY pixels.
    if (e.m_dwPixelY > convCap) return RowTooLong("ReadOneRow", e.m_dwPixelY, convCap);
    ORVERROR_WriteToLOGFile("ReadOneRow row %lu does not decode to %lu pixels \n", static_cast<unsigned long>(row),
                            static_cast<unsigned long>(e.m_dwPixelY));
    RecordError(ERR_FILE_READ, kSrcRun, __LINE__);
    return FALSE;
  }
  l = e.m_dwPixelY;
  ASM_InvertGRTBuffer(conv, l);
  if (!ZoomRow(conv, conv, convCap, &l)) return FALSE;
  // The repeat cannot run in place, so it goes to the read buffer, whose raw bytes are no longer
  // needed once the row is decoded.
  if (!RepeatRow(conv, read, readBuffer->GetCapacity(), &l, FALSE)) return FALSE;
  if (!e.FitRowToTurn(read, conv, convCap, &l)) return FALSE;
  *length = l;
  return TRUE;
}

// Scales a row to the length given by the engine, or passes it on when zoom is off. src and dst
// may be the same buffer. On failure *length keeps its old value.
BOOL CAdvanceSpirBlockmove::ZoomRow(BYTE* src, BYTE* dst, DWORD dstSize, DWORD* length) {
  CMultibeamTheFiles& e = *m_pEngine;
  if (!e.m_bZoomRows) {
    if (src == dst) return TRUE;
    if (*length > dstSize) return RowTooLong("ZoomRow", *length, dstSize);
    std::memmove(dst, src, *length);
    return TRUE;
  }
  DWORD out = 0;
  double factor = 1.0;
  e.GetZoomParameters(&out, &factor);
  if (src != dst) {
    if (!ASM_Zoom(src, *length, dst, dstSize, out, factor, 1)) return RowTooLong("ZoomRow", out, dstSize);
  } else {
    // Scaling in place would overwrite pixels still to be read, so the result is made in the help
    // buffer and copied back. It must fit both buffers, hence the smaller capacity in the message.
    const DWORD helpCap = e.m_pCbufferHelp ? e.m_pCbufferHelp->GetCapacity() : 0;
    if (out > dstSize || !e.m_pbHelp || !ASM_Zoom(src, *length, e.m_pbHelp, helpCap, out, factor, 1))
      return RowTooLong("ZoomRow", out, std::min(dstSize, helpCap));
    std::memcpy(dst, e.m_pbHelp, out);
  }
  *length = out;
  return TRUE;
}

// Rotates the row by the repeat offset, then writes it m_wRepeats times in succession; 0 and 1
// both mean one copy. *length grows to the total only on success.
BOOL CAdvanceSpirBlockmove::RepeatRow(const BYTE* src, BYTE* dst, DWORD dstSize, DWORD* length, BOOL grey) {
  CMultibeamTheFiles& e = *m_pEngine;
  const DWORD len = *length;
  const DWORD repeats = e.m_wRepeats > 1 ? e.m_wRepeats : 1;
  const DWORD offset = e.m_dwRepeatOffset;
  DWORD shift = 0;
  if (offset != 0 && len != 0) {
    double s = offset;
    // A grey row is still at the file's resolution, so the offset is scaled to it. With equal
    // heights, m_dbResY 200 and m_dbFileResY 50, an offset of 400 becomes 100.
    if (grey) s = std::trunc(e.m_dbHeight / e.m_dbRepeatHeight / e.m_dbResY * e.m_dbFileResY * offset);
    // Whole turns of the row drop out: an offset of 2500 on a row of 1000 shifts by 500. A zero
    // divisor above gives infinity or NaN, which ends as no shift.
    s = std::isfinite(s) ? std::fmod(s, static_cast<double>(len)) : 0.0;
    shift = s > 0.0 ? static_cast<DWORD>(s) : 0;
  }
  if (shift == 0 && repeats == 1) {
    if (len > dstSize) return RowTooLong("RepeatRow", len, dstSize);
    if (src != dst) std::memmove(dst, src, len);
    return TRUE;
  }
  const BYTE* row = src;
  if (shift != 0) {
    const DWORD helpCap = e.m_pCbufferHelp ? e.m_pCbufferHelp->GetCapacity() : 0;
    // The rotation may go straight to dst only if no repeat follows and the buffers differ;
    // otherwise the help buffer takes it.
    const bool direct = repeats == 1 && src != dst;
    BYTE* into = direct ? dst : e.m_pbHelp;
    const DWORD intoCap = direct ? dstSize : helpCap;
    if (!into || !ASM_ByteVerdrehen(src, len, into, intoCap, shift)) return RowTooLong("RepeatRow", len, intoCap);
    if (repeats == 1) {
      if (!direct) {
        if (len > dstSize) return RowTooLong("RepeatRow", len, dstSize);
        std::memcpy(dst, e.m_pbHelp, len);
      }
      return TRUE;
    }
    row = e.m_pbHelp;
  }
  // 64 bits keep a long row with many repeats from wrapping round. Repeating onto the source
  // itself is refused, because the copies would overwrite the row being read.
  const uint64_t total = uint64_t{len} * repeats;
  if (row == dst || !ASM_ByteAufrapportieren(row, len, dst, dstSize, repeats))
    return RowTooLong("RepeatRow", orv::Saturate<DWORD>(total), dstSize);
  *length = static_cast<DWORD>(total);
  return TRUE;
}
