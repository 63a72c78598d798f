#pragma once

// One open file of the job: it owns the file's handle, reads and writes its
// header, offers typed access to its engraving parameters, raster graph and
// palette, and holds the file's parameter objects.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cylmain/job/data_error.h"
#include "cylmain/job/file_name_set.h"
#include "cylmain/job/header_values.h"
#include "cylmain/job/parameter.h"
#include "orv/export.h"
#include "orv/filename.h"
#include "patternio/patternio.h"

using COLORREF = DWORD;

class ORV_EXPORT CDataTrans : public CDataError {
 public:
  explicit CDataTrans(WORD kind);
  ~CDataTrans() override;
  CDataTrans(const CDataTrans&) = delete;
  CDataTrans& operator=(const CDataTrans&) = delete;

  virtual int ValidateParameter(WORD id) = 0;
  virtual BOOL IsValid() = 0;
  virtual void SetDefaultParameter(WORD id, double value) = 0;
  virtual WORD GetKGVIndex(WORD id) const = 0;

  HORV GetHandle() const { return m_hFile; }
  std::string GetPatternPath();
  void FillRecord(SFILERECORD* record);
  void SetFileID(WORD id) { m_wFileID = id; }
  WORD GetFileID() const { return m_wFileID; }
  // What a save can do with the file on disk. Write-protected: no write
  // permission in its mode bits (root included), a read-only folder, or an
  // open for writing fails.
  // NotAFile: a FIFO, device or folder stands under the name.
  enum class FileState { Writable, Missing, WriteProtected, NotAFile };
  FileState GetFileState();
  BOOL IsWritable() { return GetFileState() == FileState::Writable ? TRUE : FALSE; }

  BOOL GetParameter(WORD id, double* value);
  double GetParameterDouble(WORD id);
  BOOL GetParameterText(WORD id, std::string& text);
  BOOL SetParameter(WORD id, WORD value);
  BOOL SetParameter(WORD id, double value);
  BOOL SetParameter(WORD id, const char* text);
  PARTYPE GetParameterType(WORD id);
  BOOL GetErrorFlag(WORD id);
  BOOL GetWarningFlag(WORD id);
  BOOL GetRasterGraph(int index, BYTE* value);
  BOOL SetRasterGraph(int index, BYTE value);
  BOOL GetPaletteEntry(int index, COLORREF* colour);
  BOOL SetPaletteEntry(int index, COLORREF colour);
  WORD GetScreenCount();
  WORD GetScreenIndex();
  void SetScreenIndex(WORD screen);
  BOOL CopyParameters(CDataTrans* from);

  void AddParameterObject(std::unique_ptr<CParameter> object);
  // Made (a plain one) when the id has none.
  CParameter* GetParameterObject(WORD id);
  // Without making one.
  CParameter* FindParameterObject(WORD id) const;
  bool HasParameterObjects() const { return !m_ParamMap.empty() || !m_ParamList.empty(); }
  void DeleteParameterObjects();

  const CFileNameSet& Names() const { return m_Names; }
  // The values as they are now stand for the file on disk: a save writes the
  // header only when they change (what opening the job derived is no change).
  void KeepHeaderValues() { m_readValues = CHeaderValues::Take(m_hFile); }
  // Values set since the header was read that a save would write.
  bool HasUnsavedValues();
  // The format is one the library only reads (multi-part): a save stores nothing.
  bool IsReadOnlyFormat() const;

 protected:
  std::map<WORD, std::unique_ptr<CParameter>> m_ParamMap;
  std::vector<std::unique_ptr<CParameter>> m_ParamList;
  WORD m_wKind;
  CFileNameSet m_Names;
  BOOL m_bOpen = 0;
  HORV m_hFile = 0;
  BOOL m_bHeaderRead = 0;
  WORD m_wFileID = FILEID_NOT_ASSIGNED;
  // The header as last read: a save of unchanged values writes nothing.
  std::optional<CHeaderValues> m_readValues;
};

class ORV_EXPORT CEngrDataTrans : public CDataTrans {
 public:
  explicit CEngrDataTrans(WORD kind);
  // Writes the header back (unless told not to) and removes a companion.
  ~CEngrDataTrans() override;

  // Throws DataError: 9 for a missing file, the library's code when it
  // cannot be opened or read.
  BOOL Open(const char* path, WORD id, BOOL bReadHeader);
  BOOL ReadHeader();
  BOOL WriteHeader();

  int ValidateParameter(WORD id) override;
  BOOL IsValid() override;
  void SetDefaultParameter(WORD id, double value) override;
  WORD GetKGVIndex(WORD id) const override;
};
