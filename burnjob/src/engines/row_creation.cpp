// Row creation: which source row the head is at, reading it, and turning it
// into the engraved row in place in the two row buffers.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engines/eng_the_files.h"
#include "fastbits/fastbits.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "screener/screener.h"

using namespace burnjob;

namespace {

// |a - b| below 5: an offset this close to a whole turn counts as none.
bool NearlyEqual(DWORD a, DWORD b) { return std::llabs(static_cast<long long>(a) - static_cast<long long>(b)) < 5; }

// Truncates a row position; a value outside the DWORD range (or NaN) gives 0.
DWORD RowOf(double position) {
  return position >= 0.0 && position < 4294967296.0 ? static_cast<DWORD>(position) : 0;
}

}  // namespace

// Every type outside these three takes the grey path: one byte per pixel, device graph and
// rasterizing in CreateRow. A new packed-bit type must be added here, or its bits are treated as
// grey values.
BOOL CEngTheFiles::IsGreyFile() const {
  return m_wFileType != FT_SEP && m_wFileType != FT_MST && m_wFileType != FT_FOREIGN_1BIT;
}

// Folds a position into one repeat. With 3000 file rows in thirds the period is 1000, so 1250
// becomes 250. A negative position becomes 0 and is not wrapped from the end.
void CEngTheFiles::NormalizeRowPosition(double* position) {
  double period = m_dwPixelX;
  if (IsFileInThirds()) period *= 1.0 / 3.0;
  // fmod, not a loop of subtractions: a far position must not take long
  if (!(period > 0.0) || !std::isfinite(*position) || *position < 0.0) {
    *position = 0.0;
    return;
  }
  if (*position >= period) *position = std::fmod(*position, period);
}

DWORD CEngTheFiles::GetRowLength(DWORD row) {
  if (IsGreyFile()) return m_dwPixelY;
  const DWORD len = ORVFILE_GetRowlen(m_hCurrentFile, row);
  // With this flag a row the file gives as empty still counts as a full packed row, so 17 pixels
  // give 3 bytes and the row is not skipped.
  if (len == 0 && m_dwModeFlagB == 1) return m_dwPixelY / 8 + (m_dwPixelY % 8 != 0);
  return len;
}

// Fills a window of seven rows in which slot 2 is the current one. The position starts one step
// before the first row, which lies in slot 3, so CalcNextRowPosition must run once before the
// first DonOneRow.
BOOL CEngTheFiles::CalcNextRowInit() {
  ORVERROR_WriteToLOGFile("CalcNextRowInit() begin \n");
  m_dwTotalSteps = 0;
  m_dwRowCounter = 0;
  m_qwSetPixels = 0;
  m_dbSpindleRest = 0.0;
  const double rows = m_dbEngWidth * m_dbResX + 0.5;
  m_dwRowsToEngrave = rows >= 0.0 && rows < 4294967295.0 ? static_cast<DWORD>(rows) : 0;
  ORVERROR_WriteToLOGFile("m_SDoOneChange.dwRowsToEngrave: %d\n", static_cast<int>(m_dwRowsToEngrave));
  // File rows per engraved row: 2000 file rows over a 100 mm repeat at 10 rows per mm give a step
  // of 2.
  m_dbRowStep = m_dwPixelX / m_dbRepeatWidth / m_dbResX;
  if (IsFileInThirds()) m_dbRowStep *= 1.0 / 3.0;
  m_dbRowPosition = m_dbFileResX * m_dbEngBegin - m_dbRowStep;
  for (int i = 0; i < 3; ++i) m_adwRow[i] = m_adwRowLen[i] = 0;
  for (int i = 3; i < 7; ++i) {
    double position = m_dbRowPosition + (i - 2) * m_dbRowStep;
    NormalizeRowPosition(&position);
    m_adwRow[i] = RowOf(position);
    // Slot 3 is engraved row 1. With 2 rows to engrave, slots 3 and 4 get a length, while 5 and 6
    // get 0 and so count as empty.
    const uint64_t ahead = static_cast<uint64_t>(m_dwRowCounter) + (i - 2);
    m_adwRowLen[i] = ahead > m_dwRowsToEngrave ? 0 : GetRowLength(m_adwRow[i]);
  }
  ORVERROR_WriteToLOGFile("CalcNextRowInit() correct finished \n");
  return TRUE;
}

BOOL CEngTheFiles::CalcNextRowPosition() {
  std::memmove(m_adwRow, m_adwRow + 1, 6 * sizeof(DWORD));
  std::memmove(m_adwRowLen, m_adwRowLen + 1, 6 * sizeof(DWORD));
  m_dbRowPosition += m_dbRowStep;
  // Reduced by the full row count even for a file in thirds. That is harmless, because the full
  // count is three such periods and NormalizeRowPosition folds the copy again.
  if (m_dwPixelX > 0 && m_dbRowPosition >= m_dwPixelX) m_dbRowPosition = std::fmod(m_dbRowPosition, m_dwPixelX);
  double position = m_dbRowPosition + 4 * m_dbRowStep;
  NormalizeRowPosition(&position);
  m_adwRow[6] = RowOf(position);
  if (m_adwRow[6] == m_dwPixelX) m_adwRow[6] = 0;
  // m_dwRowCounter still counts the rows before the current one here, so slot 6 is row counter +
  // 5. Calling this after DonOneRow has raised the counter for the same row would shift the end of
  // the job.
  m_adwRowLen[6] =
      static_cast<uint64_t>(m_dwRowCounter) + 4 < m_dwRowsToEngrave ? GetRowLength(m_adwRow[6]) : 0;
  return TRUE;
}

// Returns 3 when CreateRow gives no row, be it empty or failed; only a recorded error tells the
// two apart. Both counters advance either way, and CreateRow relies on that when it passes
// m_dwRowsDone - 1 as a zero-based index.
WORD CEngTheFiles::DonOneRow() {
  WrapRepeatRow();
  ++m_dwRowCounter;
  ++m_dwRowsDone;
  if (!CreateRow()) return 3;
  return GetRowState();
}

void CEngTheFiles::WrapRepeatRow() {
  // A falling row number, such as 1999 to 0, marks the start of the next repeat, which is then
  // shifted around the drum. Equal numbers, as with a step below 1, do not count.
  if (m_adwRow[2] < m_adwRow[1]) {
    m_dwRepeatOffset += m_dwRowShift;
    WrapOffsetToTurn();
    NormalizeRowOffset();
  }
}

void CEngTheFiles::WrapOffsetToTurn() {
  // Tested before the modulo so that both sides of a full turn snap to 0: with 1000 pixels, 997
  // and 1003 both give 0, while 1010 leaves 10.
  if (NearlyEqual(m_dwRepeatOffset, m_wRowPixels)) m_dwRepeatOffset = 0;
  // A zero divisor leaves the offset as it is (the preparation refuses it).
  if (m_wRowPixels != 0) m_dwRepeatOffset %= m_wRowPixels;
  if (m_dwPulsesPerTurn != 0) m_dwRepeatOffset %= m_dwPulsesPerTurn;
  if (NearlyEqual(m_dwPulsesPerTurn, m_dwRepeatOffset)) m_dwRepeatOffset = 0;
}

void CEngTheFiles::NormalizeRowOffset() {
  if (m_dwPulsesPerTurn != 0) m_dwRepeatOffset %= m_dwPulsesPerTurn;
  if (NearlyEqual(m_dwPulsesPerTurn, m_dwRepeatOffset)) m_dwRepeatOffset = 0;
}

WORD CEngTheFiles::GetRowState() {
  if (m_wEngMode != 2 && m_wEngMode != 5) return 0;
  const DWORD* l = m_adwRowLen;
  // In this variant 0 means that both neighbours have data, 1 that a run of at least three rows
  // starts here, and 2 covers the rest.
  if (m_bRowStateVariant == 1) {
    if (l[2] != 0) {
      if (l[1] != 0) return l[3] != 0 ? 0 : 2;
      return l[3] != 0 && l[4] != 0 ? 1 : 2;
    }
    return 2;
  }
  // Looks one row further each way, so 1 falls on the second row of a run. The first row of the
  // run gets 2 because slot 1 is empty.
  if (l[1] != 0 && l[2] != 0 && l[3] != 0) {
    if (l[0] != 0) return l[4] != 0 ? 0 : 2;
    return l[4] != 0 && l[5] != 0 ? 1 : 2;
  }
  return 2;
}

BOOL CEngTheFiles::ReadPatternRow(CBuffer* buffer, DWORD* length) {
  *length = 0;
  if (m_adwRowLen[2] == 0) return FALSE;
  if (!IsCacheRefreshNeeded()) RefreshCache(m_adwRow[2]);
  if (buffer != nullptr && ORVFILE_ReadRow(m_hCurrentFile, m_adwRow[2], *buffer, *length)) return TRUE;
  // An error already recorded is kept, so the general read error does not hide its cause.
  if (ORVERROR_IsError()) return FALSE;
  ORVERROR_WriteToLOGFile("during CreateFullPatterRow error in ORVFILE_ReadRow \n");
  RecordError(ERR_FILE_READ, kSrcRun, __LINE__);
  return FALSE;
}

// The flag set here lets MapDeviceGraph skip its loop, so this must run again whenever the table
// changes. Without a setup the graph counts as identity.
void CEngTheFiles::CheckDeviceGraph() {
  const CEngraveSetup* setup = EngineSetup();
  bool empty = true, identity = true;
  for (int i = 0; i < 256; ++i) {
    const BYTE v = setup ? setup->DeviceGraph[i] : static_cast<BYTE>(i);
    empty = empty && v == 0;
    identity = identity && v == i;
  }
  if (empty) ORVERROR_WriteToLOGFile("CheckDeviceGraph, DeviceGraph is empty \n");
  m_bGraphIdentity = identity ? 1 : 0;
}

DWORD CEngTheFiles::MapDeviceGraph(BYTE* row, DWORD length) {
  if (m_bGraphIdentity == 1) return 1;
  const CEngraveSetup* setup = EngineSetup();
  if (setup == nullptr || row == nullptr) return 0;
  for (DWORD i = 0; i < length; ++i) row[i] = setup->DeviceGraph[row[i]];
  return length;
}

// The finished row always ends in buffer 1. A grey row is read into buffer 2, rotated into 1,
// repeated back into 2 and rasterized into 1; a packed row is read straight into 1. FALSE means an
// empty row or an error.
BOOL CEngTheFiles::CreateRow() {
  if (m_pRowBuffer1 == nullptr || m_pRowBuffer2 == nullptr) return NotBuilt("CreateRow without row buffers");
  const CEngraveSetup* setup = EngineSetup();
  DWORD length = 0;
  DWORD set = 0;
  if (IsGreyFile()) {
    if (!ReadPatternRow(m_pRowBuffer2, &length)) return FALSE;
    BYTE* row2 = m_pRowBuffer2->GetData();
    BYTE* row1 = m_pRowBuffer1->GetData();
    MapDeviceGraph(row2, length);
    BOOL empty = FALSE;
    ASM_SearchEmptyGRT(row2, length, &empty);
    if (empty && m_dwModeFlagB == 0) {
      // The zero stays in the window: after the next shift it is slot 1, where GetRowState sees
      // this row as a gap.
      m_adwRowLen[2] = 0;
      ++dwEmptyRowBeforeRaster;
      return FALSE;
    }
    if (setup != nullptr && setup->wDitherRandom != 0) ORVRST_DitherRowRandom(row2, row2, length, setup->wDitherRandom);
    DWORD rasterLen = length;
    if (length != 0) {
      // The rotation in file pixels; NaN or a huge value is reduced, not converted.
      const double turn =
          (m_dbHeight / m_dbRepeatHeight) / m_dbResY * static_cast<double>(m_dwRepeatOffset) * m_dbFileResY;
      // Whole pixels, then the remainder within the row: 1250.7 with a length of 1000 gives a
      // rotation of 250.
      const double reduced = std::isfinite(turn) ? std::fmod(std::trunc(turn), static_cast<double>(length)) : 0.0;
      const DWORD r = reduced > 0.0 ? static_cast<DWORD>(reduced) : 0;
      // Without rotation or repeats, buffer 2 already holds the row to rasterize, so both copies
      // are skipped.
      if (r != 0 || m_wRepeats != 1) {
        const DWORD cap1 = m_pRowBuffer1->GetCapacity(), cap2 = m_pRowBuffer2->GetCapacity();
        if (!ASM_ByteVerdrehen(row2, length, row1, cap1, r) ||
            !ASM_ByteAufrapportieren(row1, length, row2, cap2, m_wRepeats)) {
          ORVERROR_WriteToLOGFile("CreateRow: row of %lu bytes x %u repeats does not fit the row buffer \n",
                                  static_cast<unsigned long>(length), m_wRepeats);
          RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcRun, __LINE__);
          return FALSE;
        }
        rasterLen = length * m_wRepeats;
      }
    }
    if (!ORVRST_RasterOneRow(row2, rasterLen, row1, m_pRowBuffer1->GetCapacity(), m_adwRow[2], m_dwRowsDone - 1,
                             &set))
      return FALSE;
    // With the flag set the test is reversed: a row with all its pixels set counts as nothing to
    // engrave.
    const bool nothing = m_dwModeFlagB == 1 ? set >= m_dwRowPixels : set == 0;
    if (nothing) {
      m_adwRowLen[2] = 0;
      ++dwEmptyRowAfterRaster;
      return FALSE;
    }
    m_qwSetPixels += set;
    m_adwRowLen[2] = IsBytePerPixel() ? m_dwRowPixels : m_dwRowPixels / 8 + (m_dwRowPixels % 8 != 0);
    return TRUE;
  }

  if (!ReadPatternRow(m_pRowBuffer1, &length)) return FALSE;
  BYTE* row1 = m_pRowBuffer1->GetData();
  if (m_dwModeFlagB == 1 && length == 0) {
    const DWORD fill = std::min(m_adwRowLen[2], m_pRowBuffer1->GetCapacity());
    std::memset(row1, m_wRowsCompressed == 1 ? 127 : 0, fill);
    return TRUE;
  }
  // Stays 0 when counting fails, so without the mode flag such a row is dropped as empty.
  uint64_t count = 0;
  if (m_wRowsCompressed == 1) {
    DWORD n = 0;
    if (ASM_GetSettedPixelLL(row1, length, &n)) count = n;
  } else {
    DWORD n = 0;
    if (ASM_GetSettedPixelPX(row1, length, m_dwRowPixels, &n)) count = static_cast<uint64_t>(n) * m_wRepeats;
  }
  m_qwSetPixels += count;
  if (m_dwModeFlagB == 0) {
    if (count == 0) {
      ++dwEmptyRowSEP;
      ++dwSEPRowWithWrongRowlenInfo;
      m_adwRowLen[2] = 0;
      return FALSE;
    }
    return TRUE;
  }
  if (count < m_dwRowPixels) return TRUE;
  m_adwRowLen[2] = 0;
  ++dwEmptyRowSEP;
  return FALSE;
}

// ---- Read cache ------------------------------------------------------------------

DWORD CEngTheFiles::GetReadCacheRows() { return 100; }

// Sized for the longest possible row, which for compressed rows is the worst-case encoded size. A
// grey file of 8000 pixels asks for 100 x 8000 = 800000 bytes; the size obtained is kept in
// m_CacheInfo.
BOOL CEngTheFiles::EnableReadCache() {
  const DWORD plainBytes = m_dwPixelY / 8 + (m_dwPixelY % 8 != 0);
  const DWORD longest = IsGreyFile()               ? m_dwPixelY
                        : m_wRowsCompressed == 1 ? ASM_PackBitsMaxEncodedSize(plainBytes)
                                                 : plainBytes;
  const uint64_t bytes = static_cast<uint64_t>(GetReadCacheRows()) * longest;
  const DWORD size = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
  m_CacheInfo.dwCacheSize = ORVFILE_EnableReadCache(m_hCurrentFile, size, 1);
  return TRUE;
}

BOOL CEngTheFiles::RefreshCache(DWORD row) {
  if (m_CacheInfo.bShutterClose == 1) {
    ORVDEVIC_WaitForTurnOffPossible();
    ORVDEVIC_SetShutterOpen(0);
  }
  const BOOL ok = ORVFILE_RefreshCache(m_hCurrentFile, row);
  // Reopened even when the refresh failed; otherwise the shutter would stay closed for the
  // following rows.
  if (m_CacheInfo.bShutterClose == 1) ORVDEVIC_SetShutterOpen(1);
  return ok;
}

BOOL CEngTheFiles::IsRowInCache(DWORD row) {
  if (m_CacheInfo.dwCacheSize == m_CacheInfo.dwNoCacheSize) return TRUE;
  const DWORD first = ORVFILE_GetFirstRowNrInCache(m_hCurrentFile);
  const DWORD last = ORVFILE_GetLastRowNrInCache(m_hCurrentFile);
  // The cached range may run past the last file row. With first 1950 and last 49 of 2000 rows,
  // 1980 and 10 are inside and 500 is not.
  if (last <= first) return (row >= first && static_cast<uint64_t>(row) + 1 <= m_dwPixelX) || row <= last;
  return row >= first && row <= last;
}
