#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cerrno>
#include <cstring>

#include "winsys/file_update.h"
#include "winsys/winsys.h"

namespace winsys {
namespace {
bool Fail(std::string* error, const std::string& what, const std::string& path) {
  if (error) *error = what + " '" + path + "': " + OpenFailureText(errno);
  return false;
}

// The file a write replaces: the one a link finally points to (existing or
// not), so that the link stays a link.
std::string ReplacedFile(const std::string& path) {
  std::string current = path;
  // The kernel's own bound on a chain of links.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
    if (length <= 0) return current;
    std::string next(target, static_cast<size_t>(length));
    if (next[0] != '/') {
      const size_t slash = current.rfind('/');
      next = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + next;
    }
    current = next;
  }
  return current;
}

}  // namespace

bool WriteFileAtomic(const std::string& name, std::string_view content, std::string* error) {
  const std::string path = ReplacedFile(name);
  // A FIFO or folder under the name is not a file to replace.
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    errno = S_ISDIR(old.st_mode) ? EISDIR : ENXIO;
    return Fail(error, "cannot replace", path);
  }
  // One temporary name per call: two writers of the same file must not
  // truncate or rename each other's half-written copy.
  static std::atomic<unsigned> serial{0};
  std::string temp = TemporaryPrefix(path) + std::to_string(serial++);
  int fd = OpenRegularFile(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd < 0) return Fail(error, "cannot create", temp);
  // The new file stands in for the old one: its mode too.
  if (exists) ::fchmod(fd, old.st_mode & 07777);
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      errno = saved;
      return Fail(error, "cannot write", temp);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  int saved = errno;
  const bool closed = ::close(fd) == 0;  // closed even when the sync failed
  if (!synced || !closed) {
    if (synced) saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return Fail(error, "cannot flush", temp);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return Fail(error, "cannot replace", path);
  }
  RemoveLeftTemporariesOf(path);
  return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Only a regular file: a folder would read as empty and a FIFO would block.
  int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) == 0) text.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace winsys
