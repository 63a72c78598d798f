/*
 * Turns a file name into a file class by its extension, a class into the function that makes its
 * object, and a 16-bit handle into an open object. FactoryFor prefers an entry in g_overrides to
 * the built-in factory. AddFile takes over the object it is given, LookupFile lends it out, and
 * RemoveFile closes and destroys it. These three share the map held by LibraryApp, and its key is
 * the low 16 bits of a handle, with 0 meaning no file.
 */
#include "api/handle_table.h"

#include <cstdio>
#include <map>
#include <memory>
#include <new>

#include "api/library_app.h"
#include "colour/col_tarn_file.h"
#include "faultbook/faultbook.h"
#include "file/extension_table.h"
#include "foreign/foreign_file.h"
#include "layer/lyr_file.h"
#include "multipart/mst_dorn_file.h"
#include "raw/pub_file.h"
#include "sep/sep_tarn_file.h"
#include "tagged/vesk_file.h"

namespace patternio {

namespace {
FileFactory g_overrides[kFileClassCount] = {};

CFileIO* MakeColTarnFile(const char* name) { return new (std::nothrow) CColTarnFile(name); }

// The built-in classes. A format that has no class yet has no entry.
FileFactory BuiltInFactory(FileClass fileClass) {
  switch (fileClass) {
    case FileClass::Separation: return MakeSepTarnFile;
    case FileClass::Colour: return MakeColTarnFile;
    case FileClass::MultiPart: return MakeMstDornFile;
    case FileClass::Raw: return MakePubFile;
    case FileClass::Foreign: return MakeForeign;
    case FileClass::Tagged: return MakeFileVesk;
    case FileClass::Layer: return MakeLyrFile;
    default: return nullptr;
  }
}
}  // namespace

FileClass FileClassForName(const char* name) {
  char buf[5];
  std::string_view tail = NameTail(name ? name : "", buf);
  if (tail == ".SEP") return FileClass::Separation;
  if (tail == ".MST") return FileClass::MultiPart;
  if (tail == ".LYR") return FileClass::Layer;
  if (tail == ".PUB") return FileClass::Raw;
  if (tail == ".D08" || tail == ".G08" || tail == ".D16" || tail == ".G16") return FileClass::Tagged;
  if (tail == ".GRT" || tail == ".C08" || tail == ".C15" || tail == ".C24" || tail == ".X24")
    return FileClass::Colour;
  return FileClass::Foreign;
}

const char* FileClassName(FileClass fileClass) {
  switch (fileClass) {
    case FileClass::Separation: return "separation";
    case FileClass::MultiPart: return "multi-part";
    case FileClass::Layer: return "layer";
    case FileClass::Raw: return "raw";
    case FileClass::Tagged: return "tagged";
    case FileClass::Colour: return "colour";
    case FileClass::Foreign: return "foreign image";
  }
  return "unknown";
}

FileFactory FactoryFor(FileClass fileClass) {
  // The enumerator's value, 0 to 6, is the index, so kFileClassCount must grow with FileClass.
  FileFactory override = g_overrides[static_cast<int>(fileClass)];
  return override ? override : BuiltInFactory(fileClass);
}

FileFactory OverrideFileClassForTests(FileClass fileClass, FileFactory factory) {
  FileFactory previous = g_overrides[static_cast<int>(fileClass)];
  g_overrides[static_cast<int>(fileClass)] = factory;
  // This is null when the built-in factory was in force, so handing the result back restores the
  // earlier state.
  return previous;
}

CFileIO* LookupFile(HORV h) {
  // 0x10005 and 5 name the same file, since the upper bits are dropped.
  WORD key = static_cast<WORD>(h & 0xFFFF);
  if (key == 0) return nullptr;
  auto& files = LibraryApp().Files();
  auto it = files.find(key);
  return it == files.end() ? nullptr : it->second.get();
}

HORV AddFile(CFileIO* file) {
  CDLLApp& app = LibraryApp();
  auto& files = app.Files();
  // The 16-bit counter comes round: 0 is no handle and a number still in use
  // is never given to a second file.
  for (int tries = 0; tries < 0x10000; ++tries) {
    // After 65535 the WORD counter gives 0, which is skipped, then 1, or 2 if 1 is still open.
    // 0x10000 tries meet each value once.
    WORD number = app.NextNumber();
    if (number == 0 || files.count(number)) continue;
    files[number].reset(file);
    return number;
  }
  ORVERROR_WriteToLOGFile("ORVFILE_GetHandle: all 65535 handles are in use\n");
  ORVERROR_SetLastDebugError(ERR_FILE_OPEN, 0, "Orvfile", __LINE__);
  // The object is taken over even on failure, so the caller must not delete it after a 0.
  delete file;
  return 0;
}

int RemoveFile(HORV h) {
  WORD key = static_cast<WORD>(h & 0xFFFF);
  auto& files = LibraryApp().Files();
  auto it = files.find(key);
  if (key == 0 || it == files.end()) return 1;
  // Moved out and erased first, so the handle is already unknown while the file closes.
  std::unique_ptr<CFileIO> file = std::move(it->second);
  files.erase(it);
  // An object that could not be made has nothing to close.
  const int closed = file ? file->CloseORV() : 1;
  // Asked after the close, because closing can still write waiting rows and so decides whether any
  // are lacking.
  const bool incomplete = file && file->IsIncompleteNewPattern();
  // The name is copied because the object is gone by the time the pattern is removed.
  const std::string name = file ? file->GetName() : std::string();
  file.reset();
  if (incomplete) {
    const bool removed = std::remove(name.c_str()) == 0;
    ORVERROR_WriteToLOGFile("The new pattern %s lacks rows that could not be written: %s\n", name.c_str(),
                            removed ? "removed" : "cannot be removed");
    // The caller's pattern is gone (or broken): that is no successful close.
    ORVERROR_SetLastDebugError(ERR_FILE_WRITE, 0, "Orvfile", __LINE__);
    return 0;
  }
  return closed;
}

}  // namespace patternio
