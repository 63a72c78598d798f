/*
 * Holds what the file formats share: it derives the type from the name, opens, closes and reopens
 * the file, and owns the parameters, the overview and the caches. Most virtual operations are
 * neutral defaults for a format class to override. Rows may wait in the write cache, so closing
 * and reopening flush them while the descriptor is still open. TempClose and TempOpen work as a
 * pair through a counter and a kept position. Failures to open, close or seek are logged and
 * returned as 0 rather than thrown.
 */
#include "file/file_io.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "faultbook/faultbook.h"
#include "file/extension_table.h"
#include "file/read_only_rule.h"
#include "rigswitch/rigswitch.h"

namespace {
const char kSource[] = "Cfileio";
// One upper-cased name text for all objects, as the callers expect of GetFileName.
std::string g_upperName;
const char kEmptyText[] = "";
}  // namespace

// The object becomes valid only when a file type is set and both the overview and the parameters
// could be allocated. Without a type no overview is made, so m_bValid is not set, although the
// parameters still exist.
CFileIO::CFileIO(const char* name) {
  if (name && std::string(name) != kNoName) SetFileName(name);
  if (m_eFileType != FT_UNKNOWN) m_pOverview.reset(new (std::nothrow) CBuffer(kOverviewBytes, 0));
  m_pKGV.reset(new (std::nothrow) CKGVParameter());
  if (m_pOverview) {
    if (m_pOverview->IsValid() && m_pKGV) {
      m_bValid = TRUE;
    } else {
      m_pOverview.reset();
      m_pKGV.reset();
    }
  }
  m_nMachineGroup = ORVDEVIC_GetMaschinenGruppe();
}

// Calls CloseBase rather than the virtual CloseORV, because the derived part of the object is
// already gone here.
CFileIO::~CFileIO() {
  if (m_bOpen) {
    ORVERROR_WriteToLOGFile("File closed in CFileIO with destructor\n");
    CloseBase();
  }
  // Rows still waiting are written while the file is open; a cache that
  // cannot reach the file any more says so as it goes.
  m_pReadCache.reset();
  m_pWriteCache.reset();
  m_pOverview.reset();
  m_pKGV.reset();
  m_bValid = FALSE;
}

// Changes only the name and what follows from it; an open descriptor and the overview buffer stay
// as they are. A null name becomes an empty text.
void CFileIO::SetFileName(const char* name) {
  m_strName = name ? name : "";
  ExtensionMatch match = MatchExtension(m_strName);
  m_bKnownType = match.known ? TRUE : FALSE;
  m_eFileType = match.type;
  m_wBitsPerPixel = match.bitsPerPixel;
}

// The pointer leads into the shared text, so it holds only until the next call on any object; copy
// it to keep it. The file itself is opened by m_strName, whose case is unchanged.
const char* CFileIO::GetFileName() const {
  g_upperName = m_strName;
  for (char& c : g_upperName)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return g_upperName.c_str();
}

KGVFileContext CFileIO::GetKGVContext() const {
  KGVFileContext context;
  context.machineGroup = m_nMachineGroup;
  context.fileType = GetFiletype();
  return context;
}

// True when drop lies less than one pixel from the given fraction of the width. 1001 pixels at
// 0.25 give 250.25, so 250 and 251 pass while 249 fails.
BOOL CFileIO::IsDropFraction(DWORD pixels, LONG drop, double fraction) {
  double part = static_cast<double>(pixels) * fraction;
  return (static_cast<double>(drop) - 1.0 < part && part < static_cast<double>(drop) + 1.0) ? TRUE : FALSE;
}

// ---- Open, close, temporary close ------------------------------------------

CFileIO* CFileIO::GetFileIO(DWORD) { return this; }

int CFileIO::CreateORV(const DWORD&, const DWORD&, WORD, PUBTYPE) { return 1; }

int CFileIO::OpenORV(int readOnly) {
  // Remembered so that TempOpen can reopen the file in the same mode.
  m_bReadOnly = readOnly ? TRUE : FALSE;
  // A second open of an open file replaces the descriptor rather than leak it;
  // waiting rows go out first.
  if (m_bOpen) {
    FlushWaitingRows();
    Abort();
    m_bOpen = FALSE;
  }
  CFileException error(CFileException::none, 0);
  UINT flags = readOnly ? CFile::modeRead : CFile::modeReadWrite;
  if (!Open(m_strName.c_str(), flags, &error)) {
    ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Error in OpenORV File: %s\n", m_strName.c_str());
    m_bOpen = FALSE;
    return 0;
  }
  // The length is checked before m_bOpen is set, and both failure paths release the descriptor, so
  // a refused file leaves the object closed.
  try {
    if (GetLength() > kMaxFileLength) {
      Abort();
      ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, kSource, __LINE__);
      ORVERROR_WriteToLOGFile("Error in OpenORV File: %s (larger than 4 GiB, positions are 32-bit)\n",
                              m_strName.c_str());
      m_bOpen = FALSE;
      return 0;
    }
  } catch (const CFileException&) {
    Abort();
    ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Error in OpenORV File: %s\n", m_strName.c_str());
    m_bOpen = FALSE;
    return 0;
  }
  m_bOpen = TRUE;
  return 1;
}

// Closing a closed file returns 1 and does nothing. Otherwise 0 means that the flush or the close
// failed, and the object counts as closed all the same.
int CFileIO::CloseBase() {
  if (!m_bOpen) return 1;
  // Rows waiting in the write cache belong in the file: write them first. When
  // they cannot be written the close still happens and reports it.
  int result = FlushWaitingRows();
  try {
    Close();
    m_bOpen = FALSE;
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_CLOSE, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Fehler bei Close\n");
    // The descriptor is gone whatever close reported; the object is closed.
    m_bOpen = FALSE;
    return 0;
  }
  return result;
}

int CFileIO::CloseORV() { return CloseBase(); }

// Closes the file for a while and keeps its position for TempOpen. A call on a closed file returns
// early without counting, so a repeated TempClose still needs just one TempOpen.
int CFileIO::TempClose() {
  if (!m_bOpen) return 1;
  int result = 1;
  try {
    uint64_t position = GetPosition();
    m_dwKeptPosition = static_cast<DWORD>(position > kMaxFileLength ? kMaxFileLength : position);
  } catch (const CFileException&) {
    ORVERROR_SetLastDebugError(ERR_FILE_SEEK, 0, kSource, __LINE__);
    ORVERROR_WriteToLOGFile("Error during Seek in TempClose()\n");
    result = 0;
  }
  // The close goes on even when the position could not be read; m_dwKeptPosition then holds its
  // earlier value and the result is 0.
  int closed = CloseORV();
  // Counted even when the close reported an error, since the file has to be reopened either way.
  ++m_wTempClosedCounter;
  ORVERROR_WriteToLOGFile(closed ? "TempClose with OK\n" : "TempClose with ERROR\n");
  return result ? closed : 0;
}

// Reopens the file and returns to the kept position. Without a matching TempClose it still opens
// the file but returns 0, so a 0 alone does not mean that the file is closed.
int CFileIO::TempOpen() {
  if (m_bOpen) return 1;
  int result = 1;
  if (m_wTempClosedCounter != 0) {
    --m_wTempClosedCounter;
  } else {
    ORVERROR_WriteToLOGFile("Error in TempOpen, m_wTempClosedCounter isn't closed\n");
    result = 0;
  }
  if (!OpenORV(m_bReadOnly)) {
    ORVERROR_WriteToLOGFile("Error in TempOpen() after OpenORV()\n");
    result = 0;
  }
  try {
    // IsOpen skips the seek when the reopening above failed.
    if (IsOpen()) Seek(m_dwKeptPosition, CFile::begin);
  } catch (const CFileException&) {
    ORVERROR_WriteToLOGFile("Error during Seek in TempOpen()\n");
    result = 0;
  }
  ORVERROR_WriteToLOGFile(result ? "TempOpen with OK\n" : "TempOpen with ERROR\n");
  return result;
}

// ---- Base behaviour of the remaining operations ------------------------------

int CFileIO::LoadImage(int, bool, bool) { return 1; }
// The defaults from here on report 1 for "nothing to do", and lengths and positions are 0.
int CFileIO::FreeImage() { return 1; }
int CFileIO::ReadHeader(PARAMETERSET) { return 1; }
int CFileIO::WriteHeader() { return 1; }
int CFileIO::ReadRowlenInfo() { return 1; }
int CFileIO::WriteRowlenInfo() { return 1; }
int CFileIO::HeaderToKGV(PARAMETERSET) { return 1; }
int CFileIO::KGVToHeader(PARAMETERSET) { return 1; }
DWORD CFileIO::GetRowlen(DWORD) { return 0; }
DWORD CFileIO::GetRowpos(DWORD) { return 0; }
int CFileIO::ReadRow(DWORD, CBuffer&, DWORD&, ROWTYPE) { return 1; }
// Unlike its neighbours this default returns 0: a 1 would tell the caller that the row had been
// stored.
int CFileIO::WriteRow(DWORD row, CBuffer&, DWORD) {
  // The format keeps no rows written through the library: none is stored.
  ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
  ORVERROR_WriteToLOGFile("WriteRow() row %u of %s refused: the format takes no row writes\n", row, m_strName.c_str());
  return 0;
}
WORD CFileIO::GetSchablonenanzahl() { return m_wScreenCount; }

void CFileIO::SetSchablonenindex(DWORD index) {
  DWORD previous = m_dwScreenIndex;
  m_dwScreenIndex = index;
  ORVERROR_WriteToLOGFile("Screenindex set to %u from %u\n", index, previous);
}

DWORD CFileIO::GetSchablonenindex() { return m_dwScreenIndex; }
const char* CFileIO::GetScreenName(int) { return kEmptyText; }
CBuffer* CFileIO::GetOverviewBuffer() { return m_pOverview.get(); }

// Either pointer may be null. The sizes are zeroed along with the null result, so no stale size is
// left with the caller.
CBuffer* CFileIO::GetOverviewBufferEx(DWORD* width, DWORD* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  return nullptr;
}

int CFileIO::GenerateOverview() { return 1; }
Srgb CFileIO::GetPalettenEintrag(WORD) { return Srgb{}; }
void CFileIO::SetPalettenEintrag(WORD, const Srgb&) {}
int CFileIO::MaskRow(char*, DWORD, DWORD) { return 1; }

int CFileIO::EngravingParameterFehlermarkierung() {
  if (!m_pKGV) return 0;
  return m_pKGV->EngravingParameterFehlermarkierung(GetKGVContext());
}

// 0 means that no cache is in use, the same answer MakeReadCache gives when it cannot build one.
DWORD CFileIO::EnableReadCache(DWORD, int) { return 0; }
DWORD CFileIO::EnableWriteCache(DWORD, int) { return 0; }
DWORD CFileIO::GetRealPatternLength() { return 0; }
WORD CFileIO::GetPubFileType() { return 0; }
void CFileIO::Recalculate2LVGraph(WORD, BYTE*) {}
void CFileIO::SetGraphValues() {}
void CFileIO::GenerateGraphTranslationTable() {}

// ---- Cache steps shared by the format classes --------------------------------

void CFileIO::DropReadCache() {
  m_pReadCache.reset();
  m_dwReadCacheSize = 0;
}

// The old cache goes first, so a size of 0 or a failed allocation leaves no cache and a recorded
// size of 0. The return value is the size really in use.
DWORD CFileIO::MakeReadCache(const SCacheDescription& description) {
  DropReadCache();
  if (description.dwSize == 0) return 0;
  std::unique_ptr<CReadCache> cache(new (std::nothrow) CReadCache(description));
  if (!cache || !cache->IsValid()) return 0;
  m_pReadCache = std::move(cache);
  m_dwReadCacheSize = description.dwSize;
  return description.dwSize;
}

// Records the size for the next MakeWriteCache and builds nothing itself. A running cache ends
// when the size is 0 or the one already recorded; with a different size it keeps running as it was
// built.
DWORD CFileIO::EnableSharedWriteCache(DWORD size) {
  if (size == 0 || size == m_dwWriteCacheSize) {
    // Rows still waiting go out before the cache goes away.
    FlushWaitingRows();
    m_pWriteCache.reset();
  }
  m_dwWriteCacheSize = size;
  return size;
}

// The result stays owned by this object and is valid until the cache is replaced or dropped. Null
// means working without a cache; after a failed allocation the recorded size remains, so a later
// call can try again.
CWriteCache* CFileIO::MakeWriteCache(DWORD rows, DWORD startPosition, DWORD rowLength) {
  m_pWriteCache.reset();
  if (m_dwWriteCacheSize == 0) return nullptr;
  std::unique_ptr<CWriteCache> cache(new (std::nothrow) CWriteCache(
      this, rows, startPosition, rowLength, m_dwWriteCacheSize, m_nWriteCacheMode));
  if (!cache || !cache->IsValid()) return nullptr;
  m_pWriteCache = std::move(cache);
  return m_pWriteCache.get();
}

// Takes the copy that HasEditsSinceOpened compares with. Call it once the parameters hold the
// file's values, because changes made before it count as part of the opened state.
void CFileIO::KeepParametersAsOpened() {
  if (!m_pKGV) return;
  m_pOpenedKGV = std::make_unique<CKGVParameter>(*m_pKGV);
  m_bEdited = false;
}

bool CFileIO::HasEditsSinceOpened() const {
  // With no copy to compare, or for a new pattern, the answer is true, so the doubtful case counts
  // as edited.
  if (m_bEdited || m_bNewPattern || !m_pKGV || !m_pOpenedKGV) return true;
  return !m_pKGV->StoresTheSameAs(*m_pOpenedKGV);
}

// Rows are noted only for a new pattern; for an existing one the call does nothing.
void CFileIO::NoteRowLost(DWORD row) {
  if (m_bNewPattern) m_lostRows.insert(row);
}

int CFileIO::FlushWaitingRows() {
  // Cleared first, so the flag describes the latest call only, including one that finds nothing
  // waiting.
  m_bWaitingRowsFailed = false;
  if (!m_pWriteCache || m_pWriteCache->GetWaiting() == 0) return 1;
  // m_bOpen is tested first, so a closed file fails here without a flush being tried. The cache is
  // not dropped on failure.
  if (m_bOpen && m_pWriteCache->Flush()) return 1;
  m_bWaitingRowsFailed = true;
  ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
  ORVERROR_WriteToLOGFile("%u bytes of rows could not be written to %s\n", m_pWriteCache->GetWaiting(),
                          m_strName.c_str());
  return 0;
}

// Creates or replaces the file, with source naming the caller in the error record. Success does
// not set m_bOpen; until that is set, CloseBase skips the file and waiting rows cannot be flushed.
int CFileIO::OpenForCreate(const char* source) {
  // Has to come before Open, because modeCreate empties an existing file at once.
  if (IsReadOnlyByRule(m_strName)) {
    ORVERROR_SetLastDebugError(ERR_FILE_LOCKED, 0, source, __LINE__);
    ORVERROR_WriteToLOGFile("CreateORV: %s is read-only, not replaced\n", m_strName.c_str());
    return 0;
  }
  CFileException error(CFileException::none, 0);
  if (!Open(m_strName.c_str(), CFile::modeCreate | CFile::modeReadWrite, &error)) {
    // Denied access and a sharing conflict are reported as a locked file, other causes such as a
    // missing folder as a failed open.
    const bool locked =
        error.m_cause == CFileException::accessDenied || error.m_cause == CFileException::sharingViolation;
    ORVERROR_SetLastDebugError(locked ? ERR_FILE_LOCKED : ERR_FILE_OPEN, 0, source, __LINE__);
    ORVERROR_WriteToLOGFile("CreateORV: cannot create %s (%s)\n", m_strName.c_str(),
                            std::strerror(error.m_lOsError));
    return 0;
  }
  return 1;
}
