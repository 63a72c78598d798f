/*
 * Owns the descriptor of one regular file from opening until destruction, or until a library or
 * stream takes it over.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "codecs.h"
#include "winsys/file_update.h"

namespace imaging {

ImageFile::~ImageFile() {
  if (m_fd >= 0) ::close(m_fd);
}

int ImageFile::Open(const std::string& path, int flags) {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = winsys::OpenRegularFile(path, flags);
  if (m_fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return kErrNotFound;
    if (errno == ENXIO || errno == EISDIR) return kErrNotRegular;
    return Damaged(std::string("cannot be opened: ") + std::strerror(errno));
  }
  struct stat st {};
  m_size = ::fstat(m_fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return kSuccess;
}

int ImageFile::Release() {
  const int fd = m_fd;
  // Keeps the destructor from closing what the caller now owns.
  m_fd = -1;
  return fd;
}

FILE* ImageFile::ReleaseAsStream() {
  if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) return nullptr;
  FILE* stream = ::fdopen(m_fd, "rb");
  // Given up only once the stream exists; after a failed fdopen the destructor still closes it.
  if (stream) m_fd = -1;
  return stream;
}

}  // namespace imaging
