/*
 * Classifies files by extension, ignoring case. An extension's position in the table is its ID,
 * and the kind ranges are written as such positions, so reordering or inserting entries changes
 * results. Most tests need just the name; the graph tests also ask an opened file for its type
 * where the extension does not settle it.
 */
#include <cctype>
#include <cstring>
#include <string>

#include "extension_rules.h"
#include "orv/filename.h"
#include "pickwin/pickwin.h"

// Three characters and the terminating zero fill an entry. The index is the ID: MST is 0, TIF 11,
// LYR 12, JOB 13, BMP 14, WPG 32.
const char g_aszExtension[EXTENSION_COUNT][4] = {
    "MST", "SEP", "GRT", "D08", "D16", "G08", "C08", "C15", "C24", "X24", "PUB", "TIF",
    "LYR", "JOB", "BMP", "ASC", "CLP", "DCX", "DIB", "GEM", "GIF", "G3",  "G4",  "ICO",
    "JPG", "MSP", "PCD", "PCX", "PSD", "RLE", "TGA", "WMF", "WPG", "XWD",
};

namespace pickwin {

std::string UpperExtension(const char* name) {
  if (!name) return {};
  std::string ext = CFileName(name, FALSE).GetExtension();
  // toupper is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

bool ExtensionIn(const char* name, std::initializer_list<const char*> extensions) {
  const std::string ext = UpperExtension(name);
  for (const char* e : extensions)
    if (ext == e) return true;
  return false;
}

}  // namespace pickwin

using pickwin::ExtensionIn;

int ORVDLG_GetExtensionID(const char* name) {
  if (!name) return -1;
  std::string tail(name);
  // Keeps the last three characters, so A.TIF leaves TIF. A.G3 leaves .G3, which is why the tail
  // is searched for an entry and not compared with it.
  if (tail.size() >= 4) tail = tail.substr(tail.size() - 3);
  // Names arrive in any case; the table is upper case.
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int id = 0; id < EXTENSION_SEARCHED; ++id)
    if (tail.find(g_aszExtension[id]) != std::string::npos) return id;
  return -1;
}

BOOL ORVDLG_IsUseableExtension(const char* name, int kind) {
  // Both ends are inclusive, and the initial pair is an empty range.
  int first = 0, last = -1;
  switch (kind) {
    case EXTKIND_ORV: first = 0, last = 13; break;
    case EXTKIND_FOREIGN: first = 14, last = 32; break;
    case EXTKIND_ALL: first = 0, last = 32; break;
    case EXTKIND_TIF_LYR: first = 11, last = 12; break;
    default: return FALSE;
  }
  const std::string ext = pickwin::UpperExtension(name);
  // Position 0 is the dot, so the comparison starts at 1. It covers the whole rest: .TIF matches
  // TIF, .TIFF does not.
  if (ext.size() < 2 || ext[0] != '.') return FALSE;
  for (int id = first; id <= last; ++id)
    if (ext.compare(1, std::string::npos, g_aszExtension[id]) == 0) return TRUE;
  return FALSE;
}

BOOL ORVDLG_IsORVExtension(const char* name) { return ORVDLG_IsUseableExtension(name, EXTKIND_ORV); }

BOOL ORVDLG_IsEngravable(const char* name) {
  return ExtensionIn(name, {".SEP", ".GRT", ".D08", ".G08", ".D16", ".MST", ".JOB", ".TIF", ".LYR"});
}

// True for whatever is not listed, including a null name or one without an extension.
BOOL ORVDLG_IsOnlineUpdateForFileAvailable(const char* name) {
  return !ExtensionIn(name, {".D08", ".G08", ".D16", ".G16"});
}

BOOL ORVDLG_IsPreviewForFileAvailable(const char* name, int* pbFlag) {
  if (!ExtensionIn(name, {".SEP", ".GRT", ".C08", ".C15", ".C24", ".X24", ".MST", ".D08", ".G08", ".D16"}))
    return FALSE;
  // The flag is only ever set to 1, never cleared, so the caller must initialise it. Null means it
  // is not wanted.
  if (pbFlag && ExtensionIn(name, {".C24", ".X24", ".D08", ".G08", ".D16", ".C08"})) *pbFlag = 1;
  return TRUE;
}

BOOL ORVDLG_IsGraphForFileAvailableEx(HORV h) {
  char name[1024] = {};
  if (!ORVFILE_GetParameter(h, KGV_FILENAME, name)) return FALSE;
  std::string ext = pickwin::UpperExtension(name);
  if (ext.size() > 9) ext.resize(9);
  if (ext == ".GRT" || ext == ".G08" || ext == ".D08" || ext == ".D16" || ext == ".LYR") return TRUE;
  // PUB and TIF files come in several types, so the handle decides; it must be open by now.
  if (ext == ".PUB") return ORVFILE_GetPubFileType(h) == PUB_GREY8;
  if (ext == ".TIF") return ORVFILE_GetFiletype(h) != FT_FOREIGN_1BIT;
  return FALSE;
}

BOOL ORVDLG_IsGraphForFileAvailable(const char* path, PARAMETERSET set) {
  if (!path) return FALSE;
  HORV h = ORVFILE_GetHandle(path);
  if (!h) return FALSE;
  // Asking about a file must not take it for writing.
  BOOL result = ORVFILE_OpenORVEx(h, 1, set) ? ORVDLG_IsGraphForFileAvailableEx(h) : FALSE;
  // The handle is released whether or not the open succeeded; a failed open answers FALSE.
  ORVFILE_DeleteHandle(h);
  return result;
}
