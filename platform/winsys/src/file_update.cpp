#include "winsys/file_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace winsys {

namespace {

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// Closes the descriptor and keeps errno of what failed before.
void CloseKeepingErrno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

bool CopyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    ssize_t done = 0;
    while (done < got) {
      const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        if (put == 0) errno = ENOSPC;
        return false;
      }
      done += put;
    }
  }
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    ::close(fd);
    errno = error;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool ReplacementCopy::Fail(const std::string& what) {
  m_diskFull = IsDiskFull(errno);
  m_error = m_diskFull ? "the disk is full: " + what : what + ": " + std::strerror(errno);
  Discard();
  return false;
}

bool ReplacementCopy::Make(const std::string& path) {
  Discard();
  m_error.clear();
  m_diskFull = false;
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return Fail("cannot find " + path);
  m_target = resolved;
  const int from = OpenRegularFile(m_target, O_RDONLY);
  if (from < 0) return Fail("cannot open " + m_target);
  struct stat st {};
  if (::fstat(from, &st) != 0) {
    CloseKeepingErrno(from);
    return Fail("cannot read the mode of " + m_target);
  }
  std::string name = m_target + ".XXXXXX";
  const int to = ::mkostemp(name.data(), O_CLOEXEC);
  if (to < 0) {
    CloseKeepingErrno(from);
    return Fail("cannot make a copy beside " + m_target);
  }
  m_copy = name;
  // The copy stands in for the file: its mode and, where allowed, its owner.
  const bool copied = ::fchmod(to, st.st_mode & 07777) == 0 && CopyBytes(from, to);
  // Only a privileged writer can give a file away; otherwise the copy is its.
  [[maybe_unused]] const int owned = copied ? ::fchown(to, st.st_uid, st.st_gid) : 0;
  CloseKeepingErrno(from);
  if (!copied) {
    CloseKeepingErrno(to);
    return Fail("cannot copy " + m_target + " to " + m_copy);
  }
  if (::close(to) != 0) return Fail("cannot copy " + m_target + " to " + m_copy);
  return true;
}

bool ReplacementCopy::Commit() {
  if (m_copy.empty()) return false;
  const int fd = ::open(m_copy.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("cannot open the copy " + m_copy);
  if (::fsync(fd) != 0) {
    CloseKeepingErrno(fd);
    return Fail("cannot sync the copy " + m_copy);
  }
  ::close(fd);
  if (::rename(m_copy.c_str(), m_target.c_str()) != 0) return Fail("cannot put the copy in place of " + m_target);
  m_copy.clear();
  return true;
}

void ReplacementCopy::Discard() {
  if (m_copy.empty()) return;
  const int saved = errno;
  ::unlink(m_copy.c_str());
  errno = saved;
  m_copy.clear();
}

}  // namespace winsys
