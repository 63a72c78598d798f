#include "winsys/file_update.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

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

int OpenRegularFile(const std::string& path, int flags, unsigned mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(mode));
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

std::string OpenFailureText(int error) {
  if (error == ENXIO) return "it is no regular file (a FIFO, device or socket)";
  if (error == EISDIR) return "it is a folder";
  if (error == ELOOP) return "it is a link, or a chain of links too long";
  return std::strerror(error);
}

std::string TemporaryPrefix(const std::string& file) { return file + ".tmp." + std::to_string(::getpid()) + "."; }

bool IsLeftTemporary(const std::string& name, const std::string& file) {
  size_t mark = file.size();
  if (file.empty()) {
    mark = name.rfind(".tmp.");
    if (mark == std::string::npos || mark == 0) return false;
  } else if (name.size() <= mark || name.compare(0, mark, file) != 0) {
    return false;
  }
  if (name.compare(mark, 5, ".tmp.") != 0) return false;
  size_t at = mark + 5;
  const size_t digits = at;
  long long pid = 0;
  while (at < name.size() && at - digits < 10 && std::isdigit(static_cast<unsigned char>(name[at])))
    pid = pid * 10 + (name[at++] - '0');
  if (at == digits || at + 1 >= name.size() || name[at] != '.') return false;
  for (++at; at < name.size(); ++at)
    if (!std::isalnum(static_cast<unsigned char>(name[at]))) return false;
  // A save still going on in a process that runs, this one too, keeps its file.
  return pid <= 0 || pid > INT_MAX || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

int RemoveLeftTemporaries(const std::string& folder, const std::string& file, std::vector<std::string>* removedNames) {
  const int saved = errno;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  int removed = 0;
  while (dir) {
    const dirent* entry = ::readdir(dir.get());
    if (!entry) break;
    const std::string name = entry->d_name;
    if (!IsLeftTemporary(name, file)) continue;
    struct stat st {};
    // Only a file: never a folder, nor what a link points to.
    if (::fstatat(::dirfd(dir.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(::dirfd(dir.get()), name.c_str(), 0) != 0) continue;
    ++removed;
    if (removedNames) removedNames->push_back(folder + "/" + name);
  }
  errno = saved;
  return removed;
}

int RemoveLeftTemporariesOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? RemoveLeftTemporaries(".", path)
                                    : RemoveLeftTemporaries(path.substr(0, slash), path.substr(slash + 1));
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
  std::string name = TemporaryPrefix(m_target) + "XXXXXX";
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
  RemoveLeftTemporariesOf(m_target);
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
