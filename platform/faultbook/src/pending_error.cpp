/*
 * Keeps the latest recorded error for the whole process behind one mutex, so threads can record
 * and read it together. Recording replaces the earlier error; showing it can mark it as shown but
 * leaves it pending until it is cleared.
 */
#include <mutex>
#include <string>

#include "faultbook/faultbook.h"
#include "pending_error.h"

namespace {
struct PendingError {
  DWORD code = 0;
  std::string file;
  int line = 0;
  bool pending = false;
  bool shown = false;  // by the library that recorded it
};
std::mutex g_mutex;
PendingError g_error;
}  // namespace

void ORVERROR_SetLastDebugError(DWORD code, DWORD /*reserved*/, const char* sourceFile, int line) {
  {
    // The lock ends with this block, before the log write, so logging neither holds up readers nor
    // deadlocks if it comes back here.
    std::lock_guard lock(g_mutex);
    g_error.code = code;
    g_error.file = sourceFile ? sourceFile : "";
    g_error.line = line;
    g_error.pending = true;
    g_error.shown = false;
  }
  ORVERROR_WriteToLOGFile("Error %u recorded in %s line %d\n", code, sourceFile ? sourceFile : "?", line);
}

BOOL ORVERROR_IsError() {
  std::lock_guard lock(g_mutex);
  return g_error.pending ? TRUE : FALSE;
}

void ORVERROR_ClearError() {
  std::lock_guard lock(g_mutex);
  g_error = PendingError{};
}

namespace faultbook {
bool PendingErrorToShow(DWORD* code, bool markShown) {
  std::lock_guard lock(g_mutex);
  if (!g_error.pending || g_error.shown) return false;
  // Test and mark share one lock, so two threads asking with markShown cannot both get the same
  // record.
  g_error.shown = markShown;
  *code = g_error.code;
  return true;
}
}  // namespace faultbook

DWORD ORVERROR_GetLastError() {
  std::lock_guard lock(g_mutex);
  return g_error.pending ? g_error.code : 0;
}

std::string ORVERROR_GetLastErrorSource() {
  std::lock_guard lock(g_mutex);
  return g_error.pending ? g_error.file : std::string();
}

int ORVERROR_GetLastErrorLine() {
  std::lock_guard lock(g_mutex);
  return g_error.pending ? g_error.line : 0;
}
