#include "cylmain/job/data_manager.h"

#include <sys/stat.h>

#include <algorithm>

#include "faultbook/faultbook.h"
#include "patternio/patternio.h"
#include "wait_cursor.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

namespace {

// No conversion worker exists, so the check always finds none running.
void WorkerCheck() {
  ORVERROR_WriteToLOGFileEx(2, "ThreadRunning StartCheck: %s\n", "NEIN");
  winsys::Sleep(400);
  HELPER_CheckForMessage();
  ORVERROR_WriteToLOGFileEx(2, "ThreadRunning End Check: %s\n", "NEIN");
}

// Each file once, in job order.
void NoteFailed(std::vector<std::string>* failed, const std::string& path) {
  if (failed && std::find(failed->begin(), failed->end(), path) == failed->end()) failed->push_back(path);
}

}  // namespace

CDataManager::CDataManager(WORD kind) : m_wKind(kind) { WorkerCheck(); }

CDataManager::~CDataManager() {
  WorkerCheck();
  if (m_List.empty()) return;
  std::lock_guard<std::mutex> lock(m_CritSect);
  try {
    SaveAllHeaders(TRUE);
  } catch (...) {
    ORVERROR_WriteToLOGFile("CDataManager: saving the headers failed\n");
  }
  for (auto& file : m_List) {
    file->m_bModified = 0;
    file.reset();
  }
  m_List.clear();
  ORVERROR_WriteToLOGFile("Datatransliste im Datamanager ist: %s\n", m_List.empty() ? "LEER" : "VOLL");
}

CEngrDataTrans* CDataManager::OpenFile(SFILERECORD* record) {
  if (!record || record->szName[0] == '\0') return nullptr;
  const std::string path = record->FullPath();
  if (record->wFileID == FILEID_NOT_ASSIGNED) record->wFileID = m_wNextFileID++;
  if (CEngrDataTrans* open = FindFile(record->wFileID)) return open;
  if (m_wKind != PARSET_ENGRAVER && m_wKind != PARSET_ENGRAVER_B) return nullptr;
  auto file = std::make_unique<CEngrDataTrans>(m_wKind);
  file->SetFileID(record->wFileID);
  // A file refused with its message shown is not part of the job.
  if (!file->Open(path.c_str(), record->wFileID, TRUE)) return nullptr;
  const WORD id = record->wFileID;
  file->FillRecord(record);
  record->wFileID = id;
  m_List.push_back(std::move(file));
  return m_List.back().get();
}

CEngrDataTrans* CDataManager::FindFile(WORD id) const {
  for (const auto& file : m_List)
    if (file->GetFileID() == id) return file.get();
  return nullptr;
}

CEngrDataTrans* CDataManager::FindChosenFile(const std::string& path) const {
  // A file not on disk is no file of the job's; its open names it.
  struct stat wanted {};
  if (::stat(path.c_str(), &wanted) != 0) return nullptr;
  for (const auto& file : m_List) {
    // A foreign picture is chosen by its own name, not its companion's.
    CFileName source = file->Names().m_Source;
    const std::string chosen = source.GetFullPath().empty() ? file->GetPatternPath() : source.GetFullPath();
    struct stat st {};
    if (::stat(chosen.c_str(), &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
      return file.get();
  }
  return nullptr;
}

BOOL CDataManager::SaveAllHeaders(BOOL bAsk) {
  if (!m_bModified || m_List.empty()) return FALSE;
  bool save = true;
  if (bAsk) save = ShowQuestion(ERR_SAVE_HEADERS_QUESTION, nullptr) == IDYES;
  bool allSaved = true;
  if (save) {
    // A file that cannot be written keeps its edits: it is neither written
    // nor read back, and the save names it with the reason.
    std::string missing, protectedFiles, notFiles;
    for (auto& file : m_List) {
      CWaitCursor wait;
      const std::string path = file->GetPatternPath();
      CDataTrans::FileState state = file->GetFileState();
      // Edits to a format the library only reads cannot be stored either;
      // without any it is read back as every other file.
      if (state == CDataTrans::FileState::Writable && file->IsReadOnlyFormat() && file->HasUnsavedValues())
        state = CDataTrans::FileState::WriteProtected;
      if (state != CDataTrans::FileState::Writable) {
        (state == CDataTrans::FileState::Missing    ? missing
         : state == CDataTrans::FileState::NotAFile ? notFiles
                                                    : protectedFiles) += "\n" + path;
        allSaved = false;
        continue;
      }
      bool saved = false;
      // A file that cannot be read back (a multi-part file whose parts
      // vanished) is named like one that cannot be written; the rest go on.
      try {
        saved = file->WriteHeader() && file->ReadHeader();
      } catch (const DataError& error) {
        ORVERROR_WriteToLOGFile("SaveAllHeaders: %s: error %u\n", path.c_str(), error.code);
      }
      if (!saved) {
        ShowError(ERR_SAVE_HEADER_FAILED, path.c_str());
        allSaved = false;
      }
    }
    if (!missing.empty()) ShowError(ERR_FILE_MISSING, missing.c_str());
    if (!protectedFiles.empty()) ShowError(ERR_FILE_READ_ONLY, protectedFiles.c_str());
    if (!notFiles.empty()) ShowError(ERR_FILE_OPEN, notFiles.c_str());
  }
  // Unsaved edits of a file that could not be written are asked for again.
  m_bModified = save && !allSaved ? 1 : 0;
  return TRUE;
}

// Every file is tried, so that one failure leaves no other file closed. A
// file gone from disk, or no longer a file, is left open: closed, it could
// not be reopened (the save has named it).
BOOL CDataManager::TempCloseAll(std::vector<std::string>* failed) {
  BOOL all = TRUE;
  for (auto& file : m_List) {
    const CDataTrans::FileState state = file->GetFileState();
    if (state == CDataTrans::FileState::Missing || state == CDataTrans::FileState::NotAFile) continue;
    if (ORVFILE_TempClose(file->GetHandle())) continue;
    all = FALSE;
    NoteFailed(failed, file->GetPatternPath());
  }
  return all;
}

BOOL CDataManager::TempOpenAll(std::vector<std::string>* failed) {
  BOOL all = TRUE;
  for (auto& file : m_List) {
    if (ORVFILE_TempOpen(file->GetHandle())) continue;
    all = FALSE;
    NoteFailed(failed, file->GetPatternPath());
  }
  return all;
}

BOOL CDataManager::AnyFileReadOnly() {
  return std::any_of(m_List.begin(), m_List.end(), [](auto& file) { return !file->IsWritable(); }) ? TRUE : FALSE;
}

double CDataManager::GetParameterSum(WORD id) {
  double sum = 0.0;
  for (auto& file : m_List) {
    sum += file->GetParameterObject(id)->GetValue();
    if (id == 307) sum += file->GetParameterObject(335)->GetValue();
  }
  return sum;
}

BOOL CDataManager::SetParameterAll(WORD id, double value) {
  for (auto& file : m_List) file->GetParameterObject(id)->SetValue(value);
  return TRUE;
}

void CDataManager::SwapFiles(WORD id1, WORD id2) {
  auto first = std::find_if(m_List.begin(), m_List.end(), [id1](auto& f) { return f->GetFileID() == id1; });
  auto second = std::find_if(m_List.begin(), m_List.end(), [id2](auto& f) { return f->GetFileID() == id2; });
  if (first == m_List.end() || second == m_List.end() || first == second) return;
  std::swap(*first, *second);
  (*first)->SetFileID(id1);
  (*second)->SetFileID(id2);
}

BOOL CDataManager::CheckFilesReady() {
  try {
    for (auto& file : m_List) {
      HELPER_CheckForMessage();
      if (!file->Names().m_bReady) return FALSE;
    }
    for (auto& file : m_List) {
      HELPER_CheckForMessage();
      if (file->Names().m_bCompanion) return FALSE;
    }
  } catch (const DataError& error) {
    ShowErrorCode(error.code);
    return FALSE;
  }
  return TRUE;
}
