/*
 * Sends each log line to the installed writer or, while none is set, to stderr, ending it with a
 * newline if needed.
 */
#include <atomic>
#include <cstdio>

#include "winsys/winsys.h"

namespace winsys {
namespace {
std::atomic<LogWriter> g_writer{nullptr};
}  // namespace

void SetLogWriter(LogWriter writer) { g_writer = writer; }

void WriteLogLine(const std::string& line) {
  if (LogWriter writer = g_writer.load()) {
    writer(line.c_str());
    return;
  }
  std::fputs(line.c_str(), stderr);
  if (line.empty() || line.back() != '\n') std::fputc('\n', stderr);
}
}  // namespace winsys
