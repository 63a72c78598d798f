#include "cylmain/app/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "winsys/file_update.h"

namespace {

// A holder that ends removes its file; an open that came between it and
// the removal locks a file nobody else finds, and tries again.
constexpr int kAttempts = 10;

bool IsFolder(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int OpenLockFile(const std::string& path) {
  int fd = winsys::OpenRegularFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
  // Another user's file, or a folder this user cannot write: a lock needs no write.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    fd = winsys::OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
  // Readable by every user, whatever the umask: their starts lock it too.
  if (fd >= 0) ::fchmod(fd, 0644);
  return fd;
}

bool SameFile(int fd, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

std::string CDataFolderLock::MachineLockFolder() { return IsFolder("/run/lock") ? "/run/lock" : "/tmp"; }

void CDataFolderLock::Take(Lock& lock) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    lock.fd = OpenLockFile(lock.path);
    if (lock.fd < 0) {
      lock.error = "cannot open the lock file '" + lock.path + "': " + winsys::OpenFailureText(errno);
      return;
    }
    int result = 0;
    while ((result = ::flock(lock.fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    const int error = errno;
    if (result == 0 && SameFile(lock.fd, lock.path)) {
      lock.state = State::kHeld;
      return;
    }
    ::close(lock.fd);
    lock.fd = -1;
    if (result != 0) {
      lock.state = error == EWOULDBLOCK ? State::kTaken : State::kFailed;
      if (lock.state == State::kFailed) lock.error = "cannot lock '" + lock.path + "': " + std::strerror(error);
      return;
    }
  }
  lock.error = "the lock file '" + lock.path + "' was replaced at every one of " + std::to_string(kAttempts) + " tries";
}

CDataFolderLock::CDataFolderLock(const std::string& folder) {
  // The same folder under another name (a link, a second mount path) is
  // the same device and inode.
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    m_Error = "cannot find the data folder '" + folder + "': " + std::strerror(errno);
    return;
  }
  m_Folder.path = folder + "/cylmain.lock";
  m_Machine.path = MachineLockFolder() + "/cylmain-" + std::to_string(static_cast<unsigned long long>(st.st_dev)) +
                   "-" + std::to_string(static_cast<unsigned long long>(st.st_ino)) + ".lock";
  Take(m_Folder);
  Take(m_Machine);
  if (m_Folder.state == State::kTaken || m_Machine.state == State::kTaken) {
    m_State = State::kTaken;
  } else if (m_Folder.state == State::kHeld || m_Machine.state == State::kHeld) {
    m_State = State::kHeld;
  } else {
    m_State = State::kFailed;
  }
  for (const Lock* lock : {&m_Folder, &m_Machine})
    if (lock->state == State::kFailed) m_Error += (m_Error.empty() ? "" : "; ") + lock->error;
  if (m_State == State::kTaken) m_Error.clear();
  if (m_State != State::kHeld) Release();
}

CDataFolderLock::~CDataFolderLock() { Release(); }

void CDataFolderLock::Release() {
  // Removed while held, so no other start can hold it meanwhile; closing
  // releases the lock.
  if (m_Machine.fd >= 0) {
    ::unlink(m_Machine.path.c_str());
    ::close(m_Machine.fd);
    m_Machine.fd = -1;
  }
  if (m_Folder.fd >= 0) {
    ::close(m_Folder.fd);
    m_Folder.fd = -1;
  }
}
