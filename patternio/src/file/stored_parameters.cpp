// Which of the parameters an operator enters each format keeps in its file.

#include "file/file_io.h"

bool CFileIO::StoresParameter(int index) {
  const FILETYPE type = GetFiletype();
  switch (index) {
    case KGV_REMARK:
      // The separation header and the grey file's separation block (the
      // tagged, raw and layer classes answer for their own files).
      return type == FT_SEP || type == FT_GRT;
    case KGV_ENG_BEGIN:
      return type == FT_SEP || type == FT_GRT || type == FT_D08 || type == FT_D16 || type == FT_G08 ||
             type == FT_G16 || type == FT_LYR;
    case KGV_LONG_REMARK:
    case KGV_POWER_FACTOR: return type == FT_LYR;
    // Zoom, thickness, top margin, endless and the gap: no format keeps them;
    // every read sets them anew (the thickness from the setup).
    default: return false;
  }
}
