/*
 * Wraps one pattern file behind parameter ids: an access maps its id to a library index with
 * GetKGVIndex and then works on the handle m_hFile, which is 0 while no file is open. Open
 * resolves the names, gets the handle and on request reads the header. ReadHeader brings the
 * values into range and then keeps a snapshot, against which HasUnsavedValues and WriteHeader
 * compare later. Failures of the library while opening or reading are thrown as DataError, while
 * failed writes are shown and returned as FALSE.
 */
#include "cylmain/job/data_trans.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <new>

#include "faultbook/faultbook.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "winaid/winaid.h"
#include "winsys/file_update.h"

namespace {

KGVINDEX Kgv(WORD index) { return static_cast<KGVINDEX>(index); }

// The library's own error code wins; the fallback is thrown only when the library recorded none.
[[noreturn]] void ThrowLastError(DWORD fallback) {
  const DWORD code = ORVERROR_GetLastError();
  throw DataError{code ? code : fallback};
}

}  // namespace

// ---- CDataTrans ---------------------------------------------------------------

CDataTrans::CDataTrans(WORD kind) : m_wKind(kind), m_Names(kind) { m_bModified = 1; }

CDataTrans::~CDataTrans() = default;

// For a foreign picture this is the companion file the library works on, not the name the operator
// chose, which is kept in m_Names.m_Source.
std::string CDataTrans::GetPatternPath() { return m_Names.m_Pattern.GetFullPath(); }

void CDataTrans::FillRecord(SFILERECORD* record) {
  if (!record) return;
  record->SetFromFullPath(GetPatternPath().c_str());
  record->wFileID = m_wFileID;
}

// Tests run from the path to the actual access: existence, file type, write bits, folder, and last
// a trial open. The first one that fails decides the state, and only a file that passes them all
// is Writable.
CDataTrans::FileState CDataTrans::GetFileState() {
  const std::string path = GetPatternPath();
  struct stat st {};
  // Only a path that does not exist counts as missing. Any other failure, such as a folder that
  // may not be searched, says nothing about the file being gone and is reported as
  // write-protected.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? FileState::Missing
                                                                                 : FileState::WriteProtected;
  if (!S_ISREG(st.st_mode)) return FileState::NotAFile;
  // Checked apart from the trial open, because a privileged user can open a file for writing even
  // when none of its write bits is set.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return FileState::WriteProtected;
  // The library opens a file in a read-only folder read-only: a save there
  // would store nothing.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has an empty parent path, so the current folder is tested in its place.
  if (HELPER_IsPathReadOnly(folder.empty() ? "." : folder.c_str())) return FileState::WriteProtected;
  const int fd = winsys::OpenRegularFile(path, O_WRONLY);
  // The path can have become something else since the stat above, so these two codes are sorted
  // out here as well.
  if (fd < 0) return errno == ENXIO || errno == EISDIR ? FileState::NotAFile : FileState::WriteProtected;
  ::close(fd);
  return FileState::Writable;
}

// FALSE also covers a value that the library holds but does not mark as valid. The value may have
// been filled in by then, so only TRUE makes it usable.
BOOL CDataTrans::GetParameter(WORD id, double* value) {
  if (!m_hFile || !value) return FALSE;
  const KGVINDEX index = Kgv(GetKGVIndex(id));
  if (!ORVFILE_GetParameter(m_hFile, index, *value)) return FALSE;
  return ORVFILE_GetValid(m_hFile, index) ? TRUE : FALSE;
}

// The result of GetParameter is dropped, so a 0.0 can mean a stored zero as well as no open file;
// callers that must tell them apart use GetParameter.
double CDataTrans::GetParameterDouble(WORD id) {
  double value = 0.0;
  GetParameter(id, &value);
  return value;
}

// The text is emptied first, so a caller that ignores FALSE sees an empty string and not the text
// of an earlier call.
BOOL CDataTrans::GetParameterText(WORD id, std::string& text) {
  text.clear();
  if (!m_hFile) return FALSE;
  const KGVINDEX index = Kgv(GetKGVIndex(id));
  char buffer[1025] = {};
  if (!ORVFILE_GetParameter(m_hFile, index, buffer)) return FALSE;
  if (!ORVFILE_GetValid(m_hFile, index)) return FALSE;
  text = buffer;
  return TRUE;
}

// TRUE says that the value was stored, not that it is acceptable. ValidateParameter then runs the
// library's reaction to the change, so other parameters may differ afterwards and a form has to be
// refilled.
BOOL CDataTrans::SetParameter(WORD id, WORD value) {
  if (!m_hFile) return FALSE;
  const WORD valid = 1;
  if (!ORVFILE_SetParameter(m_hFile, Kgv(GetKGVIndex(id)), value, valid)) return FALSE;
  ValidateParameter(id);
  return TRUE;
}

BOOL CDataTrans::SetParameter(WORD id, double value) {
  if (!m_hFile) return FALSE;
  const WORD valid = 1;
  if (!ORVFILE_SetParameter(m_hFile, Kgv(GetKGVIndex(id)), value, valid)) return FALSE;
  ValidateParameter(id);
  return TRUE;
}

BOOL CDataTrans::SetParameter(WORD id, const char* text) {
  if (!m_hFile || !text) return FALSE;
  const WORD valid = 1;
  if (!ORVFILE_SetParameter(m_hFile, Kgv(GetKGVIndex(id)), text, valid)) return FALSE;
  ValidateParameter(id);
  return TRUE;
}

PARTYPE CDataTrans::GetParameterType(WORD id) {
  return m_hFile ? ORVFILE_GetType(m_hFile, Kgv(GetKGVIndex(id))) : PT_DOUBLE;
}

BOOL CDataTrans::GetErrorFlag(WORD id) {
  return m_hFile && ORVFILE_GetFehlerFlag(m_hFile, Kgv(GetKGVIndex(id))) ? TRUE : FALSE;
}

BOOL CDataTrans::GetWarningFlag(WORD id) {
  return m_hFile && ORVFILE_GetWarningFlag(m_hFile, Kgv(GetKGVIndex(id))) ? TRUE : FALSE;
}

// The curve has 256 entries, 0 to 255. The library returns each one in a WORD, of which the low
// byte is handed on.
BOOL CDataTrans::GetRasterGraph(int index, BYTE* value) {
  if (!m_hFile || !value || index < 0 || index > 255) return FALSE;
  WORD entry = 0;
  if (!ORVFILE_GetRastergraph(m_hFile, static_cast<WORD>(index), entry)) return FALSE;
  *value = static_cast<BYTE>(entry);
  return TRUE;
}

BOOL CDataTrans::SetRasterGraph(int index, BYTE value) {
  if (!m_hFile || index < 0 || index > 255) return FALSE;
  const WORD valid = 1;
  return ORVFILE_SetRastergraph(m_hFile, static_cast<WORD>(index), value, valid) ? TRUE : FALSE;
}

// Packs the colour with red in the lowest byte: red 0x10, green 0x20 and blue 0x30 give
// 0x00302010. SetPaletteEntry takes it apart in the same order.
BOOL CDataTrans::GetPaletteEntry(int index, COLORREF* colour) {
  if (!m_hFile || !colour || index < 0 || index > 255) return FALSE;
  const Srgb entry = ORVFILE_GetPalettenEintrag(m_hFile, static_cast<WORD>(index));
  *colour = static_cast<COLORREF>(entry.red) | static_cast<COLORREF>(entry.green) << 8 |
            static_cast<COLORREF>(entry.blue) << 16;
  return TRUE;
}

BOOL CDataTrans::SetPaletteEntry(int index, COLORREF colour) {
  if (!m_hFile || index < 0 || index > 255) return FALSE;
  Srgb entry;
  entry.red = static_cast<BYTE>(colour & 0xFF);
  entry.green = static_cast<BYTE>(colour >> 8 & 0xFF);
  entry.blue = static_cast<BYTE>(colour >> 16 & 0xFF);
  ORVFILE_SetPalettenEintrag(m_hFile, static_cast<WORD>(index), entry);
  return TRUE;
}

WORD CDataTrans::GetScreenCount() { return m_hFile ? ORVFILE_GetSchablonenanzahl(m_hFile) : 0; }

// The library keeps the screens as a bit mask, and the lowest set bit gives the number, counted
// from 1: mask 4 has bit 2 set and gives 3. An empty mask gives 0 and must be caught first,
// because __builtin_ctz is undefined for 0.
WORD CDataTrans::GetScreenIndex() {
  if (!m_hFile) return 0;
  const DWORD mask = ORVFILE_GetSchablonenindexEx(m_hFile);
  if (mask == 0) return 0;
  // Counted without the doubling, so bit 31 gives 32 and never wraps to 0.
  return static_cast<WORD>(__builtin_ctz(mask) + 1);
}

// The reverse of GetScreenIndex: 3 sets mask 4, and 0 clears the mask. Numbers above 32 are
// ignored, since the mask has no bit for them and the shift would be undefined.
void CDataTrans::SetScreenIndex(WORD screen) {
  if (!m_hFile || screen > 32) return;
  ORVFILE_SetSchablonenindexEx(m_hFile, screen == 0 ? 0u : DWORD{1} << (screen - 1));
}

BOOL CDataTrans::CopyParameters(CDataTrans* from) {
  if (!from || !from->m_hFile || !m_hFile) return FALSE;
  ORVFILE_CopyParameter(from->m_hFile, m_hFile);
  return TRUE;
}

// Takes ownership. Objects without a library index all have index 0 and would displace one another
// in the map, so they go to a list. For other indexes a second object destroys the first, and
// pointers to that one become invalid.
void CDataTrans::AddParameterObject(std::unique_ptr<CParameter> object) {
  if (!object) return;
  if (object->GetIndex() == 0) {
    m_ParamList.push_back(std::move(object));
    return;
  }
  const WORD index = object->GetIndex();
  m_ParamMap[index] = std::move(object);
}

// In the map the index alone decides, so two ids with the same index share one object; in the list
// the id itself is compared.
CParameter* CDataTrans::FindParameterObject(WORD id) const {
  const WORD index = GetKGVIndex(id);
  if (index == 0) {
    for (const auto& object : m_ParamList)
      if (object->GetId() == id) return object.get();
    return nullptr;
  }
  auto it = m_ParamMap.find(index);
  return it == m_ParamMap.end() ? nullptr : it->second.get();
}

// Makes the object on first use, so the result is never null. It stays owned by this file and is
// valid until the object is replaced or DeleteParameterObjects runs.
CParameter* CDataTrans::GetParameterObject(WORD id) {
  if (CParameter* found = FindParameterObject(id)) return found;
  auto made = std::make_unique<CParameter>(this, id);
  CParameter* object = made.get();
  AddParameterObject(std::move(made));
  return object;
}

void CDataTrans::DeleteParameterObjects() {
  m_ParamMap.clear();
  m_ParamList.clear();
}

// ---- CEngrDataTrans --------------------------------------------------------------

CEngrDataTrans::CEngrDataTrans(WORD kind) : CDataTrans(kind) {}

CEngrDataTrans::~CEngrDataTrans() {
  // Nothing may leave a destructor; a failed write has shown its message.
  try {
    // The objects were made with a pointer to this file, so they go before the handle does.
    DeleteParameterObjects();
    if (m_hFile) {
      // WriteHeader leaves the file alone when m_bModified is 0. CDataManager clears that flag
      // before it releases its files, so edits the operator chose not to save are not written here
      // after all.
      if (GetPatternPath() != "DUMMY.GRT") WriteHeader();
      // A close that fails (or removes the file) is the save's last word on it.
      if (!ORVFILE_DeleteHandle(m_hFile)) {
        const DWORD code = ORVERROR_GetLastError();
        ShowError(code ? code : ERR_FILE_CLOSE, GetPatternPath().c_str());
      }
      m_hFile = 0;
    }
  } catch (...) {
    ORVERROR_WriteToLOGFile("CEngrDataTrans: closing %s failed\n", GetPatternPath().c_str());
  }
}

// Works once per object: m_bOpen is set before the checks and stays set after a failure, so
// another try needs a new object. FALSE after a first call means the message was already shown;
// other failures are thrown.
BOOL CEngrDataTrans::Open(const char* path, WORD id, BOOL bReadHeader) {
  if (m_bOpen) return FALSE;
  m_bOpen = 1;
  m_wFileID = id;
  if (!path || !HELPER_IsFileAvailable(path)) throw DataError{ERR_FILE_NOT_FOUND};
  // The extension of the name, not a dot in a folder.
  CFileName name(path, TRUE);
  const std::string extension = name.GetExtension();
  if (extension.empty() || extension == ".") {
    ShowError(ERR_NO_FILE_EXTENSION, path);
    return FALSE;
  }
  // An earlier, unrelated error must not stand for this picture's.
  ORVERROR_ClearError();
  if (!m_Names.Create(path)) ThrowLastError(ERR_IMAGE_LIBRARY);
  if (!m_Names.m_ResolutionNote.empty()) {
    ORVERROR_WriteToLOGFile("%s\n", m_Names.m_ResolutionNote.c_str());
    faultbook::ShowText(faultbook::MessageKind::Warning, m_Names.m_ResolutionNote, "", MB_OK);
  }
  const std::string pattern = GetPatternPath();
  m_hFile = ORVFILE_GetHandle(pattern.c_str());
  if (!m_hFile) ThrowLastError(ERR_FILE_OPEN);
  if (!ORVFILE_OpenORV(m_hFile, 0)) {
    // The code is fetched before the handle is deleted, as the cleanup could replace it. Setting
    // m_hFile to 0 then keeps the destructor from deleting the handle again.
    const DWORD code = ORVERROR_GetLastError();
    ORVFILE_DeleteHandle(m_hFile);
    m_hFile = 0;
    throw DataError{code ? code : ERR_FILE_OPEN};
  }
  if (bReadHeader) ReadHeader();
  return TRUE;
}

// Also serves to read a file back after a save. A failed read gives up the handle, so a later call
// starts by getting a new one from the pattern path.
BOOL CEngrDataTrans::ReadHeader() {
  const std::string pattern = GetPatternPath();
  if (!m_hFile && !pattern.empty()) {
    // The handle stays in a local variable, declared outside the try block, until the file is
    // open; the handler can thus release it, and m_hFile never holds a half-opened file.
    HORV h = 0;
    try {
      h = ORVFILE_GetHandle(pattern.c_str());
      if (h && ORVFILE_OpenORV(h, 0)) {
        m_hFile = h;
      } else {
        if (h) ORVFILE_DeleteHandle(h);
        ShowError(ERR_NO_FILE_EXTENSION, pattern.c_str());
      }
    } catch (const std::bad_alloc&) {
      if (h) ORVFILE_DeleteHandle(h);
      ShowErrorCode(ERR_OUT_OF_MEMORY);
      throw;
    }
  }
  if (!m_hFile) return FALSE;
  const PARAMETERSET set = static_cast<PARAMETERSET>(m_wKind);
  if (!ORVFILE_ReadHeader(m_hFile, set)) {
    const DWORD code = ORVERROR_GetLastError();
    ORVFILE_DeleteHandle(m_hFile);
    m_hFile = 0;
    throw DataError{code ? code : ERR_FILE_READ};
  }
  // The drum speed limits come from the machine setup, not from the file, and are set before the
  // header is converted and the values are brought into range.
  ORVFILE_SetDefaultParameter(m_hFile, KGV_DRUM_RPM_MIN, HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MIN));
  ORVFILE_SetDefaultParameter(m_hFile, KGV_DRUM_RPM_MAX, HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX));
  ORVFILE_HeaderToKGV(m_hFile, set);
  // Comes before the steps below, which replace the power factor and clamp values, so it meets the
  // parameters as the header gave them.
  ORVFILE_KeepParametersAsRead(m_hFile);
  m_bHeaderRead = 1;
  // A power factor the format does not keep is the default, not whatever
  // the reader left (0, which the range makes 1 %).
  if (!ORVFILE_IsParameterStored(m_hFile, KGV_POWER_FACTOR)) {
    const WORD valid = 1;
    ORVFILE_SetParameter(m_hFile, KGV_POWER_FACTOR, ORVFILE_GetDefaultParameter(m_hFile, KGV_POWER_FACTOR), valid);
  }
  for (int index = 0; index < KGV_COUNT; ++index) {
    const bool wasValid = ORVFILE_GetValid(m_hFile, Kgv(index)) != 0;
    ORVFILE_MakeEngravingParameterInrange(m_hFile, Kgv(index));
    // The job neither shows nor edits the plotter and scanner groups: what the
    // file lacks stays missing, so a save does not make an absent block of
    // the file valid with the range minima.
    if (!wasValid && index >= KGV_PLOT_REPEAT_WIDTH && index <= KGV_SCAN_TIME)
      ORVFILE_ClearValid(m_hFile, Kgv(index));
  }
  // Has to come last: the snapshot then includes the clamped values, and corrections made by
  // reading do not count as the operator's edits.
  KeepHeaderValues();
  return TRUE;
}

// Compares values instead of trusting the flag alone: an entry that was changed and set back is
// not unsaved. Without a snapshot a modified file counts as unsaved.
bool CDataTrans::HasUnsavedValues() {
  if (!m_hFile || !m_bModified) return false;
  return !m_readValues || !(*m_readValues == CHeaderValues::Take(m_hFile));
}

bool CDataTrans::IsReadOnlyFormat() const { return m_hFile && ORVFILE_GetFiletype(m_hFile) == FT_MST; }

BOOL CEngrDataTrans::WriteHeader() {
  if (!m_hFile) return FALSE;
  // Nothing changed since the read: the file stays as it is, byte for byte.
  if (!HasUnsavedValues()) return TRUE;
  const CHeaderValues now = CHeaderValues::Take(m_hFile);
  // What opening derived or clamped goes in as the file held it.
  const PARAMETERSET set = static_cast<PARAMETERSET>(m_wKind);
  // With a snapshot, the differences between it and the present values select what goes into the
  // header; without one everything is converted.
  const BOOL converted = m_readValues ? ORVFILE_KGVToHeaderChanged(m_hFile, set, m_readValues->ChangedIn(now).data())
                                      : ORVFILE_KGVToHeader(m_hFile, set);
  if (!converted) {
    std::string name;
    GetParameterText(KGV_FILENAME, name);
    ShowError(ORVERROR_GetLastError(), name.empty() ? GetPatternPath().c_str() : name.c_str());
    return FALSE;
  }
  // The snapshot is not renewed here, so the values still count as unsaved after a write until
  // ReadHeader runs, as SaveAllHeaders does straight after it.
  if (!ORVFILE_WriteHeader(m_hFile)) {
    ShowError(ORVERROR_GetLastError(), GetPatternPath().c_str());
    return FALSE;
  }
  return TRUE;
}

// Result 1 leads on to the marking of faulty parameters, whose result is then returned instead.
// There is no check of the handle here; the SetParameter methods make it before they call.
int CEngrDataTrans::ValidateParameter(WORD id) {
  const int result = ORVFILE_CalcEngravingParameterReaktion(m_hFile, Kgv(GetKGVIndex(id)));
  if (result == 1) return ORVFILE_EngravingParameterFehlermarkierung(m_hFile);
  return result;
}

// Looks at error flags only, not warnings, over the whole run of engraving indexes including both
// ends. Without an open file there is no flag to find and the result is TRUE.
BOOL CEngrDataTrans::IsValid() {
  for (int index = KGV_ENG_REPEAT_WIDTH; index <= KGV_ENG_COUNT; ++index)
    if (m_hFile && ORVFILE_GetFehlerFlag(m_hFile, Kgv(index))) return FALSE;
  return TRUE;
}

void CEngrDataTrans::SetDefaultParameter(WORD id, double value) {
  const KGVINDEX index = Kgv(GetKGVIndex(id));
  ORVFILE_SetDefaultParameter(m_hFile, index, value);
  // Before the header has been read there are no file values to react to, so then only the default
  // is stored.
  if (m_bHeaderRead) ORVFILE_CalcEngravingParameterReaktion(m_hFile, index);
}

WORD CEngrDataTrans::GetKGVIndex(WORD id) const { return AppParameterIndex(id); }
