#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "faultbook/faultbook.h"
#include "winsys/winsys.h"

namespace {
std::mutex g_mutex;
FILE* g_file = nullptr;
std::string g_openPath;

void WriteLine(int level, const char* format, va_list args) {
  char stackBuffer[1024];
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format ? format : "", copy);
  va_end(copy);
  std::string text;
  if (needed < 0) {
    text = "(unformattable log text)";
  } else if (static_cast<size_t>(needed) < sizeof stackBuffer) {
    text.assign(stackBuffer, static_cast<size_t>(needed));
  } else {
    text.resize(static_cast<size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(needed));
  }
  if (text.empty() || text.back() != '\n') text += '\n';

  std::string stamp = winsys::LocalTimeText("%Y-%m-%d %H:%M:%S");
  std::string path = ORVERROR_GetLogFilePath();
  std::lock_guard lock(g_mutex);
  if (!g_file || g_openPath != path) {
    if (g_file) std::fclose(g_file);
    g_file = std::fopen(path.c_str(), "a");
    g_openPath = path;
  }
  if (!g_file) return;  // a log that cannot be written must not stop the machine
  if (level)
    std::fprintf(g_file, "%s [%d] %s", stamp.c_str(), level, text.c_str());
  else
    std::fprintf(g_file, "%s %s", stamp.c_str(), text.c_str());
  std::fflush(g_file);
}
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
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
  g_openPath.clear();
}
