#pragma once

// One program per data folder, whoever starts it and whatever its
// environment: exclusive advisory locks, held for the object's life, on
// "cylmain.lock" in the data folder (seen by every computer that shares it)
// and on a file of this machine's lock folder named by the data folder's
// device and inode (seen where the data folder's file cannot be made, such
// as a folder the user cannot write). A start that finds either taken does
// not run. The kernel drops the locks when the process ends, a crash
// included; the machine's file is removed at the end, so none is left by
// the hundred.

#include <string>

#include "orv/export.h"

class ORV_EXPORT CDataFolderLock {
 public:
  enum class State {
    kHeld,    // this program runs on the folder
    kTaken,   // another program holds a lock
    kFailed,  // neither lock could be opened or locked (Error() says why)
  };

  explicit CDataFolderLock(const std::string& folder);
  ~CDataFolderLock();
  CDataFolderLock(const CDataFolderLock&) = delete;
  CDataFolderLock& operator=(const CDataFolderLock&) = delete;

  // /run/lock, or /tmp where the machine has none: one place for every user
  // and session of this machine.
  static std::string MachineLockFolder();

  State GetState() const { return m_State; }
  // The lock file in the data folder and the machine's.
  const std::string& Path() const { return m_Folder.path; }
  const std::string& MachinePath() const { return m_Machine.path; }
  // Why a lock could not be taken: both when the state is kFailed, the one
  // that failed when the other holds.
  const std::string& Error() const { return m_Error; }

 private:
  struct Lock {
    std::string path;
    int fd = -1;
    State state = State::kFailed;
    std::string error;
  };
  static void Take(Lock& lock);
  void Release();

  Lock m_Folder;
  Lock m_Machine;
  State m_State = State::kFailed;
  std::string m_Error;
};
