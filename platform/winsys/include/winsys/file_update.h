#pragma once

// Opening files of outside input without waiting, and changing a file in
// place of another through a copy that replaces it.

#include <string>
#include <vector>

#include "orv/export.h"

namespace winsys {

// open(2) of a regular file only (following links unless O_NOFOLLOW is
// given): a FIFO, device, socket or folder is refused at once (errno ENXIO,
// or EISDIR for a folder) and the open never blocks. A file O_CREAT makes
// gets the mode. The descriptor is close-on-exec and blocking again; -1 with
// errno on failure.
ORV_EXPORT int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0644);

// Why an open failed, in words an operator reads: the refusals of
// OpenRegularFile are named as such.
ORV_EXPORT std::string OpenFailureText(int error);

// Temporary files of the program's own writes are named
// <file>.tmp.<process id>.<end>, the end being a whole-file write's serial
// number or six letters and digits of mkostemp; a crash may leave one.
ORV_EXPORT std::string TemporaryPrefix(const std::string& file);
// The print job's PDF is made under the protocol folder's <kPrintJobStem>.
inline constexpr const char* kPrintJobStem = ".print";
// True for such a name (of any file, or of `file` when given) whose process
// no longer runs.
ORV_EXPORT bool IsLeftTemporary(const std::string& name, const std::string& file = std::string());
// Removes, in the folder, the regular files IsLeftTemporary names (of `file`
// only when given; without one, only those beside the regular file they were
// made for); the number removed, their paths into *removed when given.
// It logs nothing: a save calls it under its own locks.
ORV_EXPORT int RemoveLeftTemporaries(const std::string& folder, const std::string& file = std::string(),
                                     std::vector<std::string>* removed = nullptr);
// The same for the file of a path, in its folder.
ORV_EXPORT int RemoveLeftTemporariesOf(const std::string& path);

// A copy of a file to be changed and then put in its place: made in the
// folder of the file the name finally points to (so a link keeps pointing to
// the changed file), under a fresh temporary name, with the file's mode.
// Commit syncs it and renames it over that file, and removes what earlier
// crashed saves of it left; a copy not committed is removed, whatever failed.
class ORV_EXPORT ReplacementCopy {
 public:
  ReplacementCopy() = default;
  ~ReplacementCopy() { Discard(); }
  ReplacementCopy(const ReplacementCopy&) = delete;
  ReplacementCopy& operator=(const ReplacementCopy&) = delete;

  // False with Error() when the file cannot be resolved, read or copied.
  bool Make(const std::string& path);
  // The copy's name, to open and change.
  const std::string& Path() const { return m_copy; }
  // The file that Commit replaces (links resolved).
  const std::string& Target() const { return m_target; }
  bool Commit();
  void Discard();

  // What failed, naming a full disk as such.
  const std::string& Error() const { return m_error; }
  bool DiskFull() const { return m_diskFull; }

  // Records a failure of the caller's own work on the copy (errno as it is).
  bool Fail(const std::string& what);

 private:
  std::string m_target;
  std::string m_copy;
  std::string m_error;
  bool m_diskFull = false;
};

}  // namespace winsys
