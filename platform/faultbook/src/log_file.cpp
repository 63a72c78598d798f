#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "faultbook/faultbook.h"
#include "winsys/file_update.h"
#include "winsys/winsys.h"

namespace {
// Past this size the log moves to <log>.1 (replacing the one before) and a new
// one starts, so a long-running machine cannot fill its disk with it.
constexpr long long kLogSizeLimit = 16LL << 20;
// Other programs of the data folder write and move the same log: its size and
// name are looked at again after this many lines or this long, and whenever
// the size counted here would pass the limit.
constexpr int kLinesBetweenChecks = 64;
constexpr auto kTimeBetweenChecks = std::chrono::seconds(1);

std::mutex g_mutex;
FILE* g_file = nullptr;
std::string g_openPath;
long long g_size = 0;  // as last seen, plus what was written since
int g_linesSinceCheck = 0;
std::chrono::steady_clock::time_point g_lastCheck;
std::atomic<bool> g_reported{false};

// Told once per process: the operator must know the log and the settings
// beside it are not kept, but a message per line would stop all work.
void ReportUnwritable(const std::string& path, int error) {
  if (g_reported.exchange(true)) return;
  const std::string text = "The log file '" + path + "' cannot be written (" + winsys::OpenFailureText(error) +
                           "). Check the data folder '" + winsys::DataFolder() +
                           "': log lines, settings and setup values may not be kept.";
  std::fprintf(stderr, "faultbook: %s\n", text.c_str());
  if (faultbook::MessageSink* sink = faultbook::CurrentMessageSink()) {
    faultbook::MessageRequest request{};
    request.kind = faultbook::MessageKind::Warning;
    request.code = 0;
    request.text = text;
    request.buttons = MB_OK;
    request.defaultAnswer = IDOK;
    sink->Show(request);
  }
}

bool SameFile(FILE* file, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(::fileno(file), &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void Close() {
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
  g_openPath.clear();
}

bool CheckDue(size_t bytes) {
  return ++g_linesSinceCheck > kLinesBetweenChecks || g_size + static_cast<long long>(bytes) > kLogSizeLimit ||
         std::chrono::steady_clock::now() - g_lastCheck >= kTimeBetweenChecks;
}

// The open log, ready for `bytes` more; nullptr with errno when it cannot be
// written. Another process may have moved it aside meanwhile: then the new
// one is opened, not the old one grown.
FILE* LogFor(const std::string& path, size_t bytes) {
  if (g_file && g_openPath != path) Close();
  if (g_file && !CheckDue(bytes)) return g_file;
  if (g_file && !SameFile(g_file, path)) Close();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!g_file) {
      // A FIFO put in its place must not hold up every thread that logs.
      const int fd = winsys::OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT);
      if (fd < 0) return nullptr;
      g_file = ::fdopen(fd, "a");
      if (!g_file) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return nullptr;
      }
      g_openPath = path;
    }
    struct stat st {};
    const bool known = ::fstat(::fileno(g_file), &st) == 0;
    g_size = known ? st.st_size : 0;
    g_linesSinceCheck = 0;
    g_lastCheck = std::chrono::steady_clock::now();
    // Once moved aside (or when that failed) the file open now is the one to use.
    if (attempt == 1 || !known || st.st_size == 0 || st.st_size + static_cast<long long>(bytes) <= kLogSizeLimit)
      break;
    Close();
    std::rename(path.c_str(), (path + ".1").c_str());
  }
  return g_file;
}

void Append(const std::string& line) {
  const std::string path = ORVERROR_GetLogFilePath();
  int error = 0;
  {
    std::lock_guard lock(g_mutex);
    errno = 0;
    FILE* file = LogFor(path, line.size());
    if (file && std::fputs(line.c_str(), file) >= 0 && std::fflush(file) == 0) {
      g_size += static_cast<long long>(line.size());
      return;
    }
    error = errno ? errno : EIO;
    if (file) Close();  // a failed stream stays failed; the next line opens it again
  }
  // A log that cannot be written must not stop the machine.
  ReportUnwritable(path, error);
}

std::string Format(const char* format, va_list args) {
  char stackBuffer[1024];
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format ? format : "", copy);
  va_end(copy);
  if (needed < 0) return "(unformattable log text)";
  if (static_cast<size_t>(needed) < sizeof stackBuffer) return std::string(stackBuffer, static_cast<size_t>(needed));
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(needed));
  return text;
}

void WriteLine(int level, const char* format, va_list args) {
  std::string text = Format(format, args);
  if (text.empty() || text.back() != '\n') text += '\n';
  std::string stamp = winsys::LocalTimeText("%Y-%m-%d %H:%M:%S");
  Append(level ? stamp + " [" + std::to_string(level) + "] " + text : stamp + " " + text);
}

void WriteWinsysLine(const char* line) { ORVERROR_WriteToLOGFile("%s", line); }

// What winsys has to report goes into this log from the moment it is loaded.
[[maybe_unused]] const bool g_winsysLogInstalled = (winsys::SetLogWriter(&WriteWinsysLine), true);
}  // namespace

std::string ORVERROR_GetLogFilePath() { return winsys::DataFolder() + "/orv.log"; }

void ORVERROR_WriteToLOGFile(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine(0, format, args);
  va_end(args);
}

void ORVERROR_WriteToLOGFileEx(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine(level, format, args);
  va_end(args);
}

void ORVERROR_EnableWriteToTRView(BOOL /*enable*/) {}

void ORVERROR_CleanUpDLL() {
  std::lock_guard lock(g_mutex);
  Close();
  g_reported = false;
}
