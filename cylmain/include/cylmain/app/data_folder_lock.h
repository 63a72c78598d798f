#pragma once

// One program per data folder: an exclusive advisory lock, held for the
// object's life, on a file in the runtime folder named by the data folder's
// device and inode. Nothing is written into the data folder itself, so a
// read-only folder, or anything there under the lock's name, refuses a second
// program all the same. The kernel drops the lock when the process ends, a
// crash included, so no stale lock is ever left.

#include <string>

#include "orv/export.h"

class ORV_EXPORT CDataFolderLock {
 public:
  enum class State {
    kHeld,    // this program runs on the folder
    kTaken,   // another program holds the lock
    kFailed,  // the lock file could not be opened or locked (Error() says why)
  };

  explicit CDataFolderLock(const std::string& folder);
  ~CDataFolderLock();
  CDataFolderLock(const CDataFolderLock&) = delete;
  CDataFolderLock& operator=(const CDataFolderLock&) = delete;

  // $XDG_RUNTIME_DIR, else /run/user/<uid>, else /tmp.
  static std::string RuntimeFolder();

  State GetState() const { return m_State; }
  const std::string& Path() const { return m_Path; }
  const std::string& Error() const { return m_Error; }

 private:
  int m_Fd = -1;
  State m_State = State::kFailed;
  std::string m_Path;
  std::string m_Error;
};
