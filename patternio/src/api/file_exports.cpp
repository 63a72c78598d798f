// The handle, header, row, screen, overview, palette and cache exports: each
// looks its handle up and runs the file object's operation.

#include <cstdio>
#include <string>

#include "api/handle_table.h"
#include "api/library_app.h"
#include "imaging/imaging.h"
#include "faultbook/faultbook.h"
#include "file/file_io.h"
#include "patternio/patternio.h"

using patternio::LookupFile;

namespace {
const char kSource[] = "Orvfile";
// Static storage, so ORVFILE_GetScreenName can hand the pointer out for an unknown handle without
// touching its shared text.
const char kEmptyText[] = "";

// A handle opened read-only stores nothing: the write is refused, and said.
int RefuseReadOnly(CFileIO* f, const char* what, int line) {
  // The line comes from the caller's __LINE__, so the error points at the export that refused and
  // not at this helper. The result is 0 so that exports can return the call directly.
  ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, line);
  ORVERROR_WriteToLOGFile("%s: %s is opened read-only, nothing written\n", what, f->GetName().c_str());
  return 0;
}
}  // namespace

// ---- Handles and files ----------------------------------------------------------

HORV ORVFILE_GetHandle(const char* name) {
  // From here on the name goes into class selection, the factory and %s log arguments, so null is
  // turned into an empty string first.
  if (!name) name = "";
  patternio::FileClass fileClass = patternio::FileClassForName(name);
  patternio::FileFactory factory = patternio::FactoryFor(fileClass);
  if (!factory) {
    ORVERROR_WriteToLOGFile("ORVFILE_GetHandle: the %s format is not available, no handle for %s\n",
                            patternio::FileClassName(fileClass), name);
    ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, kSource, __LINE__);
    return 0;
  }
  CFileIO* file = nullptr;
  // Only a failed allocation becomes the null case handled below. Any other exception from the
  // factory passes to the caller.
  try {
    file = factory(name);
  } catch (const std::bad_alloc&) {
    file = nullptr;
  }
  if (!file) {
    ORVERROR_WriteToLOGFile("ORVFILE_GetHandle: no memory for the file object of %s\n", name);
    ORVERROR_SetLastDebugError(ERR_OUT_OF_MEMORY, 0, kSource, __LINE__);
    return 0;
  }
  return patternio::AddFile(file);
}

// A close that fails (waiting rows not written) is reported; the handle is
// gone either way.
int ORVFILE_DeleteHandle(HORV h) { return patternio::RemoveFile(h); }

// Two different handles compare as 1 when their file objects report exactly the same file name. An
// unknown handle on either side gives 0, even when both arguments are the same value.
int ORVFILE_CompareHandle(HORV a, HORV b) {
  CFileIO* fa = LookupFile(a);
  CFileIO* fb = LookupFile(b);
  if (!fa || !fb) return 0;
  std::string na = fa->GetFileName();
  return na == fb->GetFileName() ? 1 : 0;
}

FILETYPE ORVFILE_GetFiletype(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->GetFiletype() : FT_UNKNOWN;
}

int ORVFILE_CreateORV(HORV h, const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType) {
  CFileIO* f = LookupFile(h);
  return f ? f->CreateORV(rows, pixels, flags, pubType) : 0;
}

// Works on the file object only and does not take the handle out of the table;
// ORVFILE_DeleteHandle does that.
int ORVFILE_CloseORV(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->CloseORV() : 0;
}

int ORVFILE_TempClose(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->TempClose() : 0;
}

int ORVFILE_TempOpen(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->TempOpen() : 0;
}

int ORVFILE_IsValid(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->IsValid() : 0;
}

// ---- Foreign images -------------------------------------------------------------

int ORVFILE_LoadImage(HORV h, int rotationAngle, bool grayscale, bool rotate) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  int result = f->LoadImage(rotationAngle, grayscale, rotate);
  // The general image error is set only when none is recorded yet, so a more precise one left by
  // the loader is kept.
  if (result == 0 && !ORVERROR_IsError()) ORVERROR_SetLastDebugError(ERR_IMAGE_LIBRARY, 0, kSource, __LINE__);
  return result;
}

int ORVFILE_FreeImage(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->FreeImage() : 0;
}

int ORVFILE_GetLeadToolsErrorInformation(int result) {
  // 1 is the success code and passes without a message. Other codes are logged, shown and
  // recorded, yet the function still returns 1, so its result does not tell the two cases apart.
  if (result == 1) return 1;
  // The string must stay a named local: text points into it and is used by both the log and the
  // message box.
  const std::string message = imaging::ErrorText(result);
  const char* text = message.c_str();
  ORVERROR_WriteToLOGFile("ORVFILE_GetLeadToolsErrorInformation: ErrorNr: %d  Text:' %s ' \n", result, text);
  ORVERROR_ShowMessage(ERR_IMAGE_LIBRARY, text, MB_OK);
  ORVERROR_SetLastDebugError(ERR_IMAGE_LIBRARY, 0, kSource, __LINE__);
  return 1;
}

// ---- Header -------------------------------------------------------------------------

int ORVFILE_ReadHeader(HORV h, PARAMETERSET set) {
  CFileIO* f = LookupFile(h);
  return f ? f->ReadHeader(set) : 0;
}

int ORVFILE_ReadHeaderEx(HORV h, PARAMETERSET set) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  // Only exactly 1 counts as a header that was read; another nonzero result also stops here,
  // before the row length table is tried.
  if (f->ReadHeader(set) != 1) return 0;
  return f->ReadRowlenInfo();
}

int ORVFILE_WriteHeader(HORV h) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  // The handle can be read-only although the caller asked for write access, because
  // ORVFILE_OpenORV applies the read-only rule to the name.
  if (f->IsReadOnly()) return RefuseReadOnly(f, "ORVFILE_WriteHeader", __LINE__);
  return f->WriteHeader();
}

int ORVFILE_WriteHeaderEx(HORV h) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  if (f->IsReadOnly()) return RefuseReadOnly(f, "ORVFILE_WriteHeaderEx", __LINE__);
  // The row length table goes first, and the header is written only when that returned 1. A failed
  // table write therefore leaves the header call out, and ORVFILE_CloseORVStruct then keeps the
  // handle.
  if (f->WriteRowlenInfo() != 1) return 0;
  return f->WriteHeader();
}

int ORVFILE_ReadRowlenInfo(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->ReadRowlenInfo() : 0;
}

int ORVFILE_WriteRowlenInfo(HORV h) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  if (f->IsReadOnly()) return RefuseReadOnly(f, "ORVFILE_WriteRowlenInfo", __LINE__);
  return f->WriteRowlenInfo();
}

int ORVFILE_HeaderToKGV(HORV h, PARAMETERSET set) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  const int result = f->HeaderToKGV(set);
  // Values just derived from the header become the baseline for HasEditsSinceOpened. Without this,
  // ORVFILE_CloseORVStruct could take a file that was merely opened for an edited one and write it
  // back. A failed conversion leaves the old baseline.
  if (result) f->KeepParametersAsOpened();
  return result;
}

int ORVFILE_KGVToHeader(HORV h, PARAMETERSET set) {
  CFileIO* f = LookupFile(h);
  return f ? f->KGVToHeader(set) : 0;
}

int ORVFILE_KeepParametersAsRead(HORV h) {
  CFileIO* f = LookupFile(h);
  if (!f || !f->GetKGV()) return 0;
  // Takes a full copy, so later parameter changes do not reach it. A second call replaces the
  // earlier snapshot. ORVFILE_KGVToHeaderChanged falls back to it for entries the caller did not
  // change.
  f->m_pReadKGV = std::make_unique<CKGVParameter>(*f->GetKGV());
  return 1;
}

// The changed array needs CKGVParameter::kCount entries, nonzero where the caller edited the
// value. With changed[3] = 0 and a valid snapshot entry 3, the header gets the snapshot value;
// with changed[5] = 1 it gets the current one. An unchanged entry that is not valid in the
// snapshot also keeps its current value.
int ORVFILE_KGVToHeaderChanged(HORV h, PARAMETERSET set, const BYTE* changed) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  CKGVParameter* kgv = f->GetKGV();
  // Without a snapshot or change flags there is nothing to choose by, so the current parameters
  // all go to the header.
  if (!kgv || !f->m_pReadKGV || !changed) return f->KGVToHeader(set);
  // KGVToHeader takes its values from the object's own parameters, so the snapshot entries are
  // swapped in for that call. This copy puts the caller's values back afterwards, whether the
  // conversion succeeded or not.
  const CKGVParameter shown = *kgv;
  for (int i = 0; i < CKGVParameter::kCount; ++i)
    if (!changed[i] && f->m_pReadKGV->GetValid(i)) kgv->CopyOneFrom(*f->m_pReadKGV, i);
  const int result = f->KGVToHeader(set);
  *kgv = shown;
  return result;
}

// ---- Rows -------------------------------------------------------------------------

DWORD ORVFILE_GetRowlen(HORV h, DWORD row) {
  CFileIO* f = LookupFile(h);
  return f ? f->GetRowlen(row) : 0;
}

DWORD ORVFILE_GetRowpos(HORV h, DWORD row) {
  CFileIO* f = LookupFile(h);
  return f ? f->GetRowpos(row) : 0;
}

int ORVFILE_ReadRow(HORV h, DWORD row, CBuffer& buffer, DWORD& length) {
  CFileIO* f = LookupFile(h);
  return f ? f->ReadRow(row, buffer, length, ROW_TRANSLATED) : 0;
}

int ORVFILE_ReadRowEx(HORV h, DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) {
  CFileIO* f = LookupFile(h);
  return f ? f->ReadRow(row, buffer, length, rowType) : 0;
}

int ORVFILE_ReadRowMax(HORV, DWORD, CBuffer&, DWORD&, DWORD) { return 1; }

int ORVFILE_WriteRow(HORV h, DWORD row, CBuffer& buffer, DWORD length) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  if (f->IsReadOnly()) return RefuseReadOnly(f, "ORVFILE_WriteRow", __LINE__);
  const int written = f->WriteRow(row, buffer, length);
  if (written) {
    // Marks the file as edited, so that ORVFILE_CloseORVStruct writes the table and header instead
    // of only dropping the handle.
    f->NoteEdit();
    // An empty write stores no bytes: a row the disk refused stays missing.
    if (length != 0) f->NoteRowStored(row);
  }
  return written;
}

int ORVFILE_ReadFullInformationRow(HORV h, DWORD, CBuffer&, DWORD&) { return LookupFile(h) ? 1 : 0; }

// No format keeps a full information row.
int ORVFILE_WriteFullInformationRow(HORV h, DWORD row, CBuffer&, DWORD&) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, kSource, __LINE__);
  ORVERROR_WriteToLOGFile("ORVFILE_WriteFullInformationRow: row %u of %s not written, the format keeps no such rows\n",
                          row, f->GetName().c_str());
  return 0;
}

void ORVFILE_UseMask(HORV h, WORD mask) {
  if (CFileIO* f = LookupFile(h)) f->SetMaskSwitch(mask);
}

int ORVFILE_MaskRow(HORV h, char* row, DWORD rowNumber, DWORD rowBytes) {
  CFileIO* f = LookupFile(h);
  return f ? f->MaskRow(row, rowNumber, rowBytes) : 0;
}

DWORD ORVFILE_GetRealPatternLength(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->GetRealPatternLength() : 0;
}

// ---- Screens ------------------------------------------------------------------------

WORD ORVFILE_GetSchablonenanzahl(HORV h) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  WORD count = f->GetSchablonenanzahl();
  // Callers see at most 32 screens: a count of 40 is returned as 32. The file object's own count
  // is not changed.
  return count > 32 ? 32 : count;
}

void ORVFILE_SetSchablonenindex(HORV h, WORD index) { ORVFILE_SetSchablonenindexEx(h, index); }

void ORVFILE_SetSchablonenindexEx(HORV h, DWORD index) {
  CFileIO* f = LookupFile(h);
  if (!f) return;
  // Must be read before the switch, which loads other parameters and could itself look like an
  // edit. Earlier edits stay marked; otherwise the new screen's values become the baseline.
  const bool edited = f->HasEditsSinceOpened();
  f->SetSchablonenindex(index);
  // The new screen's parameters come from its header: no edit of the caller's.
  if (edited) f->NoteEdit();
  else f->KeepParametersAsOpened();
}

// Keeps the low 16 bits only: index 65537 comes back as 1. Use the Ex form for larger indices.
WORD ORVFILE_GetSchablonenindex(HORV h) { return static_cast<WORD>(ORVFILE_GetSchablonenindexEx(h) & 0xFFFF); }

DWORD ORVFILE_GetSchablonenindexEx(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->GetSchablonenindex() : 0;
}

const char* ORVFILE_GetScreenName(HORV h, int screen) {
  // One string serves all handles, so the returned pointer holds only until the next successful
  // lookup here. Callers must copy the name if they need it longer.
  static std::string text;
  CFileIO* f = LookupFile(h);
  if (!f) return kEmptyText;
  const char* name = f->GetScreenName(screen);
  text = name ? name : "";
  return text.c_str();
}

// ---- Overview, palette and graph tables -------------------------------------------

CBuffer* ORVFILE_GetOverviewBuffer(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->GetOverviewBuffer() : nullptr;
}

CBuffer* ORVFILE_GetOverviewBufferEx(HORV h, DWORD* width, DWORD* height) {
  CFileIO* f = LookupFile(h);
  if (!f) return nullptr;
  // An open file keeps its mode: reopening it read-only would make the write
  // guard drop every later write as a success.
  if (!f->IsOpenFlag() && !f->OpenORV(1)) return nullptr;
  // A file opened above is not closed again here.
  return f->GetOverviewBufferEx(width, height);
}

int ORVFILE_GenerateOverview(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->GenerateOverview() : 0;
}

Srgb ORVFILE_GetPalettenEintrag(HORV h, WORD index) {
  CFileIO* f = LookupFile(h);
  return f ? f->GetPalettenEintrag(index) : Srgb{};
}

void ORVFILE_SetPalettenEintrag(HORV h, WORD index, const Srgb& entry) {
  if (CFileIO* f = LookupFile(h)) {
    f->SetPalettenEintrag(index, entry);
    // Counts as an edit even when the entry equals the old one, so a later ORVFILE_CloseORVEx
    // writes the header.
    f->NoteEdit();
  }
}

int ORVFILE_Recalculate2LVGraph(HORV h, WORD level, BYTE* table) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  f->Recalculate2LVGraph(level, table);
  // 1 says only that the handle was known; the member's outcome is not reported. The two graph
  // exports below work the same way.
  return 1;
}

int ORVFILE_SetGraphValues(HORV h) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  f->SetGraphValues();
  return 1;
}

int ORVFILE_GenerateGraphTranslationTable(HORV h) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  f->GenerateGraphTranslationTable();
  return 1;
}

WORD ORVFILE_GetPubFileType(HORV h) {
  CFileIO* f = LookupFile(h);
  return f ? f->GetPubFileType() : 0;
}

// ---- Caches -------------------------------------------------------------------------

DWORD ORVFILE_EnableReadCache(HORV h, DWORD size, int flag) {
  CFileIO* f = LookupFile(h);
  return f ? f->EnableReadCache(size, flag) : 0;
}

DWORD ORVFILE_EnableWriteCache(HORV h, DWORD size, int flag) {
  CFileIO* f = LookupFile(h);
  return f ? f->EnableWriteCache(size, flag) : 0;
}

int ORVFILE_RefreshCache(HORV h) {
  CFileIO* f = LookupFile(h);
  // A file without a read cache gives 0, the same as an unknown handle.
  if (!f || !f->GetReadCache()) return 0;
  return f->GetReadCache()->Refresh();
}

int ORVFILE_RefreshCache(HORV h, DWORD row) {
  CFileIO* f = LookupFile(h);
  if (!f || !f->GetReadCache()) return 0;
  return f->GetReadCache()->Refresh(row);
}

DWORD ORVFILE_GetActReadCachePos(HORV h) {
  CFileIO* f = LookupFile(h);
  return f && f->GetReadCache() ? f->GetReadCache()->GetCurrentPosition() : 0;
}

DWORD ORVFILE_GetFirstRowNrInCache(HORV h) {
  CFileIO* f = LookupFile(h);
  // 0 can also mean that there is no cache or no such handle, so it does not prove that row 0 is
  // cached.
  return f && f->GetReadCache() ? f->GetReadCache()->GetFirstRow() : 0;
}

DWORD ORVFILE_GetLastRowNrInCache(HORV h) {
  CFileIO* f = LookupFile(h);
  return f && f->GetReadCache() ? f->GetReadCache()->GetLastRow() : 0;
}

// ---- Framework hooks ------------------------------------------------------------------

int ORVFILE_PreTranslateMessage(MSG*) { return 0; }

void ORVFILE_OnIdle() {
  patternio::CDLLApp& app = patternio::LibraryApp();
  // Runs idle work until OnIdle returns 0, with a count rising from 0. If it returns nonzero for 0
  // and 1 and zero for 2, it is called three times. The caller is held until then, so OnIdle must
  // return 0 at some point.
  for (long count = 0; app.OnIdle(count) != 0; ++count) {
  }
}
