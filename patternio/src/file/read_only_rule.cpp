/*
 * Judges a file in up to three steps, where the first sign of read-only decides: no write bit for
 * anyone, a refused read-write open, then the folder.
 */
#include "file/read_only_rule.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "orv/filename.h"
#include "winaid/winaid.h"

bool IsReadOnlyByRule(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  // Only a regular file is probed: an open of anything else may block or act.
  if (S_ISREG(st.st_mode)) {
    int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      // Other errors, such as too many open descriptors, say nothing about the file, so the folder
      // decides.
      if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY) return true;
    } else {
      ::close(fd);
    }
  }
  CFileName fileName(name.c_str(), TRUE);
  const std::string folder = fileName.GetDirectory();
  // A bare name has no folder part and stands for the current folder.
  return HELPER_IsPathReadOnly(folder.empty() ? "." : folder.c_str()) != 0;
}
