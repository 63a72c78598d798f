#pragma once

// The open files of one document, in job order, with their file numbers.

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cylmain/job/data_error.h"
#include "cylmain/job/data_trans.h"
#include "orv/export.h"
#include "orv/filename.h"

class ORV_EXPORT CDataManager : public CDataError {
 public:
  using List = std::list<std::unique_ptr<CEngrDataTrans>>;
  using Position = List::const_iterator;

  explicit CDataManager(WORD kind);
  // Asks whether to save changed headers (question 24), then closes every file.
  ~CDataManager() override;
  CDataManager(const CDataManager&) = delete;
  CDataManager& operator=(const CDataManager&) = delete;

  // The file of the record, opened when new; nullptr for no record or no
  // name, or when the file could not be opened (its message shown). Throws
  // DataError when opening fails with a code; the list is then unchanged.
  virtual CEngrDataTrans* OpenFile(SFILERECORD* record);

  CEngrDataTrans* FindFile(WORD id) const;
  // The job's file chosen as the file at path (also under another spelling
  // of its name), or null.
  CEngrDataTrans* FindChosenFile(const std::string& path) const;
  int GetFileCount() const { return static_cast<int>(m_List.size()); }
  Position GetHeadPosition() const { return m_List.cbegin(); }
  Position EndPosition() const { return m_List.cend(); }
  CEngrDataTrans* GetNext(Position& position) const { return (position++)->get(); }

  BOOL SaveAllHeaders(BOOL bAsk);
  void SetModified(BOOL modified) { m_bModified = modified; }
  BOOL IsModified() const { return m_bModified; }
  // The path of each failing file is added to failed.
  BOOL TempCloseAll(std::vector<std::string>* failed = nullptr);
  BOOL TempOpenAll(std::vector<std::string>* failed = nullptr);
  BOOL AnyFileReadOnly();
  // In display units; 307 adds each file's gap after it (335).
  double GetParameterSum(WORD id);
  BOOL SetParameterAll(WORD id, double value);
  void SwapFiles(WORD id1, WORD id2);
  BOOL CheckFilesReady();

  BOOL m_bWaitForData = 0;

 private:
  std::mutex m_CritSect;
  WORD m_wKind;
  List m_List;
  WORD m_wNextFileID = 0;
};

class ORV_EXPORT CEngrDataManager : public CDataManager {
 public:
  explicit CEngrDataManager(WORD kind) : CDataManager(kind) {}
};
