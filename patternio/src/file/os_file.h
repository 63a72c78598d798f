#pragma once

// The file under every pattern file object: a POSIX descriptor with the
// open/read/write/seek/close operations the file classes build on. Opening
// reports failure by its result; the other operations throw CFileException.

#include <cstdint>
#include <string>

#include "orv/export.h"
#include "orv/wintypes.h"

class ORV_EXPORT CFileException {
 public:
  enum Cause { none, generic, fileNotFound, accessDenied, sharingViolation, diskFull, endOfFile, badSeek, tooLarge,
              notRegular };  // a folder, FIFO, device or socket
  CFileException(int cause, int osError) : m_cause(cause), m_lOsError(osError) {}
  static int CauseFromErrno(int error);
  int m_cause;
  int m_lOsError;
};

class ORV_EXPORT CFile {
 public:
  // Open flags (combine one mode with modeCreate / modeNoTruncate).
  static constexpr UINT modeRead = 0x0000;
  static constexpr UINT modeWrite = 0x0001;
  static constexpr UINT modeReadWrite = 0x0002;
  static constexpr UINT modeCreate = 0x1000;
  static constexpr UINT modeNoTruncate = 0x2000;
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile() = default;
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // The name is used as given; only a regular file opens, and the open never
  // blocks. FALSE on failure (error receives the cause).
  BOOL Open(const char* name, UINT flags, CFileException* error = nullptr);
  void Close();
  // Closes without reporting errors.
  void Abort();
  bool IsOpen() const { return m_hFile >= 0; }

  // Reads up to count bytes (fewer only at the end of the file).
  UINT Read(void* buffer, UINT count);
  // The same at position, in one call, leaving the file position where it was.
  UINT ReadAt(uint64_t position, void* buffer, UINT count);
  // Writes all count bytes or throws.
  void Write(const void* buffer, UINT count);
  uint64_t Seek(int64_t offset, UINT from);
  uint64_t GetPosition() const;
  uint64_t GetLength() const;
  void SetLength(uint64_t length);
  void Flush();

  virtual void SetFilePath(const char* path) { m_strFileName = path ? path : ""; }
  const std::string& GetFilePath() const { return m_strFileName; }

 protected:
  int m_hFile = -1;
  std::string m_strFileName;
};

// Cuts a file back to the length it had when the guard was made, unless the
// writes it guards were kept: an append that fails leaves no part of itself.
class ORV_EXPORT CFileLengthGuard {
 public:
  // Throws as GetLength does.
  explicit CFileLengthGuard(CFile& file) : m_file(file), m_length(file.GetLength()) {}
  ~CFileLengthGuard();
  CFileLengthGuard(const CFileLengthGuard&) = delete;
  CFileLengthGuard& operator=(const CFileLengthGuard&) = delete;
  void Keep() { m_bKeep = true; }

 private:
  CFile& m_file;
  uint64_t m_length;
  bool m_bKeep = false;
};
