/*
 * Creates a separation file and reads or rewrites it through one header and one pair of row tables
 * held in memory. CreateORV closes the file it made, so rows are added after opening it again.
 * ReadHeader has to come first, then ReadRowlenInfo, which turns stored lengths into file
 * positions; after that ReadRow takes rows in any order, while WriteRow takes them from 0 upward
 * without gaps. WriteRow changes the tables in memory, so WriteRowlenInfo must follow the last
 * row. The header also travels through the parameter set: HeaderToKGV hands it over, KGVToHeader
 * takes it back and places a missing overview.
 */
#include "sep/sep_tarn_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "faultbook/faultbook.h"
#include "orv/appkey.h"
#include "orv/convert.h"
#include "orv/endian.h"
#include "orv/text.h"
#include "rigsetup/rigsetup.h"
#include "sep/sep_header_mapping.h"
#include "winsys/winsys.h"

namespace {

const char kSource[] = "CsepTarn";
constexpr uint64_t kMaxPosition = CFileIO::kMaxFileLength;

// The 64-bit factor keeps a damaged row count from wrapping: 0x80000000 rows give 4294967296
// bytes, where a 32-bit product would give 0 and pass the tests against the data start.
uint64_t TableBytes(DWORD rows) { return 2ull * rows; }
// Where a created file keeps its first row: behind the table and the overview.
uint64_t CreatedDataStart(DWORD rows) {
  // For 1000 rows: 256 + 2000 + 22500 = 24756.
  return Ssepheader::kSize + TableBytes(rows) + CSepTarnFile::kOverviewBytes;
}

}  // namespace

CFileIO* MakeSepTarnFile(const char* name) { return new (std::nothrow) CSepTarnFile(name); }

CSepTarnFile::CSepTarnFile(const char* name) : CFileIO(name) {}

CSepTarnFile::~CSepTarnFile() = default;

// Gives 0 so that a check can return it directly. The recorded line number is the one in this
// helper, the same for each refusal, so the text in why is what tells them apart.
int CSepTarnFile::RefuseWrite(DWORD row, const char* why) {
  ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
  ORVERROR_WriteToLOGFile("CSepTarnFile::WriteRow() row %u refused: %s\n", row, why);
  return 0;
}

int CSepTarnFile::RefuseRead(DWORD row, const char* why) {
  ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
  ORVERROR_WriteToLOGFile("CSepTarnFile::ReadRow() row %u refused: %s\n", row, why);
  return 0;
}

// ---- Create -----------------------------------------------------------------

int CSepTarnFile::CreateORV(const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE) {
  // A file the reader would refuse is not made.
  if (rows < 1 || rows > kMaxRows || pixels < 1 || pixels > kMaxPixels) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CSepTarnFile::CreateORV() %u rows of %u pixels out of range\n", rows, pixels);
    return 0;
  }
  if (IsOpen()) {
    ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CSepTarnFile::CreateORV() %s is open\n", m_strName.c_str());
    return 0;
  }
  // One block of zeros serves both the table and the overview, so it takes the larger size; the
  // table outgrows the overview beyond 11250 rows. It is made before OpenForCreate, so that
  // running out of memory does not cost an existing file its content.
  std::vector<BYTE> zeros;
  try {
    zeros.assign(std::max<uint64_t>(TableBytes(rows), kOverviewBytes), 0);
  } catch (const std::bad_alloc&) {
    ORVERROR_SetLastDebugError(ERR_OUT_OF_MEMORY, 0, kSource, __LINE__);
    return 0;
  }

  if (!OpenForCreate(kSource)) return 0;

  Ssepheader h;
  h.lData = static_cast<LONG>(CreatedDataStart(rows));
  h.fRevnr = 4.0f;
  orv::CopyText(h.szCustomer, "No Customer");
  orv::CopyText(h.szDate, "No Date");
  h.dwPixelX = rows;
  h.dwPixelY = pixels;
  h.dwDrop = 0;
  h.fResx = 10.0f;
  h.fResy = 10.0f;
  h.fOparea = 0.0f;
  // Of the caller's flags only the compression bit is taken over. The overview bit is set
  // regardless, because the layout reserves the room.
  h.wSepFlags = static_cast<WORD>((flags & Ssepheader::kFlagCompressed) | Ssepheader::kFlagOverview);
  h.dwOverviewPos = static_cast<DWORD>(kTablePosition + TableBytes(rows));
  orv::CopyText(h.szRemark, "No Remark");
  m_header = h;

  // With the table all zero, each row of the new file has length 0 and the file ends exactly at
  // lData, where the first WriteRow will start. Close stands inside the try so that an error while
  // closing also counts as a failed create.
  try {
    BYTE bytes[Ssepheader::kSize];
    m_header.ToBytes(bytes);
    Seek(0, CFile::begin);
    Write(bytes, sizeof bytes);
    Seek(kTablePosition, CFile::begin);
    Write(zeros.data(), static_cast<UINT>(TableBytes(rows)));
    Seek(m_header.dwOverviewPos, CFile::begin);
    Write(zeros.data(), kOverviewBytes);
    Close();
  } catch (const CFileException&) {
    // The name was truncated by the create: leave no half-written file behind.
    Abort();
    // Comes after Abort has let go of the file, since Windows does not remove a file that is still
    // open.
    std::remove(m_strName.c_str());
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CSepTarnFile::CreateORV() cannot write %s\n", m_strName.c_str());
    return 0;
  }
  return 1;
}

// ---- Header -------------------------------------------------------------------

int CSepTarnFile::ReadHeader(PARAMETERSET) {
  // A failure in the first half does not end the call: the parameters are still set from whatever
  // header was read, and the 0 is kept for the end. The argument is not used; the exchange below
  // runs with PARSET_ENGRAVER.
  if (!m_pKGV || !m_pOverview) return 0;
  int result = 1;
  try {
    BYTE bytes[Ssepheader::kSize] = {};
    Seek(0, CFile::begin);
    // A file of 100 bytes leaves the other 156 at zero, so FromBytes works on defined values even
    // then.
    if (Read(bytes, sizeof bytes) < sizeof bytes) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      result = 0;
    }
    m_header.FromBytes(bytes);

    BYTE* overview = m_pOverview->GetData();
    if (m_header.wSepFlags & Ssepheader::kFlagOverview) {
      UINT got = 0;
      // Added in 64 bits, so a position near 4 GiB cannot wrap and look valid. An overview that is
      // cut off is filled up with zeros and does not make the header fail.
      if (static_cast<uint64_t>(m_header.dwOverviewPos) + kOverviewBytes <= GetLength()) {
        Seek(m_header.dwOverviewPos, CFile::begin);
        got = Read(overview, kOverviewBytes);
      }
      if (got < kOverviewBytes) {
        std::fill(overview + got, overview + kOverviewBytes, BYTE{0});
        ORVERROR_WriteToLOGFile("overview at %u lies beyond the end of the file, filled with black\n",
                                m_header.dwOverviewPos);
      }
    } else {
      m_header.dwOverviewPos = 0;
      std::fill(overview, overview + kOverviewBytes, BYTE{0});
      ORVERROR_WriteToLOGFile("no Overview inside, filled now with black \n");
    }
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Fehler in CSepTarn::ReadHeader()\n");
    result = 0;
  }

  try {
    SetAppRegistryKey(kOrvRegistryKey);
    // A missing entry counts as 1. Writing the value back creates the entry and turns any other
    // nonzero number into 1.
    if (winsys::GetProfileInt("Settings", "DefaultSpeed", 1) != 0) {
      m_pKGV->SetParameter(KGV_ENG_SPEED, 6.4, 1);
      winsys::WriteProfileInt("Settings", "DefaultSpeed", 1);
    } else {
      winsys::WriteProfileInt("Settings", "DefaultSpeed", 0);
    }

    const double circumference = HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM);
    // Converting a double outside the range of float is undefined in C++, hence the test before
    // the cast.
    m_header.fSumfang = std::isfinite(circumference) && std::fabs(circumference) <= FLT_MAX
                            ? static_cast<float>(circumference)
                            : 0.0f;
    m_pKGV->SetParameter(KGV_CIRCUMFERENCE, circumference, 1);

    m_pKGV->SetParameter(KGV_ZOOM, 1.0, 1);
    m_pKGV->SetParameter(KGV_POWER_FACTOR, 100.0, 1);
    m_pKGV->SetParameter(KGV_ENDLESS, WORD{0}, 1);
    m_pKGV->SetParameter(KGV_END_OFFSET_X, 0.0, 1);

    // The header leaves with every value the set clamped or derived.
    HeaderToKGV(PARSET_ENGRAVER);
    m_pKGV->CalcEngravingParameterReaktion(GetKGVContext(), KGV_ENDLESS);
    // Endless starting off sets the engrave width to one repeat; a width the
    // file holds from an engraving set is the operator's and stays.
    if (m_header.wEngraverValid != 0) {
      m_pKGV->SetParameter(KGV_ENG_WIDTH, static_cast<double>(m_header.fDruckbreite), 1);
      m_pKGV->CalcEngravingParameterReaktion(GetKGVContext(), KGV_ENG_WIDTH);
    }
    // Besides the clamped values this gives a file without an overview a position and the flag, in
    // memory only, until WriteHeader stores them.
    if (!KGVToHeader(PARSET_ENGRAVER)) result = 0;
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Fehler in CSepTarn::ReadHeader()\n");
    result = 0;
  }

  // The check runs last because the exchange with the parameter set has changed the header. It
  // works on m_header itself, so values it clamps stay clamped.
  if (CheckSepHeader(m_header, GetFiletype()) == 0) {
    ORVERROR_SetLastDebugError(ERR_BAD_SEPARATION_HEADER, 0, kSource, __LINE__);
    result = 0;
  }
  return result;
}

// First byte behind the rows: a data start of 24756 with rows of 100, 0 and 50 bytes gives 24906.
// Before ReadRowlenInfo no lengths are known and the result is just the data start. A negative
// start counts as 0.
uint64_t CSepTarnFile::PatternEnd() const {
  uint64_t end = m_header.lData > 0 ? static_cast<uint64_t>(m_header.lData) : 0;
  if (m_bTables)
    for (WORD n : m_rowlen) end += n;
  return end;
}

// Ranges are half open, so touching is allowed. With 1000 rows and data at 24756, position 2256
// ends at 24756 and is free; 2257 would reach one byte into the data and is refused.
bool CSepTarnFile::OverviewPlaceIsFree(uint64_t position) const {
  const uint64_t end = position + kOverviewBytes;
  if (end > kMaxPosition) return false;
  // never over the header or the row table
  if (position < kTablePosition + TableBytes(m_header.dwPixelX)) return false;
  // never over the rows
  if (m_header.lData >= 0) {
    const uint64_t dataStart = static_cast<uint64_t>(m_header.lData);
    if (position < PatternEnd() && end > dataStart) return false;
  }
  return true;
}

int CSepTarnFile::WriteHeader() {
  // With the setting at 0 nothing is written and the call still reports success.
  if (orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_WRITE_PATTERN_HEADER)) == 0) return 1;
  if (!m_pOverview) return 0;
  if (!SepHeaderReadable(m_header, GetFiletype(), m_strName, kSource)) return 0;
  const bool withOverview = (m_header.wSepFlags & Ssepheader::kFlagOverview) != 0;
  if (withOverview && !OverviewPlaceIsFree(m_header.dwOverviewPos)) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CSepTarnFile::WriteHeader() overview position %u overlaps the header, table or rows\n",
                            m_header.dwOverviewPos);
    return 0;
  }
  try {
    // The overview may go behind the file's end: it is written first, and
    // one that finds no room leaves the file as it was.
    CFileLengthGuard guard(*this);
    if (withOverview) {
      Seek(m_header.dwOverviewPos, CFile::begin);
      Write(m_pOverview->GetData(), kOverviewBytes);
    }
    // Written after the overview, so that when the overview fails, the header on disk still names
    // the old position.
    BYTE bytes[Ssepheader::kSize];
    m_header.ToBytes(bytes);
    Seek(0, CFile::begin);
    Write(bytes, sizeof bytes);
    guard.Keep();
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Fehler in WriteHeader()\n");
    return 0;
  }
  return 1;
}

int CSepTarnFile::HeaderToKGV(PARAMETERSET set) {
  // Remembered even without a parameter set, because KGVToHeader combines it with its own argument
  // to choose which values go back.
  m_eHeaderSet = set;
  if (!m_pKGV) return 0;
  return SepHeaderToKGV(m_header, *m_pKGV, GetKGVContext(), m_strName.c_str(), set);
}

int CSepTarnFile::KGVToHeader(PARAMETERSET set) {
  if (!m_pKGV) return 0;
  if (!SepKGVToHeader(m_header, *m_pKGV, EffectiveHeaderSet(m_eHeaderSet, set))) return 0;

  // The object keeps the name it was made with: a path parameter set by a
  // caller must not make TempOpen reopen, or the type follow, another file.

  if (!(m_header.wSepFlags & Ssepheader::kFlagOverview)) {
    // The place between table and rows is taken if the data start leaves 22500 bytes there. With
    // 1000 rows, data at 24756 gives position 2256; data at 2256 leaves no gap, so the overview
    // goes behind the end of the file.
    const uint64_t room = CreatedDataStart(m_header.dwPixelX);
    uint64_t position = kTablePosition + TableBytes(m_header.dwPixelX);
    if (m_header.lData < 0 || static_cast<uint64_t>(m_header.lData) < room) {
      try {
        // behind whatever the file holds, rows still on their way included
        position = std::max<uint64_t>(GetLength(), PatternEnd());
      } catch (const CFileException&) {
        ORVERROR_WriteToLOGFile("Fehler in CSepTarnFile::KGVToHeader()\n");
        return 0;
      }
    }
    // Tested before position and flag are set, so a refusal leaves both as they were.
    if (position + kOverviewBytes > kMaxPosition) {
      ORVERROR_WriteToLOGFile("CSepTarnFile::KGVToHeader() no room for the overview below 4 GiB\n");
      return 0;
    }
    m_header.dwOverviewPos = static_cast<DWORD>(position);
    m_header.wSepFlags |= Ssepheader::kFlagOverview;
  }
  return 1;
}

// ---- Row tables ------------------------------------------------------------------

int CSepTarnFile::ReadRowlenInfo() {
  // Uses the row count and data start of m_header, so ReadHeader must have run. The tables are
  // built in local vectors and swapped in at the end; a failure keeps the old ones. A repeated
  // call is logged but reads again, replacing lengths that WriteRow has changed with those on
  // disk.
  const DWORD rows = m_header.dwPixelX;
  if (m_bTables) {
    ORVERROR_WriteToLOGFile("Warning: m_pRowlen nochmals angefordert\n");
    ORVERROR_WriteToLOGFile("Warning: m_pRowpos nochmals angefordert\n");
  }
  // The table's size comes from the file: test it before anything is made.
  if (rows < 1 || rows > kMaxRows || m_header.lData < 0 ||
      static_cast<uint64_t>(m_header.lData) < kTablePosition + TableBytes(rows)) {
    ORVERROR_SetLastDebugError(ERR_BAD_SEPARATION_HEADER, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CSepTarn::ReadRowlenInfo: %u rows with data at %d do not fit the file\n", rows,
                            m_header.lData);
    return 0;
  }
  std::vector<WORD> lengths;
  std::vector<DWORD> positions;
  try {
    std::vector<BYTE> bytes(TableBytes(rows));
    Seek(kTablePosition, CFile::begin);
    if (Read(bytes.data(), static_cast<UINT>(bytes.size())) < bytes.size()) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("Fehler beim Lesen der Reihenlaengeninformationen\n");
      return 0;
    }
    lengths.resize(rows);
    positions.resize(rows);
    // Positions are running sums: data at 24756 with lengths 100, 0 and 50 gives 24756, 24856 and
    // 24856. Whether the file really reaches that far is not tested here; ReadRow notices it by a
    // short read.
    uint64_t position = static_cast<uint64_t>(m_header.lData);
    for (DWORD row = 0; row < rows; ++row) {
      lengths[row] = orv::ReadLE16(&bytes[2ull * row]);
      positions[row] = static_cast<DWORD>(position);
      position += lengths[row];
      if (position > kMaxPosition) {
        ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
        ORVERROR_WriteToLOGFile("CSepTarn::ReadRowlenInfo: row %u ends beyond 4 GiB\n", row);
        return 0;
      }
    }
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Fehler in CSepTarn::ReadRowlenInfo\n");
    return 0;
  } catch (const std::bad_alloc&) {
    ORVERROR_SetLastDebugError(ERR_OUT_OF_MEMORY, 0, kSource, __LINE__);
    return 0;
  }
  m_rowlen.swap(lengths);
  m_rowpos.swap(positions);
  m_bTables = true;
  return 1;
}

int CSepTarnFile::WriteRowlenInfo() {
  if (!m_bTables) return 1;  // nothing read, nothing changed
  // The parameter set can change the row count in the header after the tables were made. A table
  // of another size would no longer match the layout that the header describes.
  if (m_header.dwPixelX != m_rowlen.size()) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("CSepTarn::WriteRowlenInfo: the header has %u rows, the table %zu\n",
                            m_header.dwPixelX, m_rowlen.size());
    return 0;
  }
  try {
    std::vector<BYTE> bytes(TableBytes(static_cast<DWORD>(m_rowlen.size())));
    // Only lengths are stored; rows that WriteRow has not reached keep the length they had.
    for (size_t row = 0; row < m_rowlen.size(); ++row) orv::WriteLE16(&bytes[2 * row], m_rowlen[row]);
    Seek(kTablePosition, CFile::begin);
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Fehler in CSepTarn::WriteRowlenReadRowlenInfo\n");
    return 0;
  } catch (const std::bad_alloc&) {
    ORVERROR_SetLastDebugError(ERR_OUT_OF_MEMORY, 0, kSource, __LINE__);
    return 0;
  }
  return 1;
}

// An empty row also gives 0, so HasRowTables is needed to tell it from tables that were not read.
DWORD CSepTarnFile::GetRowlen(DWORD row) { return m_bTables && row < m_rowlen.size() ? m_rowlen[row] : 0; }

DWORD CSepTarnFile::GetRowpos(DWORD row) { return m_bTables && row < m_rowpos.size() ? m_rowpos[row] : 0; }

DWORD CSepTarnFile::GetRealPatternLength() {
  if (!m_bTables) return 0;
  uint64_t sum = 0;
  for (WORD n : m_rowlen) sum += n;
  return orv::Saturate<DWORD>(sum);
}

// ---- Rows ------------------------------------------------------------------------

int CSepTarnFile::ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE) {
  // Delivers the bytes as stored; a compressed row is expanded by the caller. A refusal for a
  // missing table, a bad row number or a small buffer leaves length at 0, but a failed read leaves
  // the row's length in it, so callers must go by the return value.
  length = 0;
  if (!m_bTables) return RefuseRead(row, "the row tables were not read");
  if (row >= m_rowlen.size()) return RefuseRead(row, "beyond the row count");
  const DWORD n = m_rowlen[row];
  if (!buffer.IsValid() || n > buffer.GetSize()) return RefuseRead(row, "longer than the buffer");
  length = n;
  if (m_pReadCache) return m_pReadCache->ReadRow(row, buffer.GetData(), buffer.GetSize()) ? 1 : 0;
  if (n == 0) return 1;
  try {
    // Straight into the caller's row with one pread: a plain row needs no change.
    if (CFile::ReadAt(m_rowpos[row], buffer.GetData(), n) < n) return RefuseRead(row, "the file ends inside the row");
    return 1;
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, kSource, __LINE__);
    return 0;
  }
}

int CSepTarnFile::WriteRow(DWORD row, CBuffer& buffer, DWORD length) {
  // Every refusal comes before anything changes: the file and the tables stay
  // as they were, so what was written before still reads back.
  if (!m_bTables) return RefuseWrite(row, "the row tables were not read");
  // Rows come once each, starting at 0, because m_dwNextRow moves on only after a row was stored.
  // After a failed store the same row may be offered again and goes to the same position.
  const DWORD rows = static_cast<DWORD>(m_rowlen.size());
  if (row >= rows) return RefuseWrite(row, "beyond the row count");
  // Positions follow from the lengths in row order on the next open, so a row
  // out of order would be read from the wrong place.
  if (row != m_dwNextRow) return RefuseWrite(row, "out of order");

  // Held in locals until the last check has passed, so a refused first row does not start the
  // writing.
  uint64_t position = m_qwWritePosition;
  DWORD longest = m_dwLongestRow;
  if (!m_bWriteStarted) {
    if (m_header.lData < 0 || static_cast<uint64_t>(m_header.lData) < kTablePosition + TableBytes(rows))
      return RefuseWrite(row, "the data start lies inside the header or the table");
    // Read from the header for the first row only; later changes to the header do not move the
    // rows.
    position = static_cast<uint64_t>(m_header.lData);
    // 1001 pixels give (1001 + 7) / 8 = 126 bytes. The cap keeps the length within its 16-bit
    // table entry; it takes effect from 524281 pixels on. This is an upper limit, and shorter rows
    // are accepted.
    longest = IsCompressed() ? kLongestCompressedRow
                             : static_cast<DWORD>(std::min<uint64_t>(PlainRowBytes(), 0xFFFF));
  }
  if (length > longest) return RefuseWrite(row, "longer than the longest row");
  if (!buffer.IsValid() || length > buffer.GetSize()) return RefuseWrite(row, "longer than the buffer");
  if (position + length > kMaxPosition) return RefuseWrite(row, "the file would pass 4 GiB");

  if (!m_bWriteStarted) {
    m_bWriteStarted = TRUE;
    m_qwWritePosition = position;
    m_dwLongestRow = longest;
    MakeWriteCache(rows, static_cast<DWORD>(position), longest);
  }

  bool stored = false;
  try {
    // An empty row needs no direct write, but a cache is told about it too. An exception leaves
    // stored false and so ends in the same branch as a short write.
    stored = m_pWriteCache ? m_pWriteCache->WriteRow(row, &buffer, length, static_cast<DWORD>(position)) != 0
                           : length == 0 || buffer.WriteAt(this, static_cast<DWORD>(position), length) == length;
  } catch (const CFileException&) {
  }
  if (!stored) {
    NoteRowLost(row);
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Fehler in WriteRow()\n");
    return 0;
  }
  // Changed only now, so a failed row keeps its old entry. A row of 100 bytes at 24756 puts the
  // next one at 24856.
  m_rowpos[row] = static_cast<DWORD>(position);
  m_rowlen[row] = static_cast<WORD>(length);
  m_qwWritePosition = position + length;
  m_dwNextRow = row + 1;
  return 1;
}

// ---- Caches --------------------------------------------------------------------------

DWORD CSepTarnFile::EnableReadCache(DWORD size, int) {
  // The old cache goes even when no new one can be made, and the 0 then means that ReadRow goes
  // straight to the file.
  DropReadCache();
  if (size == 0 || !m_bTables) return 0;
  // Plain rows may be stored shorter (0 bytes included): only a file whose
  // rows all have the plain length is described with a fixed length.
  const DWORD plain = static_cast<DWORD>(std::min<uint64_t>(PlainRowBytes(), 0xFFFF));
  // With a plain length of 126, a single row of 0 bytes is enough to make the file varying; a
  // position computed as row times 126 would be wrong behind it.
  const bool varying =
      IsCompressed() || std::any_of(m_rowlen.begin(), m_rowlen.end(), [plain](WORD n) { return n != plain; });
  SCacheDescription d;
  d.pFile = this;
  d.dwRowLength = varying ? 0 : plain;
  d.dwSize = size;
  d.dwStart = GetRowpos(0);
  d.dwTotal = GetRealPatternLength();
  d.dwRows = static_cast<DWORD>(m_rowlen.size());
  d.dwVarying = varying ? 1 : 0;
  d.nMemoryKind = 1;
  return MakeReadCache(d);
}

DWORD CSepTarnFile::EnableWriteCache(DWORD size, int) { return EnableSharedWriteCache(size); }

// ---- Overview ------------------------------------------------------------------------

CBuffer* CSepTarnFile::GetOverviewBufferEx(DWORD* width, DWORD* height) {
  // Reads the header from the file again, so changes not yet written are lost. The result is
  // ignored: after a failure the picture may be black. Width and height are the rows and pixels of
  // the pattern, not the 150 x 150 of the buffer, which stays owned by this object.
  ReadHeader(PARSET_NONE);
  if (width) *width = m_header.dwPixelX;
  if (height) *height = m_header.dwPixelY;
  return m_pOverview.get();
}
