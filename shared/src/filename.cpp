/*
 * Splits a path into drive, folder, name and extension, rebuilds it from those parts, and checks,
 * deletes, moves or changes the attributes of the file it names. The parts can be assigned one by
 * one; the getters go through MakePath, which joins them and splits the result again so that they
 * agree. The file operations take their path from OnDisk, which drops a dot that only marks a
 * missing extension. Move first renames an occupied destination to a numbered backup, and neither
 * of the two renames replaces a file. The record functions keep a path in two bounded fields,
 * folder and name.
 */
#include "orv/filename.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "faultbook/faultbook.h"
#include "orv/text.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

struct SplitPath {
  std::string drive, folder, name, extension;
};

// The platform path splitter: drive "X:", folder up to the last separator,
// then the name and the extension from its last dot.
SplitPath Split(const std::string& path) {
  SplitPath s;
  size_t pos = 0;
  // Only a colon in second place makes a drive: "D:FILE.SEP" gives drive "D:", no folder and the
  // name "FILE".
  if (path.size() >= 2 && path[1] == ':') {
    s.drive = path.substr(0, 2);
    pos = 2;
  }
  size_t lastSep = std::string::npos;
  for (size_t i = path.size(); i > pos; --i)
    if (IsSeparator(path[i - 1])) {
      lastSep = i - 1;
      break;
    }
  std::string file;
  if (lastSep != std::string::npos) {
    s.folder = path.substr(pos, lastSep + 1 - pos);
    file = path.substr(lastSep + 1);
  } else {
    file = path.substr(pos);
  }
  // Only the last dot counts: "A.B.SEP" gives "A.B" and ".SEP", while ".cfg" is all extension with
  // an empty name.
  size_t dot = file.rfind('.');
  if (dot != std::string::npos) {
    s.name = file.substr(0, dot);
    s.extension = file.substr(dot);
  } else {
    s.name = file;
  }
  // Parts are kept whole, however long: a cut part would name another file.
  // What the file system cannot take it refuses at open (ENAMETOOLONG).
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

bool HasWildcards(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

bool ExistsAsIs(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The rebuilt path of a file without extension ends in the "." that marks it;
// the file on disk has no such dot.
std::string OnDisk(CFileName& file) {
  std::string path = file.GetFullPath();
  // "README" is rebuilt as "README.". The dot goes only when no file of the dotted name exists, so
  // a file really called "README." is still reached.
  if (file.m_strExtension == "." && path.size() > 1 && path.back() == '.' && !ExistsAsIs(path)) path.pop_back();
  return path;
}

// A rename that never replaces what is at the destination; errno EEXIST when
// something is there. A file system without the no-replace rename gets a
// hard link and an unlink, which cannot replace either.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors are taken to mean that the no-replace rename is not supported here. Any
  // other, EEXIST included, is the final answer.
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) == 0) return true;
  // The new link is taken back so that the file does not stay under both names; errno is kept
  // because that second unlink may overwrite it.
  const int saved = errno;
  ::unlink(to.c_str());
  errno = saved;
  return false;
}

// Like Exists, but a dangling link also counts: renaming onto it would fail.
bool Occupied(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

CFileName::CFileName(BOOL bUpperCase) : m_bUpperCase(bUpperCase ? 1 : 0) {}

CFileName::CFileName(const char* path, BOOL bUpperCase) : m_bUpperCase(bUpperCase ? 1 : 0) {
  SetPath(path);
}

void CFileName::SetPath(const char* path) {
  m_strDrive.clear();
  m_strName.clear();
  m_strDirectory.clear();
  m_strExtension.clear();
  if (!path || !*path) return;
  SplitPath s = Split(path);
  m_strDrive = s.drive;
  m_strName = s.name;
  // m_strName holds the extension too, and a file without one gets "." as its extension, so
  // "README" is stored as "README." and ".". A path that ends in a separator has neither name nor
  // extension.
  if (!m_strName.empty() || !s.extension.empty()) {
    if (s.extension.empty()) s.extension.assign(1, '.');
    m_strName += s.extension;
  }
  m_strDirectory = s.drive + s.folder;
  m_strExtension = s.extension;
}

// Joins the parts and splits the result again. The extension part wins over the one inside the
// name: "A.B.SEP" with ".GRT" assigned becomes "A.B.GRT". With an empty extension part the name
// keeps its own.
void CFileName::MakePath() {
  m_strFullPath.clear();
  if (m_strDirectory.size() > 1 && m_strDirectory[1] == ':') m_strDrive = m_strDirectory.substr(0, 2);
  if (!m_strDirectory.empty() && !IsSeparator(m_strDirectory.back())) m_strDirectory += "/";
  std::string name = m_strName;
  if (!name.empty()) {
    if (!m_strExtension.empty()) {
      size_t dot = name.rfind('.');
      if (dot != std::string::npos) name.resize(dot);
    }
    // A bare name is placed in the current folder, "FILE.SEP" becoming "./FILE.SEP". Without a
    // name the folder stays empty, so an empty path stays empty.
    if (m_strDirectory.empty()) m_strDirectory = "./";
  }
  m_strFullPath = m_strDirectory + name + m_strExtension;
  std::string rebuilt = m_strFullPath;
  SetPath(rebuilt.c_str());
}

const char* CFileName::GetPath() {
  MakePath();
  return m_strFullPath.c_str();
}

std::string CFileName::GetFullPath() {
  MakePath();
  return m_strFullPath;
}

std::string CFileName::GetFileName() {
  MakePath();
  return m_strName;
}

std::string CFileName::GetDirectory() {
  MakePath();
  return m_strDirectory;
}

std::string CFileName::GetExtension() {
  MakePath();
  return m_strExtension;
}

// Cuts at the first dot, whereas the extension starts at the last: the title of "A.B.SEP" is "A".
std::string CFileName::GetTitle() {
  std::string name = GetFileName();
  size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string CFileName::GetComparablePath() { return Upper(GetFullPath()); }

bool CFileName::HasExtension(const char* extension) {
  return extension && orv::EqualsNoCase(GetExtension(), extension);
}

void CFileName::MakeUpper() { m_bUpperCase = 1; }

void CFileName::Clear() {
  m_strDrive.clear();
  m_strName.clear();
  m_strDirectory.clear();
  m_strExtension.clear();
}

BOOL CFileName::Exists() {
  std::string path = OnDisk(*this);
  if (path.empty()) return FALSE;
  // A name may hold "*" or "?" itself: the file of that very name counts.
  if (ExistsAsIs(path)) return TRUE;
  if (HasWildcards(path)) {
    glob_t g{};
    int rc = ::glob(path.c_str(), GLOB_NOSORT, nullptr, &g);
    bool found = rc == 0 && g.gl_pathc > 0;
    ::globfree(&g);
    return found ? TRUE : FALSE;
  }
  return FALSE;
}

BOOL CFileName::Delete() {
  std::string path = OnDisk(*this);
  if (path.empty()) return FALSE;
  // A file that is not there counts as deleted. A pattern that matches files passes this test, but
  // unlink takes it as a literal name, so the files it matches stay.
  if (!Exists()) return TRUE;
  return ::unlink(path.c_str()) == 0 ? TRUE : FALSE;
}

BOOL CFileName::Move(const char* newPath) {
  std::string path = OnDisk(*this);
  if (path.empty() || !newPath || !*newPath) return FALSE;
  // The backup must come first, since the rename refuses an occupied destination. It is not undone
  // when the rename then fails.
  if (!MakeNumberedBackup(newPath)) return FALSE;
  if (RenameNoReplace(path, newPath)) return TRUE;
  const int saved = errno;
  ORVERROR_WriteToLOGFile("CFileName::Move: cannot move '%s' to '%s': %s\n", path.c_str(), newPath,
                          std::strerror(saved));
  errno = saved;
  return FALSE;
}

// Read-only clears all three write bits, but its absence sets only the owner's: 0664 becomes 0444
// and then 0644.
BOOL CFileName::SetAttributes(DWORD attributes) {
  if (!Exists()) return FALSE;
  std::string path = OnDisk(*this);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FALSE;
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  else
    mode |= S_IWUSR;
  return ::chmod(path.c_str(), mode) == 0 ? TRUE : FALSE;
}

// Frees the path by renaming what is there, and returns true as well when nothing is there. On
// false the file is still in place and errno holds the reason.
bool MakeNumberedBackup(const char* path) {
  if (!path || !*path) return true;
  CFileName source(path, TRUE);
  std::string from = OnDisk(source);
  if (!Occupied(from)) return true;
  int error = EEXIST;  // every number taken
  for (int n = 0; n < 999; ++n) {
    CFileName candidate(path, TRUE);
    char ext[8];
    std::snprintf(ext, sizeof ext, ".%03d", n);
    // The number replaces the extension, so "FILE.SEP" and "FILE.GRT" share one series, FILE.000
    // onwards.
    candidate.m_strExtension = ext;
    // Taken meanwhile by someone else: the no-replace rename refuses, the next number is tried.
    if (RenameNoReplace(from, candidate.GetFullPath())) return true;
    if (errno != EEXIST) {
      error = errno;
      break;
    }
  }
  ORVERROR_WriteToLOGFile("CFileName: cannot back up '%s': %s\n", from.c_str(),
                          error == EEXIST ? "the backup numbers 000 to 998 are all taken" : std::strerror(error));
  errno = error;
  return false;
}

void SFILERECORD::Clear() {
  wFileID = FILEID_NOT_ASSIGNED;
  szName[0] = '\0';
  szPath[0] = '\0';
}

std::string SFILERECORD::FullPath() const {
  return std::string(szPath, orv::FieldLength(szPath, sizeof szPath)) +
         std::string(szName, orv::FieldLength(szName, sizeof szName));
}

void SFILERECORD::CopyFrom(const SFILERECORD& other) {
  wFileID = other.wFileID;
  orv::CopyText(szName, std::string_view(other.szName, orv::FieldLength(other.szName, sizeof other.szName)));
  orv::CopyText(szPath, std::string_view(other.szPath, orv::FieldLength(other.szPath, sizeof other.szPath)));
}

bool SFILERECORD::SetFromFullPath(const char* fullPath) {
  if (!fullPath) return false;
  std::string_view text(fullPath);
  size_t sep = text.find_last_of("/\\");
  if (sep == std::string_view::npos) return false;
  std::string_view name = text.substr(sep + 1), folder = text.substr(0, sep + 1);
  // Equal length is refused too, because the terminator needs the last byte. Both checks precede
  // the first write, so a refused path leaves the record unchanged.
  if (name.size() >= sizeof szName || folder.size() >= sizeof szPath) return false;
  wFileID = FILEID_NOT_ASSIGNED;
  orv::CopyText(szName, name);
  orv::CopyText(szPath, folder);
  return true;
}
