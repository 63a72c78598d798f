// The exports built from several file-object operations: open with the
// read-only rule, create, close with write-back and the type queries.

#include <string>

#include "api/handle_table.h"
#include "faultbook/faultbook.h"
#include "file/file_io.h"
#include "file/read_only_rule.h"
#include "orv/text.h"
#include "patternio/patternio.h"

using patternio::LookupFile;

int ORVFILE_OpenORV(HORV h, int readOnly) {
  CFileIO* f = LookupFile(h);
  if (!f) return 0;
  if (!readOnly && IsReadOnlyByRule(f->GetName())) readOnly = 1;
  return f->OpenORV(readOnly);
}

int ORVFILE_OpenORVEx(HORV h, int readOnly, PARAMETERSET set) {
  if (!LookupFile(h)) return 0;
  if (!ORVFILE_OpenORV(h, readOnly)) return 0;
  if (!ORVFILE_ReadHeaderEx(h, set)) return 0;
  if (!ORVFILE_HeaderToKGV(h, set)) return 0;
  return 1;
}

HORV ORVFILE_CreateORVEx(const char* name, const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType) {
  CREATEPARAMS params;
  std::string_view text = name ? name : "";
  if (text.size() >= sizeof params.szPath) {
    ORVERROR_WriteToLOGFile("ORVFILE_CreateORVEx: the name is longer than %u characters: %s\n",
                            static_cast<unsigned>(sizeof params.szPath - 1), name);
    ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, "Orvfile", __LINE__);
    return 0;
  }
  orv::CopyText(params.szPath, text);
  params.dwRows = rows;
  params.dwPixels = pixels;
  params.wFlags = flags;
  params.ePubType = pubType;
  return ORVFILE_CreateORVStruct(&params);
}

HORV ORVFILE_CreateORVStruct(CREATEPARAMS* params) {
  if (!params) return 0;
  char path[sizeof params->szPath];
  orv::CopyText(path, std::string_view(params->szPath, orv::FieldLength(params->szPath, sizeof params->szPath)));

  HORV h = ORVFILE_GetHandle(path);
  if (h == 0) return 0;
  if (!ORVFILE_CreateORV(h, params->dwRows, params->dwPixels, params->wFlags, params->ePubType)) {
    ORVFILE_DeleteHandle(h);
    return 0;
  }
  if (params->dResX != 0.0 && params->dResY != 0.0) {
    const WORD valid = 1;
    const double rx = params->dResX, ry = params->dResY;
    bool ok = ORVFILE_OpenORVEx(h, 0, PARSET_SCANNER) != 0;
    if (ok) {
      ORVFILE_SetParameter(h, KGV_RES_X, rx, valid);
      ORVFILE_SetParameter(h, KGV_RES_Y, ry, valid);
      ORVFILE_CalcDefaultEngravingParameter(h);
      for (KGVINDEX index : {KGV_SCAN_RES_X, KGV_ENG_RES_X, KGV_PLOT_RES_X})
        ORVFILE_SetParameter(h, index, rx, valid);
      for (KGVINDEX index : {KGV_SCAN_RES_Y, KGV_ENG_RES_Y, KGV_PLOT_RES_Y})
        ORVFILE_SetParameter(h, index, ry, valid);
      ok = ORVFILE_KGVToHeader(h, PARSET_SCANNER) && ORVFILE_KGVToHeader(h, params->eParameterSet) &&
           ORVFILE_WriteHeaderEx(h);
    }
    if (!ok) {
      ORVFILE_DeleteHandle(h);
      return 0;
    }
  }
  // A close that fails left the header unwritten: no handle on the file.
  if (!ORVFILE_DeleteHandle(h)) return 0;

  HORV h2 = ORVFILE_GetHandle(path);
  if (h2 == 0) return 0;
  if (!ORVFILE_OpenORVEx(h2, 0, params->eParameterSet)) {
    ORVFILE_DeleteHandle(h2);
    return 0;
  }
  LookupFile(h2)->MarkNewPattern();
  return h2;
}

int ORVFILE_CloseORVStruct(HORV h, CREATEPARAMS* params) {
  CFileIO* f = LookupFile(h);
  if (!f || !params) return 0;
  // Rows still waiting go to the file before the table that describes them: a
  // full disk then fails the close with the handle kept, nothing claimed.
  if (!f->FlushWaitingRows()) return 0;
  // Nothing changed since the header was read: what the read derived, or
  // took as defaults for a damaged block, is not stored over the file.
  if (!f->HasEditsSinceOpened()) return ORVFILE_DeleteHandle(h);
  if (!ORVFILE_KGVToHeader(h, params->eParameterSet)) return 0;
  if (!ORVFILE_WriteHeaderEx(h)) return 0;
  return ORVFILE_DeleteHandle(h);
}

int ORVFILE_CloseORVEx(HORV h) {
  CREATEPARAMS params;
  return ORVFILE_CloseORVStruct(h, &params);
}

FILETYPE ORVFILE_GetFiletypeEx(const char* name, PARAMETERSET set) {
  HORV h = ORVFILE_GetHandle(name);
  if (!LookupFile(h)) return FT_UNKNOWN;
  if (!ORVFILE_OpenORV(h, 0)) {
    ORVFILE_DeleteHandle(h);
    throw static_cast<uint32_t>(ERR_FILE_OPEN);
  }
  if (!ORVFILE_ReadHeader(h, set)) {
    ORVFILE_DeleteHandle(h);
    throw static_cast<uint32_t>(ERR_FILE_READ);
  }
  FILETYPE type = ORVFILE_GetFiletype(h);
  ORVFILE_DeleteHandle(h);
  return type;
}

WORD ORVFILE_GetPubFileTypeEx(const char* name) {
  HORV h = ORVFILE_GetHandle(name);
  if (!ORVFILE_OpenORV(h, 0)) {
    ORVFILE_DeleteHandle(h);
    throw static_cast<uint32_t>(ERR_FILE_OPEN);
  }
  if (!ORVFILE_ReadHeader(h, PARSET_NONE)) {
    ORVFILE_DeleteHandle(h);
    throw static_cast<uint32_t>(ERR_FILE_READ);
  }
  WORD type = ORVFILE_GetPubFileType(h);
  ORVFILE_DeleteHandle(h);
  return type;
}
