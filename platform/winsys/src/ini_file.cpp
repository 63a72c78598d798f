#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "orv/number_text.h"
#include "orv/text.h"
#include "winsys/file_update.h"
#include "winsys/operator_alerts.h"
#include "winsys/winsys.h"

namespace winsys {
namespace {
bool IsStorable(std::string_view text, bool isName) {
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\0') return false;
    if (isName && (c == '=' || c == '[' || c == ']')) return false;
  }
  return !isName || !text.empty();
}

// Names compared as the system compares them, upper-cased, without making
// an upper-cased copy of each; a table keeps the fold free of branches.
struct UpperTable {
  unsigned char fold[256];
  constexpr UpperTable() : fold() {
    for (int c = 0; c < 256; ++c) fold[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
};
constexpr UpperTable kUpper;

struct NoCaseHash {
  size_t operator()(std::string_view text) const noexcept {
    uint64_t h = 14695981039346656037ull;
    for (char c : text) h = (h ^ kUpper.fold[static_cast<unsigned char>(c)]) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};
struct NoCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    return a == b || orv::EqualsNoCase(a, b);
  }
};
// Names as they stand in the text being loaded.
using NameIndex = std::unordered_map<std::string_view, size_t, NoCaseHash, NoCaseEqual>;

// Blanks around it would not come back from the file.
bool IsStorableSection(std::string_view name) {
  return IsStorable(name, true) && orv::TrimBlanks(name).size() == name.size();
}

// An exclusive advisory lock on a file beside the data file. The data file
// itself cannot carry it: each save replaces it by another inode. The wait
// is the kernel's and ends when the holder's save ends or the holder dies.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    fd_ = OpenRegularFile(path, O_RDWR | O_CREAT);
    if (fd_ < 0) {
      const std::string why = OpenFailureText(errno);
      error_ = "cannot open the lock file '" + path + "': " + why;
      // Nothing is saved while it lasts: the operator is told, not only the log.
      RaiseAlert(AlertKey(path), "The lock file " + path + " cannot be opened (" + why +
                                     "): settings are not saved until it can be.");
      return;
    }
    ClearAlert(AlertKey(path));
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error_ = "cannot lock '" + path + "': " + std::strerror(errno);
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  static std::string AlertKey(const std::string& path) { return "lock file " + path; }
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};
}  // namespace

bool IniFile::Load(const std::string& path) {
  path_ = path;
  sections_.clear();
  repeated_.clear();
  auto text = ReadWholeFile(path);
  if (!text) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
  }
  // Names are looked up in an index, so that a file of many sections or keys
  // loads in linear time instead of comparing each new name with all before it.
  NameIndex sectionAt;
  std::vector<NameIndex> keyAt;
  size_t current = 0;
  bool inSection = false;
  // What stands before the first header, kept as it stands.
  auto keep = [&](std::string_view line) {
    if (!inSection && sections_.empty()) {
      sections_.push_back({std::string(), {}});
      keyAt.emplace_back();
    }
    sections_[current].entries.push_back({std::string(), std::string(), std::string(line)});
  };
  // Lines are views into the text: only names and values are copied.
  const std::string_view all(*text);
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(pos, end - pos);
    pos = end + 1;
    // Every carriage return at the end goes: a value ending in one would
    // come back without it after a save.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (orv::TrimBlanks(line).empty()) continue;
    // "[ Values ]  " is the section Values, not a stray line that would drop
    // its keys into the section before it.
    std::string_view header = orv::TrimBlanks(line);
    if (header.size() >= 2 && header.front() == '[' && header.back() == ']') {
      const std::string_view name = orv::TrimBlanks(header.substr(1, header.size() - 2));
      if (name.empty()) {
        keep(line);
        continue;
      }
      const auto [at, added] = sectionAt.try_emplace(name, sections_.size());
      if (added) {
        sections_.push_back({std::string(name), {}});
        keyAt.emplace_back();
      }
      current = at->second;
      inSection = true;
      continue;
    }
    const size_t eq = line.find('=');
    const std::string_view key = eq == std::string_view::npos ? std::string_view() : orv::TrimBlanks(line.substr(0, eq));
    if (line[0] == ';' || key.empty() || !inSection) {
      keep(line);
      continue;
    }
    // "key = value" as people write it: the blank after "=" belongs to the
    // "=", not to the value; "key= value" keeps it.
    std::string_view value = line.substr(eq + 1);
    if (eq > 0 && (line[eq - 1] == ' ' || line[eq - 1] == '\t'))
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    std::vector<Entry>& entries = sections_[current].entries;
    const auto [at, added] = keyAt[current].try_emplace(key, entries.size());
    if (added) {
      entries.push_back({std::string(key), std::string(value), std::string(line)});
    } else {
      // Named again: the later value wins, in the first one's place.
      entries[at->second].value.assign(value);
      entries[at->second].text.clear();
      const std::string name = "[" + sections_[current].name + "] " + entries[at->second].key;
      if (repeated_.size() < 100 && std::find(repeated_.begin(), repeated_.end(), name) == repeated_.end())
        repeated_.push_back(name);
    }
  }
  return true;
}

const std::string* IniFile::Get(std::string_view section, std::string_view key) const {
  if (key.empty()) return nullptr;
  for (const auto& s : sections_)
    if (!s.name.empty() && orv::EqualsNoCase(s.name, section))
      for (const auto& e : s.entries)
        if (!e.key.empty() && orv::EqualsNoCase(e.key, key)) return &e.value;
  return nullptr;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  for (const auto& s : sections_)
    if (!s.name.empty() && orv::EqualsNoCase(s.name, section))
      for (const auto& e : s.entries)
        if (!e.key.empty()) keys.push_back(e.key);
  return keys;
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsStorableSection(section) || !IsStorableSection(key) || !IsStorable(value, false)) return false;
  Section& s = FindOrAdd(section);
  for (auto& e : s.entries)
    if (!e.key.empty() && orv::EqualsNoCase(e.key, key)) {
      if (e.value != value) {
        e.value = std::string(value);
        e.text.clear();
      }
      return true;
    }
  s.entries.push_back({std::string(key), std::string(value), std::string()});
  return true;
}

bool IniFile::Save(std::string* error) const { return WriteFileAtomic(path_, Serialise(), error); }

bool IniFile::Update(const std::function<bool(IniFile&)>& edit, std::string* error) {
  FileLock lock(path_ + ".lock");
  if (!lock.Held()) {
    if (error) *error = lock.Error();
    return false;
  }
  IniFile onDisk;
  if (!onDisk.Load(path_)) {
    // Saving over a file that could not be read would drop what it holds.
    if (error) *error = "cannot read '" + path_ + "': " + OpenFailureText(errno);
    return false;
  }
  IniFile changed = onDisk;
  const bool accepted = edit(changed);
  const std::string text = accepted ? changed.Serialise() : std::string();
  const bool save = accepted && text != onDisk.Serialise();
  if (save && !WriteFileAtomic(path_, text, error)) {
    *this = std::move(onDisk);
    return false;
  }
  *this = accepted ? std::move(changed) : std::move(onDisk);
  return accepted;
}

bool IniFile::SetAndSave(std::string_view section, std::string_view key, std::string_view value,
                         std::string* error) {
  const bool done = Update([&](IniFile& file) { return file.Set(section, key, value); }, error);
  if (!done && error && error->empty())
    *error = "cannot store [" + std::string(section) + "] " + std::string(key) + " in '" + path_ + "'";
  return done;
}

std::string IniFile::Serialise() const {
  // Sized first and appended piece by piece: a large file is built without
  // a temporary string per line.
  size_t size = 0;
  for (const auto& s : sections_) {
    size += s.name.size() + 4;
    for (const auto& e : s.entries) size += e.key.size() + e.value.size() + e.text.size() + 2;
  }
  std::string out;
  out.reserve(size);
  for (const auto& s : sections_) {
    if (!s.name.empty()) out.append("[").append(s.name).append("]\n");
    for (const auto& e : s.entries) {
      if (!e.text.empty())
        out.append(e.text);
      else
        out.append(e.key).append("=").append(e.value);
      out.append("\n");
    }
    if (!s.name.empty()) out.append("\n");
  }
  return out;
}

IniFile::Section& IniFile::FindOrAdd(std::string_view name) {
  for (auto& s : sections_)
    if (!s.name.empty() && orv::EqualsNoCase(s.name, name)) return s;
  sections_.push_back({std::string(name), {}});
  return sections_.back();
}

}  // namespace winsys
