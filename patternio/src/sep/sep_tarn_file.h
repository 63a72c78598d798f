#pragma once

// The separation file (".SEP"): one colour separation at 1 bit per pixel.
// Layout: the 256-byte header, a table of one 16-bit stored length per row,
// a 150 x 150 overview of one byte per pixel, then the rows back to back in
// row order, each plain or PackBits-compressed.

#include <cstdint>
#include <vector>

#include "file/file_io.h"
#include "orv/export.h"
#include "sep/ssepheader.h"

class ORV_EXPORT CSepTarnFile : public CFileIO {
 public:
  static constexpr DWORD kTablePosition = Ssepheader::kSize;
  static constexpr DWORD kOverviewSide = 150;
  static constexpr DWORD kOverviewBytes = kOverviewSide * kOverviewSide;
  static constexpr DWORD kLongestCompressedRow = 31999;
  static constexpr DWORD kMaxRows = Ssepheader::kMaxRows;
  static constexpr DWORD kMaxPixels = Ssepheader::kMaxPixels;

  explicit CSepTarnFile(const char* name);
  ~CSepTarnFile() override;

  int CreateORV(const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType) override;
  int ReadHeader(PARAMETERSET set) override;
  int WriteHeader() override;
  int ReadRowlenInfo() override;
  int WriteRowlenInfo() override;
  int HeaderToKGV(PARAMETERSET set) override;
  int KGVToHeader(PARAMETERSET set) override;
  DWORD GetRowlen(DWORD row) override;
  DWORD GetRowpos(DWORD row) override;
  int ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) override;
  int WriteRow(DWORD row, CBuffer& buffer, DWORD length) override;
  CBuffer* GetOverviewBufferEx(DWORD* width, DWORD* height) override;
  int GenerateOverview() override;
  DWORD EnableReadCache(DWORD size, int option) override;
  DWORD EnableWriteCache(DWORD size, int option) override;
  DWORD GetRealPatternLength() override;

  const Ssepheader& GetHeader() const { return m_header; }
  bool HasRowTables() const { return m_bTables; }

 private:
  bool IsCompressed() const { return (m_header.wSepFlags & Ssepheader::kFlagCompressed) != 0; }
  uint64_t PlainRowBytes() const { return (static_cast<uint64_t>(m_header.dwPixelY) + 7) / 8; }
  uint64_t PatternEnd() const;
  // Record the error, log why, give 0.
  int RefuseWrite(DWORD row, const char* why);
  int RefuseRead(DWORD row, const char* why);
  bool OverviewPlaceIsFree(uint64_t position) const;

  Ssepheader m_header;
  // The row tables, made by the first ReadRowlenInfo: the stored length and
  // the file position of each row.
  std::vector<WORD> m_rowlen;
  std::vector<DWORD> m_rowpos;
  bool m_bTables = false;
  // Writing: the running position, the row that must come next, the longest
  // row a write may carry (fixed by the first WriteRow).
  uint64_t m_qwWritePosition = 0;
  DWORD m_dwNextRow = 0;
  DWORD m_dwLongestRow = 0;
};

// The factory the handle table uses for ".SEP" names.
ORV_EXPORT CFileIO* MakeSepTarnFile(const char* name);
