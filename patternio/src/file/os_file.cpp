/*
 * Keeps one descriptor in m_hFile, where -1 means closed, and runs the system calls on it. Read,
 * Write and Seek share the position the system keeps for that descriptor, while ReadAt carries its
 * own. Short and interrupted transfers are repeated until the count is met, and errors become a
 * CFileException that holds both a coarse cause and the errno. CFileLengthGuard sits on top and
 * takes back an append that was not finished.
 */
#include "file/os_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Several errno values share one cause, so callers that need the exact reason read m_lOsError.
// EINVAL counts as a bad seek because a negative offset gives it.
int CFileException::CauseFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return accessDenied;
    case ETXTBSY:
    case EBUSY:
      return sharingViolation;
    case ENOSPC:
    case EDQUOT:
      return diskFull;
    case EINVAL:
    case ESPIPE:
      return badSeek;
    default:
      return generic;
  }
}

namespace {
CFileException NotRegular(const struct stat& st) {
  return CFileException(CFileException::notRegular, S_ISDIR(st.st_mode) ? EISDIR : ENXIO);
}
}  // namespace

// Abort rather than Close, since Close can throw and a destructor must not.
CFile::~CFile() { Abort(); }

BOOL CFile::Open(const char* name, UINT flags, CFileException* error) {
  // The old descriptor is given up first, so a failed open leaves the object closed, not on its
  // former file.
  if (IsOpen()) Abort();
  int oflags = O_CLOEXEC;
  switch (flags & 0x3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
  }
  // modeCreate alone empties an existing file; modeNoTruncate matters only together with it.
  if (flags & modeCreate) {
    oflags |= O_CREAT;
    if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
  }
  if (!name || !*name) {
    if (error) *error = CFileException(CFileException::fileNotFound, ENOENT);
    return FALSE;
  }
  // Only regular files: opening a FIFO waits for a writer and a device may
  // act on the open, so both are refused before and (for a name swapped in
  // between) right after an open that cannot block.
  struct stat st {};
  // A failing stat is passed over: with modeCreate the file may still have to be made, otherwise
  // the open below reports the error.
  if (::stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
    if (error) *error = NotRegular(st);
    return FALSE;
  }
  int fd;
  do {
    fd = ::open(name, oflags | O_NONBLOCK | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (error) *error = CFileException(CFileException::CauseFromErrno(errno), errno);
    return FALSE;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = NotRegular(st);
    return FALSE;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Set only after the descriptor has passed the checks, so IsOpen stays false on each failure
  // path.
  m_hFile = fd;
  SetFilePath(name);
  return TRUE;
}

void CFile::Close() {
  if (!IsOpen()) return;
  int fd = m_hFile;
  // Cleared before the close, so that the object counts as closed even when this throws and the
  // same number is not closed twice. EINTR is no error here: Linux has released the descriptor by
  // then, and a repeat could hit one opened since.
  m_hFile = -1;
  if (::close(fd) != 0 && errno != EINTR) throw CFileException(CFileException::generic, errno);
}

void CFile::Abort() {
  if (!IsOpen()) return;
  ::close(m_hFile);
  m_hFile = -1;
}

namespace {
// Repeats a read until count bytes came or the file ended; read(done) reads
// the bytes from done on.
template <typename ReadCall>
UINT ReadUntilDone(UINT count, ReadCall read) {
  UINT done = 0;
  // With count 10 and a first read of 6 bytes, the next round asks for 4 from offset 6.
  while (done < count) {
    ssize_t n = read(done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CFileException(CFileException::CauseFromErrno(errno), errno);
    }
    // Zero bytes mean the end of the file: the caller gets the smaller count and must compare it,
    // as nothing is thrown.
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}
}  // namespace

UINT CFile::Read(void* buffer, UINT count) {
  if (!IsOpen()) throw CFileException(CFileException::generic, EBADF);
  auto* p = static_cast<uint8_t*>(buffer);
  return ReadUntilDone(count, [&](UINT done) { return ::read(m_hFile, p + done, count - done); });
}

// pread does not advance anything, so each round adds done to the position: 300 bytes read at 1000
// continue at 1300.
UINT CFile::ReadAt(uint64_t position, void* buffer, UINT count) {
  if (!IsOpen()) throw CFileException(CFileException::generic, EBADF);
  auto* p = static_cast<uint8_t*>(buffer);
  return ReadUntilDone(count, [&](UINT done) {
    return ::pread(m_hFile, p + done, count - done, static_cast<off_t>(position + done));
  });
}

// A throw may leave the first part of the data in the file; an append that must not do so needs a
// CFileLengthGuard around it.
void CFile::Write(const void* buffer, UINT count) {
  if (!IsOpen()) throw CFileException(CFileException::generic, EBADF);
  const auto* p = static_cast<const uint8_t*>(buffer);
  UINT done = 0;
  while (done < count) {
    ssize_t n = ::write(m_hFile, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CFileException(CFileException::CauseFromErrno(errno), errno);
    }
    // Without this a write that takes nothing would loop forever.
    if (n == 0) throw CFileException(CFileException::diskFull, ENOSPC);
    done += static_cast<UINT>(n);
  }
}

uint64_t CFile::Seek(int64_t offset, UINT from) {
  if (!IsOpen()) throw CFileException(CFileException::generic, EBADF);
  // Any value other than current and end counts from the beginning.
  int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
  off_t pos = ::lseek(m_hFile, static_cast<off_t>(offset), whence);
  if (pos < 0) throw CFileException(CFileException::badSeek, errno);
  return static_cast<uint64_t>(pos);
}

uint64_t CFile::GetPosition() const {
  if (!IsOpen()) throw CFileException(CFileException::generic, EBADF);
  off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
  if (pos < 0) throw CFileException(CFileException::badSeek, errno);
  return static_cast<uint64_t>(pos);
}

// Asks the descriptor instead of seeking to the end, so the file position stays.
uint64_t CFile::GetLength() const {
  if (!IsOpen()) throw CFileException(CFileException::generic, EBADF);
  struct stat st {};
  if (::fstat(m_hFile, &st) != 0) throw CFileException(CFileException::generic, errno);
  return static_cast<uint64_t>(st.st_size);
}

// Cuts the file or extends it with zeros; the file position does not move with it.
void CFile::SetLength(uint64_t length) {
  if (!IsOpen()) throw CFileException(CFileException::generic, EBADF);
  if (::ftruncate(m_hFile, static_cast<off_t>(length)) != 0)
    throw CFileException(CFileException::CauseFromErrno(errno), errno);
}

void CFile::Flush() {
  if (!IsOpen()) return;
  // EINVAL means that the file does not support syncing, which is accepted.
  if (::fsync(m_hFile) != 0 && errno != EINVAL) throw CFileException(CFileException::generic, errno);
}

CFileLengthGuard::~CFileLengthGuard() {
  if (m_bKeep || !m_file.IsOpen()) return;
  try {
    // Only a longer file is touched, as SetLength would fill a shorter one with zeros. A file of
    // 500 bytes that a failed append left at 620 goes back to 500.
    if (m_file.GetLength() > m_length) m_file.SetLength(m_length);
  } catch (const CFileException&) {
    // The failed write is reported by its caller; nothing more can be done here.
  }
}
