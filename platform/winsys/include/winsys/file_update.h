#pragma once

// Opening files of outside input without waiting, and changing a file in
// place of another through a copy that replaces it.

#include <string>

#include "orv/export.h"

namespace winsys {

// open(2) of a regular file only (following links): a FIFO, device, socket or
// folder is refused at once (errno ENXIO, or EISDIR for a folder) and the
// open never blocks. The descriptor is close-on-exec and blocking again; -1
// with errno on failure.
ORV_EXPORT int OpenRegularFile(const std::string& path, int flags);

// A copy of a file to be changed and then put in its place: made in the
// folder of the file the name finally points to (so a link keeps pointing to
// the changed file), under a fresh name that no other file has, with the
// file's mode. Commit syncs it and renames it over that file; a copy not
// committed is removed, whatever failed.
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
