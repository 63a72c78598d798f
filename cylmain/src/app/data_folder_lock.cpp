#include "cylmain/app/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "winsys/file_update.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string CDataFolderLock::RuntimeFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsFolder(runtime)) return runtime;
  const std::string user = "/run/user/" + std::to_string(::getuid());
  return IsFolder(user) ? user : "/tmp";
}

CDataFolderLock::CDataFolderLock(const std::string& folder) {
  // The same folder under another name (a link, a second mount path) is
  // the same device and inode.
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    m_Error = "cannot find the data folder '" + folder + "': " + std::strerror(errno);
    return;
  }
  m_Path = RuntimeFolder() + "/cylmain-" + std::to_string(static_cast<unsigned long long>(st.st_dev)) + "-" +
           std::to_string(static_cast<unsigned long long>(st.st_ino)) + ".lock";
  // Readable by all: another user's start on a shared folder locks it too.
  m_Fd = winsys::OpenRegularFile(m_Path, O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
  if (m_Fd < 0 && errno == EACCES) m_Fd = winsys::OpenRegularFile(m_Path, O_RDONLY | O_NOFOLLOW);
  if (m_Fd < 0) {
    m_Error = "cannot open the lock file '" + m_Path + "': " + winsys::OpenFailureText(errno);
    return;
  }
  int result = 0;
  while ((result = ::flock(m_Fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result == 0) {
    m_State = State::kHeld;
    return;
  }
  const int error = errno;
  m_State = error == EWOULDBLOCK ? State::kTaken : State::kFailed;
  if (m_State == State::kFailed) m_Error = "cannot lock '" + m_Path + "': " + std::strerror(error);
  ::close(m_Fd);
  m_Fd = -1;
}

CDataFolderLock::~CDataFolderLock() {
  // Closing releases the lock.
  if (m_Fd >= 0) ::close(m_Fd);
}
