#include "fuzz_home.h"

#include <fcntl.h>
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
void Step(int result) {
  if (!result && !ORVERROR_IsError()) __builtin_trap();
  ORVERROR_ClearError();
}

// The first rows, the last one, and the rows just past the end.
void ReadRows(HORV h, DWORD rows, ROWTYPE type) {
  ORVERROR_ClearError();
  DWORD longest = 1;
  for (DWORD r = 0; r < std::min(rows, kRowsRead); ++r) longest = std::max(longest, ORVFILE_GetRowlen(h, r));
  CBuffer buffer(std::min(longest, kBufferCap));
  if (!buffer.IsValid()) return;
  DWORD length = 0;
  for (DWORD r = 0; r < std::min(rows, kRowsRead); ++r) Step(ORVFILE_ReadRowEx(h, r, buffer, length, type));
  for (DWORD r : {rows - 1, rows, rows + 1, DWORD{0xFFFFFFFF}}) Step(ORVFILE_ReadRowEx(h, r, buffer, length, type));
  CBuffer small(1);
  Step(ORVFILE_ReadRowEx(h, 0, small, length, type));
}

}  // namespace

const std::string& Home() {
  static const std::string home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    ::setenv("ORV_HOME", pattern.c_str(), 1);
    winsys::ResetDataFolder();
    winsys::ResetProfile();
    winsys::SetVirtualTime(true);
    HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 1.0);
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
    ORVFILE_GetOverviewBuffer(h);
    DWORD width = 0, height = 0;
    ORVFILE_GetOverviewBufferEx(h, &width, &height);
    ORVERROR_ClearError();
    Step(ORVFILE_GenerateOverview(h));
    for (WORD i : {0, 1, 255, 256, 0xFFFF}) ORVFILE_GetPalettenEintrag(h, i);
    ORVFILE_KGVToHeader(h, set);
    // A read-only file takes no write and says so with success.
    if (ORVFILE_WriteHeaderEx(h) != 1) __builtin_trap();
    ORVFILE_CloseORV(h);
  }
  ORVFILE_DeleteHandle(h);
  ORVERROR_ClearError();
  if (ReadAll(path) != before) __builtin_trap();
}

}  // namespace orvfuzz
