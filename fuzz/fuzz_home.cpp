/*
 * Gives the harnesses a throwaway data folder and drives the pattern file API over whatever bytes
 * they put there. WriteInput goes through Home, so the first input written also sets up the
 * folder, clock and setup. ReadPatternFile and WritePatternFile then work on such a path through a
 * handle. They share the library's last-error state, which Step checks and clears around the calls
 * it wraps, so a failure that leaves no error becomes a trap.
 */
#include "fuzz_home.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "faultbook/faultbook.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

namespace orvfuzz {

namespace {

// Enough rows and bytes to pass every path of a small file; a file declaring
// more is still opened and its tables read by the library, only the harness
// reads no further.
constexpr DWORD kRowsRead = 48;
constexpr DWORD kBufferCap = 1u << 20;
constexpr DWORD kCacheBytes = 64u << 10;

// The first memory-backed folder that takes files, else the usual one.
std::filesystem::path TemporaryRoot() {
  const char* const candidates[] = {std::getenv("XDG_RUNTIME_DIR"), "/dev/shm", "/run/shm"};
  for (const char* candidate : candidates) {
    struct statfs fs {};
    // getenv gives null for an unset variable, so that test has to come before the path is used.
    if (candidate && *candidate && ::statfs(candidate, &fs) == 0 && fs.f_type == TMPFS_MAGIC &&
        ::access(candidate, W_OK) == 0)
      return candidate;
  }
  return std::filesystem::temp_directory_path();
}

// An unreadable file gives the same empty string as an empty one.
std::string ReadAll(const std::string& path) {
  auto text = winsys::ReadWholeFile(path);
  return text ? *text : std::string();
}

DWORD Rows(HORV h) {
  DWORD rows = 0;
  ORVFILE_GetParameter(h, KGV_PIXEL_X, rows);
  return rows;
}

// A step that fails must say why.
bool Step(int result) {
  // Relies on a clear error state before the wrapped call: a leftover error would make a silent
  // failure look explained. Clearing afterwards readies the state for the next step.
  if (!result && !ORVERROR_IsError()) __builtin_trap();
  ORVERROR_ClearError();
  return result != 0;
}

DWORD LongestRow(HORV h, DWORD rows) {
  DWORD longest = 0;
  // A longer row after the first 48 is not counted, so the last row of a big file can meet a
  // buffer too small for it.
  for (DWORD r = 0; r < std::min(rows, kRowsRead); ++r) longest = std::max(longest, ORVFILE_GetRowlen(h, r));
  return longest;
}

// The first rows, the last one, and the rows just past the end.
void ReadRows(HORV h, DWORD rows, ROWTYPE type) {
  ORVERROR_ClearError();
  CBuffer buffer(std::min(std::max<DWORD>(LongestRow(h, rows), 1), kBufferCap));
  if (!buffer.IsValid()) return;
  DWORD length = 0;
  for (DWORD r = 0; r < std::min(rows, kRowsRead); ++r) Step(ORVFILE_ReadRowEx(h, r, buffer, length, type));
  // With 5 rows this asks for 4, 5, 6 and the largest DWORD; with none, rows - 1 wraps round to
  // that largest value as well.
  for (DWORD r : {rows - 1, rows, rows + 1, DWORD{0xFFFFFFFF}}) Step(ORVFILE_ReadRowEx(h, r, buffer, length, type));
  CBuffer small(1);
  Step(ORVFILE_ReadRowEx(h, 0, small, length, type));
}

// Through a cache of a few rows: forward twice round (the window refills and
// wraps from the last row to row 0), then backwards, which refills from each row.
void ReadRowsThroughSmallCache(HORV h, DWORD rows, DWORD longest) {
  const DWORD readable = std::min(rows, kRowsRead);
  if (!ORVFILE_EnableReadCache(h, std::max<DWORD>(1, 3 * longest), 0)) return;
  CBuffer buffer(std::min(std::max<DWORD>(longest, 1), kBufferCap));
  if (buffer.IsValid()) {
    DWORD length = 0;
    // With 5 rows i runs to 9 and reads 0 to 4 twice; with 60 it runs to 95 and wraps once, at 60.
    // An empty file makes readable 0, so the modulo by zero is not reached.
    for (DWORD i = 0; i < 2 * readable; ++i) Step(ORVFILE_ReadRowEx(h, i % rows, buffer, length, ROW_RAW));
    for (DWORD r = readable; r-- > 0;) Step(ORVFILE_ReadRowEx(h, r, buffer, length, ROW_TRANSLATED));
    ORVFILE_RefreshCache(h, readable / 2);
    ORVFILE_RefreshCache(h);
    Step(ORVFILE_ReadRowEx(h, readable / 2, buffer, length, ROW_RAW));
  }
  ORVFILE_EnableReadCache(h, 0, 0);
}

}  // namespace

const std::string& Home() {
  static const std::string home = [] {
    std::string pattern = (TemporaryRoot() / "orv-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here on pattern holds the real folder name.
    if (!::mkdtemp(pattern.data())) std::abort();
    ::setenv("ORV_HOME", pattern.c_str(), 1);
    winsys::ResetDataFolder();
    winsys::ResetProfile();
    winsys::SetVirtualTime(true);
    HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 1.0);
    // atexit takes a plain function without captures, so the folder is asked for again at exit.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(winsys::DataFolder(), ec);
    });
    return pattern;
  }();
  return home;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = Home() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  // An empty input skips fwrite, so data may be null; opening with "wb" has already emptied the
  // file.
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

void TrimLog() { ::truncate(ORVERROR_GetLogFilePath().c_str(), 0); }

void ReadPatternFile(const std::string& path, PARAMETERSET set) {
  const std::string before = ReadAll(path);
  HORV h = ORVFILE_GetHandle(path.c_str());
  if (!h) return;
  if (ORVFILE_OpenORV(h, 1)) {
    ORVERROR_ClearError();
    ORVFILE_ReadHeader(h, set);
    ORVFILE_ReadRowlenInfo(h);
    ORVFILE_HeaderToKGV(h, set);
    const DWORD rows = Rows(h);
    ORVFILE_GetRealPatternLength(h);
    ReadRows(h, rows, ROW_RAW);
    ReadRows(h, rows, ROW_TRANSLATED);
    if (ORVFILE_EnableReadCache(h, kCacheBytes, 0)) {
      ReadRows(h, rows, ROW_RAW);
      ORVFILE_RefreshCache(h, 0);
      ReadRows(h, rows, ROW_TRANSLATED);
      ORVFILE_EnableReadCache(h, 0, 0);
    }
    ReadRowsThroughSmallCache(h, rows, LongestRow(h, rows));
    ORVFILE_GetOverviewBuffer(h);
    DWORD width = 0, height = 0;
    ORVFILE_GetOverviewBufferEx(h, &width, &height);
    ORVERROR_ClearError();
    Step(ORVFILE_GenerateOverview(h));
    for (WORD i : {0, 1, 255, 256, 0xFFFF}) ORVFILE_GetPalettenEintrag(h, i);
    ORVFILE_KGVToHeader(h, set);
    // A read-only file takes no write and says so with a code.
    ORVERROR_ClearError();
    // The error was cleared just before, so the code tested here comes from this call.
    if (ORVFILE_WriteHeaderEx(h) != 0 || ORVERROR_GetLastError() != ERR_FILE_WRITE) __builtin_trap();
    ORVFILE_CloseORV(h);
  }
  ORVFILE_DeleteHandle(h);
  ORVERROR_ClearError();
  if (ReadAll(path) != before) __builtin_trap();
}

void WritePatternFile(const std::string& path, PARAMETERSET set) {
  HORV h = ORVFILE_GetHandle(path.c_str());
  if (!h) return;
  if (ORVFILE_OpenORVEx(h, 0, set)) {
    ORVERROR_ClearError();
    ORVFILE_ReadRowlenInfo(h);
    ORVFILE_HeaderToKGV(h, set);
    ORVFILE_KGVToHeader(h, set);
    ORVERROR_ClearError();
    Step(ORVFILE_WriteHeaderEx(h));
    const DWORD rows = Rows(h);
    const DWORD longest = LongestRow(h, rows);
    // A row above the cap skips the rewrite, so no shortened row is written back.
    if (rows > 0 && longest <= kBufferCap) {
      CBuffer row(std::max<DWORD>(longest, 1));
      DWORD length = 0;
      if (row.IsValid() && ORVFILE_ReadRowEx(h, 0, row, length, ROW_RAW)) Step(ORVFILE_WriteRow(h, 0, row, length));
      ORVERROR_ClearError();
    }
    CREATEPARAMS params;
    params.eParameterSet = set;
    // After a successful close h is zeroed so that the delete below passes it by; after a failed
    // one the handle still has to be deleted.
    if (Step(ORVFILE_CloseORVStruct(h, &params))) h = 0;
  }
  if (h) ORVFILE_DeleteHandle(h);
  ORVERROR_ClearError();
  // What was written opens again.
  h = ORVFILE_GetHandle(path.c_str());
  if (h && ORVFILE_OpenORVEx(h, 1, set)) {
    ORVFILE_ReadRowlenInfo(h);
    ORVFILE_CloseORV(h);
  }
  ORVFILE_DeleteHandle(h);
  ORVERROR_ClearError();
}

}  // namespace orvfuzz
