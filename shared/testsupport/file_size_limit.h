#pragma once

// While one lives, no file of the process may grow past a few bytes: a write
// beyond fails with EFBIG. Tests use it to make a save fail, since they run as
// root and permissions stop nothing.

#include <sys/resource.h>

#include <csignal>

namespace orvtest {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes = 4) {
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousSignal_)(int) = nullptr;
};

}  // namespace orvtest
