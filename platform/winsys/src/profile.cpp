#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "orv/number_text.h"
#include "winsys/winsys.h"

namespace winsys {
namespace {
std::mutex g_mutex;
std::string g_registryKey;
IniFile g_file;
bool g_loaded = false;
// Values written while the profile could not be saved: in effect until the
// program ends (or the next save of the same key).
std::map<std::pair<std::string, std::string>, std::string> g_unsaved;
std::vector<std::string> g_untold;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper;
}

std::pair<std::string, std::string> UnsavedKey(std::string_view section, std::string_view key) {
  return {Upper(section), Upper(key)};
}

// The stored text, the unsaved one first; null when there is none.
const std::string* Find(std::string_view section, std::string_view key);

// Without a registry key the profile lives under the system's own key, as the
// framework's default profile would.
std::string KeyName() { return g_registryKey.empty() ? std::string("VeldmarkOrv") : g_registryKey; }

IniFile& File() {
  std::string path = DataFolder() + "/" + KeyName() + ".ini";
  if (!g_loaded || g_file.Path() != path) {
    g_file.Load(path);
    g_loaded = true;
  }
  return g_file;
}
const std::string* Find(std::string_view section, std::string_view key) {
  if (!g_unsaved.empty())
    if (auto it = g_unsaved.find(UnsavedKey(section, key)); it != g_unsaved.end()) return &it->second;
  return File().Get(section, key);
}
}  // namespace

void SetRegistryKey(std::string_view key) {
  std::lock_guard lock(g_mutex);
  g_registryKey = std::string(key);
}

std::string GetRegistryKey() {
  std::lock_guard lock(g_mutex);
  return g_registryKey;
}

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue) {
  std::lock_guard lock(g_mutex);
  const std::string* v = Find(section, key);
  return v ? *v : std::string(defaultValue);
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) {
  std::string text;
  {
    std::lock_guard lock(g_mutex);
    const std::string* v = Find(section, key);
    if (!v) return defaultValue;
    text = *v;
  }
  if (auto n = orv::ParseNumber<int32_t>(text)) return *n;
  // A damaged value taken as its leading digits (or 0) would silently change
  // a setting; the caller's default is what a missing value gives.
  WriteLogLine("Profile value [" + std::string(section) + "] " + std::string(key) + "='" + text +
               "' is not a whole number; the default " + std::to_string(defaultValue) + " is used\n");
  return defaultValue;
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
  std::string error;
  {
    std::lock_guard lock(g_mutex);
    if (File().SetAndSave(section, key, value, &error)) {
      if (!g_unsaved.empty()) g_unsaved.erase(UnsavedKey(section, key));
      return true;
    }
    // Only a value the file could take holds in memory.
    IniFile check;
    if (check.Set(section, key, value) &&
        g_unsaved.insert_or_assign(UnsavedKey(section, key), std::string(value)).second)
      g_untold.push_back(std::string("[").append(section).append("] ").append(key));
  }
  WriteLogLine("Profile value [" + std::string(section) + "] " + std::string(key) + " not saved: " + error + "\n");
  return false;
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value) {
  return WriteProfileString(section, key, std::to_string(value));
}

bool WriteNamedProfileString(std::string_view profileName, std::string_view section, std::string_view key,
                             std::string_view value) {
  // The name becomes part of a file name: it must not lead anywhere else.
  if (profileName.empty() || profileName.find_first_of("/\\") != std::string_view::npos ||
      profileName.find('\0') != std::string_view::npos)
    return false;
  std::lock_guard lock(g_mutex);
  // Not cached: the write reads the file again under its lock anyway.
  IniFile file;
  file.Load(DataFolder() + "/" + KeyName() + "." + std::string(profileName) + ".ini");
  return file.SetAndSave(section, key, value);
}

std::vector<std::string> TakeUnsavedProfileValues() {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_untold, {});
}

void ResetProfile() {
  std::lock_guard lock(g_mutex);
  g_loaded = false;
  g_unsaved.clear();
  g_untold.clear();
}

}  // namespace winsys
