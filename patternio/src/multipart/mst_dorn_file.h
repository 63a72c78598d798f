#pragma once

// The multi-part format (".MST"): one 1-bit separation in three files of one
// name, the rows with data in the ".MST" file, the header in the ".HD2" file
// and the run list of rows with data and empty rows in the ".HD1" file. The
// format is only read: it cannot be created and nothing is written back.

#include <string>

#include "file/file_io.h"
#include "multipart/mst_header.h"
#include "orv/export.h"

class ORV_EXPORT CMstDornFile : public CFileIO {
 public:
  static constexpr DWORD kOverviewSide = 150;

  explicit CMstDornFile(const char* name);
  ~CMstDornFile() override;

  int CreateORV(const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType) override;
  int OpenORV(int readOnly) override;
  int CloseORV() override;
  int ReadHeader(PARAMETERSET set) override;
  int ReadRowlenInfo() override;
  int WriteHeader() override;
  int WriteRowlenInfo() override;
  int HeaderToKGV(PARAMETERSET set) override;
  DWORD GetRowlen(DWORD row) override;
  DWORD GetRowpos(DWORD row) override;
  int ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) override;
  CBuffer* GetOverviewBufferEx(DWORD* width, DWORD* height) override;
  int GenerateOverview() override;

  const SMstHeader& GetHeader() const { return m_header; }
  // The header's row count: the run list's total once the tables are made.
  DWORD GetRows() const { return m_bTables ? static_cast<DWORD>(m_tables.lengths.size()) : m_header.wRows; }
  // The name with its last four characters replaced by extension.
  static std::string CompanionName(const std::string& name, const char* extension);

 private:
  // Opens a companion read-only by its name, else by the one folder entry
  // equal to it ignoring case.
  bool OpenCompanion(CFile& file, const char* extension);
  int RefuseRead(DWORD row, const char* why);
  int RefuseWrite(const char* operation);

  SMstHeader m_header;
  SMstRowTables m_tables;
  bool m_bTables = false;
  CFile m_hd2;
  CFile m_hd1;
  BOOL m_bHd2Open = FALSE;
  BOOL m_bHd1Open = FALSE;
};

// The factory the handle table uses for ".MST" names.
ORV_EXPORT CFileIO* MakeMstDornFile(const char* name);
