#pragma once

#include <string>

#include "orv/wintypes.h"

// One file path kept split into drive, directory, name and extension.
//
// Paths may use "/" or "\" (the rebuilt directory ends in "/" unless it already
// ends in a separator). Parts are kept whole, however long. With the upper-case
// flag the parts are compared upper-cased, but the path handed to the file system always keeps its real
// case: GetPath() is what exists on disk, GetComparablePath() is the
// upper-cased form for comparisons.
class CFileName {
 public:
  explicit CFileName(BOOL bUpperCase = FALSE);
  CFileName(const char* path, BOOL bUpperCase);
  CFileName(const CFileName&) = default;
  CFileName& operator=(const CFileName&) = default;

  void SetPath(const char* path);
  void MakePath();
  const char* GetPath();
  std::string GetFullPath();
  std::string GetFileName();
  std::string GetDirectory();
  std::string GetExtension();
  std::string GetTitle();
  // The full path upper-cased: for comparing names, never for opening files.
  std::string GetComparablePath();
  // Case-insensitive test of the extension (with its dot, e.g. ".SEP").
  bool HasExtension(const char* extension);

  // Marks the parts for upper-case comparison; the stored text keeps its case.
  void MakeUpper();
  void Clear();

  BOOL Exists();
  BOOL Delete();
  // Renames the file to newPath, never over a file there: that one is first
  // moved to its numbered backup. FALSE, with errno and a log line, when the
  // backup cannot be made (then neither file changes) or the rename fails.
  BOOL Move(const char* newPath);
  BOOL SetAttributes(DWORD attributes);

  BYTE m_bUpperCase = 0;
  std::string m_strFullPath;
  std::string m_strDrive;
  std::string m_strName;
  std::string m_strDirectory;
  std::string m_strExtension;
};

// Moves an existing file aside to NAME.000 .. NAME.998 (the first free one).
// True when nothing is there or it was moved; false, with errno (EEXIST when
// every number is taken) and a log line, when it stays where it is.
bool MakeNumberedBackup(const char* path);

constexpr WORD FILEID_NOT_ASSIGNED = 65000;

// One pattern file of a job: its number in the data manager, name and folder.
struct SFILERECORD {
  WORD wFileID;
  char szName[256];
  char szPath[260];

  void Clear();
  std::string FullPath() const;
  void CopyFrom(const SFILERECORD& other);
  // Splits at the last "/" or "\". A text without one, or whose name or folder
  // does not fit its field, leaves the record as it is and gives false: a cut
  // text would name another file.
  bool SetFromFullPath(const char* fullPath);
};
static_assert(sizeof(SFILERECORD) == 518);
