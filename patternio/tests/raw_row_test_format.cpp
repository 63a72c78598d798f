/*
 * Implements a small row format for tests, with a writer for its files and a file class that reads
 * and writes them. ReadHeader or CreateORV must run first: they fill the per-row lengths and
 * positions that the row calls and the caches work from. Rows go through a cache when one exists
 * and straight to the file otherwise. Counters and a failure switch let tests observe and disturb
 * the calls, and a scoped object installs the class in place of the regular ones.
 */
#include "raw_row_test_format.h"

#include <fstream>

#include "faultbook/faultbook.h"
#include "orv/endian.h"

namespace rawrow {

namespace {
std::string LE32(DWORD v) {
  std::string s(4, '\0');
  orv::WriteLE32(reinterpret_cast<uint8_t*>(s.data()), v);
  return s;
}
}  // namespace

// A fixed length of 0 in the header announces a table with one length per row. Without varying,
// the first row's size stands for all, so the rows must be equally long.
void WriteFixture(const std::string& path, const std::vector<std::string>& rows, bool varying) {
  std::string out = "RRT1" + LE32(static_cast<DWORD>(rows.size()));
  out += LE32(varying || rows.empty() ? 0 : static_cast<DWORD>(rows[0].size()));
  out += LE32(0);
  if (varying)
    for (const auto& r : rows) out += LE32(static_cast<DWORD>(r.size()));
  for (const auto& r : rows) out += r;
  // The temporary stream is closed at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

// The i >> 3 term keeps rows 256 apart from being equal: byte 0 is 0 in row 0 but 32 in row 256.
std::string PatternRow(DWORD i, DWORD length) {
  std::string row(length, '\0');
  for (DWORD k = 0; k < length; ++k) row[k] = static_cast<char>((i * 31 + k * 7 + (i >> 3)) & 0xFF);
  return row;
}

// Three rows of varying length put the data 12 bytes behind the header.
DWORD CRawRowFile::DataStart() const { return kHeader + (m_dwFixedLength ? 0 : 4 * m_dwRows); }

DWORD CRawRowFile::DataTotal() const {
  uint64_t total = 0;
  for (DWORD n : m_lengths) total += n;
  return static_cast<DWORD>(total);
}

int CRawRowFile::CreateORV(const DWORD& rows, const DWORD& pixels, WORD, PUBTYPE) {
  if (!Open(m_strName.c_str(), CFile::modeReadWrite | CFile::modeCreate)) {
    ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, "RawRow", __LINE__);
    return 0;
  }
  m_bOpen = TRUE;
  m_dwRows = rows;
  m_dwFixedLength = pixels;
  m_lengths.assign(rows, pixels);
  m_positions.resize(rows);
  for (DWORD r = 0; r < rows; ++r) m_positions[r] = kHeader + r * pixels;
  try {
    // Gives the file its full size at once, so that a row can be read before it has been written.
    SetLength(kHeader + static_cast<uint64_t>(rows) * pixels);
  } catch (const CFileException&) {
    return 0;
  }
  return WriteHeader();
}

int CRawRowFile::ReadHeader(PARAMETERSET) {
  ++m_nHeaderReads;
  uint8_t h[kHeader];
  try {
    Seek(0, CFile::begin);
    if (Read(h, kHeader) != kHeader || std::string(reinterpret_cast<char*>(h), 4) != "RRT1") {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, "RawRow", __LINE__);
      return 0;
    }
    m_dwRows = orv::ReadLE32(h + 4);
    m_dwFixedLength = orv::ReadLE32(h + 8);
    uint64_t length = GetLength();
    // Limits the count before memory is sized from it: a 400-byte file can claim at most 100 rows.
    if (m_dwRows > (length / 4)) return 0;
    m_lengths.assign(m_dwRows, m_dwFixedLength);
    if (m_dwFixedLength == 0) {
      std::vector<uint8_t> table(4 * static_cast<size_t>(m_dwRows));
      // Continues right behind the header, where the read above left the file position.
      if (Read(table.data(), static_cast<UINT>(table.size())) != table.size()) return 0;
      for (DWORD r = 0; r < m_dwRows; ++r) m_lengths[r] = orv::ReadLE32(table.data() + 4 * r);
    }
    m_positions.resize(m_dwRows);
    // Summed in 64 bits, so that large lengths cannot wrap and slip past the comparison with the
    // file's length.
    uint64_t pos = DataStart();
    for (DWORD r = 0; r < m_dwRows; ++r) {
      m_positions[r] = static_cast<DWORD>(pos);
      pos += m_lengths[r];
    }
    if (pos > length) {
      ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, "RawRow", __LINE__);
      return 0;
    }
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_READ, 0, "RawRow", __LINE__);
    return 0;
  }
  return 1;
}

// Rewrites only the fixed header, never a length table. The last four bytes are zero from the
// initialiser.
int CRawRowFile::WriteHeader() {
  ++m_nHeaderWrites;
  uint8_t h[kHeader] = {'R', 'R', 'T', '1'};
  orv::WriteLE32(h + 4, m_dwRows);
  orv::WriteLE32(h + 8, m_dwFixedLength);
  try {
    Seek(0, CFile::begin);
    Write(h, kHeader);
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, "RawRow", __LINE__);
    return 0;
  }
  return 1;
}

int CRawRowFile::HeaderToKGV(PARAMETERSET set) {
  // Kept so that a test can see which parameter set the caller asked for.
  m_eHeaderSet = set;
  m_pKGV->SetParameter(KGV_PIXEL_X, m_dwRows, 1);
  m_pKGV->SetParameter(KGV_PIXEL_Y, m_dwFixedLength, 1);
  return 1;
}

int CRawRowFile::KGVToHeader(PARAMETERSET) { return m_bFailKGVToHeader ? 0 : 1; }

DWORD CRawRowFile::GetRowlen(DWORD row) { return row < m_lengths.size() ? m_lengths[row] : 0; }
DWORD CRawRowFile::GetRowpos(DWORD row) { return row < m_positions.size() ? m_positions[row] : 0; }

int CRawRowFile::ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE) {
  if (row >= m_dwRows) return 0;
  // Set early so that a failed read reports no bytes; a row out of range returns before this and
  // leaves it alone.
  length = 0;
  if (m_pReadCache) {
    if (!m_pReadCache->ReadRow(row, buffer.GetData(), buffer.GetSize())) return 0;
    length = m_lengths[row];
    return 1;
  }
  try {
    if (buffer.ReadAt(this, m_positions[row], m_lengths[row]) != m_lengths[row]) return 0;
  } catch (const CFileException&) {
    return 0;
  }
  length = m_lengths[row];
  return 1;
}

int CRawRowFile::WriteRow(DWORD row, CBuffer& buffer, DWORD length) {
  // Counted before the checks, so refused writes are included.
  ++m_nRowWrites;
  if (row >= m_dwRows || m_dwFixedLength == 0) return 0;
  DWORD position = kHeader + row * m_dwFixedLength;
  // The cache is attempted once, at the first write that passes the checks. A cache size set later
  // has no effect here.
  if (!m_bWriteStarted) {
    m_bWriteStarted = TRUE;
    MakeWriteCache(m_dwRows, kHeader, m_dwFixedLength);
  }
  if (m_pWriteCache) return m_pWriteCache->WriteRow(row, &buffer, length, position);
  try {
    return buffer.WriteAt(this, position, length) == length ? 1 : 0;
  } catch (const CFileException&) {
    return 0;
  }
}

DWORD CRawRowFile::EnableReadCache(DWORD size, int) {
  SCacheDescription d;
  d.pFile = this;
  d.dwRowLength = m_dwFixedLength;
  d.dwSize = size;
  d.dwStart = DataStart();
  d.dwTotal = DataTotal();
  d.dwRows = m_dwRows;
  // Without a fixed length the cache is told that rows vary, as dwRowLength is then 0.
  d.dwVarying = m_dwFixedLength == 0 ? 1 : 0;
  d.nMemoryKind = 1;
  return MakeReadCache(d);
}

DWORD CRawRowFile::EnableWriteCache(DWORD size, int) { return EnableSharedWriteCache(size); }

CFileIO* MakeRawRowFile(const char* name) { return new CRawRowFile(name); }

ScopedTestClasses::ScopedTestClasses(patternio::FileFactory factory) {
  for (int c = 0; c < patternio::kFileClassCount; ++c)
    patternio::OverrideFileClassForTests(static_cast<patternio::FileClass>(c), factory);
}

// Resets every class to nullptr instead of what was installed before, so an inner object would
// also remove the factory of an outer one.
ScopedTestClasses::~ScopedTestClasses() {
  for (int c = 0; c < patternio::kFileClassCount; ++c)
    patternio::OverrideFileClassForTests(static_cast<patternio::FileClass>(c), nullptr);
}

}  // namespace rawrow
