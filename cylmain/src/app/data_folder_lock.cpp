#include "cylmain/app/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

CDataFolderLock::CDataFolderLock(const std::string& folder) : m_Path(folder + "/" + kFileName) {
  m_Fd = ::open(m_Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (m_Fd < 0) {
    m_Error = "cannot open the lock file '" + m_Path + "': " + std::strerror(errno);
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
