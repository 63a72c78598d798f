#pragma once

// A small pattern format of the tests' own, to drive the file base and the
// caches through the exports:
//   0  "RRT1"
//   4  rows (LE32)
//   8  fixed row length (LE32), 0 when rows vary
//   12 reserved (LE32)
//   16 varying rows only: one LE32 length per row
//   then the rows, one after the other.
// The fixture writer below builds such files from the layout alone.

#include <string>
#include <vector>

#include "api/handle_table.h"
#include "file/file_io.h"

namespace rawrow {

constexpr DWORD kHeader = 16;

// Writes a file with the given rows; fixed when every row has the same
// length and varying is false.
void WriteFixture(const std::string& path, const std::vector<std::string>& rows, bool varying);
// Row i of a deterministic test pattern.
std::string PatternRow(DWORD i, DWORD length);

class CRawRowFile : public CFileIO {
 public:
  explicit CRawRowFile(const char* name) : CFileIO(name) {}

  int CreateORV(const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType) override;
  int ReadHeader(PARAMETERSET set) override;
  int WriteHeader() override;
  int HeaderToKGV(PARAMETERSET set) override;
  int KGVToHeader(PARAMETERSET set) override;
  DWORD GetRowlen(DWORD row) override;
  DWORD GetRowpos(DWORD row) override;
  int ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) override;
  int WriteRow(DWORD row, CBuffer& buffer, DWORD length) override;
  DWORD EnableReadCache(DWORD size, int flag) override;
  DWORD EnableWriteCache(DWORD size, int flag) override;

  // What the tests look at.
  int m_nHeaderWrites = 0;
  int m_nHeaderReads = 0;
  int m_nRowWrites = 0;
  bool m_bFailKGVToHeader = false;
  DWORD m_dwRows = 0;
  DWORD m_dwFixedLength = 0;
  std::vector<DWORD> m_lengths;
  std::vector<DWORD> m_positions;
  DWORD DataStart() const;
  DWORD DataTotal() const;
  // Positions a read cache exactly as a format would (for the position checks).
  BOOL FillAt(DWORD row, DWORD position) { return m_pReadCache ? m_pReadCache->FillCache(row, position) : 0; }
};

CFileIO* MakeRawRowFile(const char* name);
// Stands the test format in for every file class while alive.
class ScopedTestClasses {
 public:
  explicit ScopedTestClasses(patternio::FileFactory factory = MakeRawRowFile);
  ~ScopedTestClasses();
};

}  // namespace rawrow
