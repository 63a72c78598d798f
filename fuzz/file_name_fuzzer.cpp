// A file name of any bytes, as the operator or a job file gives one: split
// and rebuilt by CFileName, compared through two handles, typed by the
// extension table, mapped by MapSystemPath, kept in a file record, and a file
// of that name in a folder of its own moved aside to a numbered backup.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_home.h"
#include "orv/filename.h"
#include "patternio/patternio.h"
#include "winsys/winsys.h"

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A rebuilt path splits into the same parts again.
void SplitAndRebuild(const std::string& text) {
  CFileName name(text.c_str(), FALSE);
  const std::string full = name.GetFullPath();
  if (name.GetFullPath() != full) __builtin_trap();
  CFileName again(full.c_str(), FALSE);
  if (again.GetFullPath() != full || again.GetFileName() != name.GetFileName() ||
      again.GetExtension() != name.GetExtension() || again.GetDirectory() != name.GetDirectory())
    __builtin_trap();
  if (name.GetComparablePath() != Upper(full)) __builtin_trap();
  const std::string extension = name.GetExtension();
  if (!extension.empty() && !name.HasExtension(Upper(extension).c_str())) __builtin_trap();
  name.GetTitle();
  CFileName copy = name;
  copy.MakeUpper();
  if (copy.GetFullPath() != full) __builtin_trap();
  copy.Clear();
  copy.GetFullPath();
}

// Two handles of one name compare equal; the type follows the name alone.
void HandlesAndTypes(const std::string& text) {
  HORV a = ORVFILE_GetHandle(text.c_str());
  HORV b = ORVFILE_GetHandle(text.c_str());
  if (a && b) {
    if (!ORVFILE_CompareHandle(a, b)) __builtin_trap();
    if (ORVFILE_GetFiletype(a) != ORVFILE_GetFiletype(b)) __builtin_trap();
  }
  ORVFILE_DeleteHandle(a);
  ORVFILE_DeleteHandle(b);
}

void Mapped(const std::string& text) {
  const std::string mapped = winsys::MapSystemPath(text);
  if (mapped.find('\\') != std::string::npos) __builtin_trap();
  const bool drive = text.size() >= 2 && text[1] == ':' &&
                     ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
  if ((drive || (!text.empty() && text[0] == '\\')) && mapped.rfind(winsys::DataFolder() + "/", 0) != 0)
    __builtin_trap();
}

// The record keeps what fits and ends both fields.
void Record(const std::string& text) {
  SFILERECORD record;
  record.Clear();
  record.SetFromFullPath(text.c_str());
  if (!std::memchr(record.szName, '\0', sizeof record.szName) || !std::memchr(record.szPath, '\0', sizeof record.szPath))
    __builtin_trap();
  SFILERECORD copy;
  copy.CopyFrom(record);
  if (copy.FullPath() != record.FullPath()) __builtin_trap();
}

size_t FilesIn(const fs::path& folder) {
  size_t n = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file()) ++n;
  return n;
}

// A file (and, when asked, its first backup name) in an empty folder; the
// backup loses no file and frees the old name.
void NumberedBackup(const std::string& text, bool firstTaken) {
  std::string leaf = text.substr(0, 200);
  for (char& c : leaf)
    if (c == '/' || c == '\\') c = '_';
  const fs::path folder = fs::path(orvfuzz::Home()) / "backup";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  const std::string path = (folder / leaf).string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return;  // "", ".", ".." and the like name no new file
  ::close(fd);
  if (firstTaken) {
    CFileName first(path.c_str(), TRUE);
    first.m_strExtension = ".000";
    const int taken = ::open(first.GetFullPath().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (taken >= 0) ::close(taken);
  }
  const size_t before = FilesIn(folder);
  MakeNumberedBackup(path.c_str());
  if (FilesIn(folder) != before) __builtin_trap();
  if (::access(path.c_str(), F_OK) == 0) __builtin_trap();
  fs::remove_all(folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool firstTaken = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
  SplitAndRebuild(text);
  HandlesAndTypes(text);
  Mapped(text);
  Record(text);
  NumberedBackup(text, firstTaken);
  orvfuzz::TrimLog();
  return 0;
}
