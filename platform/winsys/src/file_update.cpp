#include "winsys/file_update.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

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

// The largest process id the kernel hands out (PID_MAX_LIMIT).
constexpr long long kLargestProcessId = 4194304;

// The digits of a process id as std::to_string writes them: no sign, no
// leading zero, within the kernel's range.
bool IsProcessId(std::string_view digits) {
  if (digits.empty() || digits.size() > 7 || digits[0] == '0') return false;
  long long pid = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    pid = pid * 10 + (c - '0');
  }
  return pid <= kLargestProcessId;
}

// What follows the process id: the serial number of a whole-file write, or
// the six letters and digits mkostemp puts in place of XXXXXX.
bool IsTemporaryEnd(std::string_view end) {
  const bool digits = !end.empty() && end.size() <= 10 &&
                      std::all_of(end.begin(), end.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  const bool letters = end.size() == 6 &&
                       std::all_of(end.begin(), end.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
  return digits || letters;
}

// The file a temporary name of the program's own writes was made for:
// <file>.tmp.<process id>.<end>; nullopt for any other name.
std::optional<std::string> TemporaryStem(const std::string& name) {
  const size_t mark = name.rfind(".tmp.");
  if (mark == std::string::npos || mark == 0) return std::nullopt;
  const size_t dot = name.find('.', mark + 5);
  if (dot == std::string::npos) return std::nullopt;
  const std::string_view all(name);
  if (!IsProcessId(all.substr(mark + 5, dot - mark - 5)) || !IsTemporaryEnd(all.substr(dot + 1))) return std::nullopt;
  return name.substr(0, mark);
}

bool IsOwnWriteBeside(int folder, const std::string& stem) {
  struct stat st {};
  return stem == kPrintJobStem || (::fstatat(folder, stem.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode));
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
  const std::optional<std::string> stem = TemporaryStem(name);
  if (!stem || (!file.empty() && *stem != file)) return false;
  const size_t at = stem->size() + 5;
  const long long pid = std::atoll(name.c_str() + at);
  // A save still going on in a process that runs, this one too, keeps its file.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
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
    // A sweep of the whole folder takes only what stands beside the file it
    // was made for: a user's name of the same form has no such file.
    if (file.empty() && !IsOwnWriteBeside(::dirfd(dir.get()), *TemporaryStem(name))) continue;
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
