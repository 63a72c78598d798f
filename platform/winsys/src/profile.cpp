#include <cstdlib>
#include <mutex>

#include "winsys/winsys.h"

namespace winsys {
namespace {
std::mutex g_mutex;
std::string g_registryKey;
IniFile g_file;
bool g_loaded = false;

// Without a registry key the profile lives under the system's own key, as the
// framework's default profile would.
IniFile& File() {
  std::string key = g_registryKey.empty() ? std::string("VeldmarkOrv") : g_registryKey;
  std::string path = DataFolder() + "/" + key + ".ini";
  if (!g_loaded || g_file.Path() != path) {
    g_file.Load(path);
    g_loaded = true;
  }
  return g_file;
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
  const std::string* v = File().Get(section, key);
  return v ? *v : std::string(defaultValue);
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) {
  std::lock_guard lock(g_mutex);
  const std::string* v = File().Get(section, key);
  if (!v) return defaultValue;
  // Like the platform's profile integers: the leading number, else 0.
  long long n = std::strtoll(v->c_str(), nullptr, 10);
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<int>(n);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard lock(g_mutex);
  IniFile& file = File();
  // Rewriting a file to store what it holds already costs a sync and gains nothing.
  if (const std::string* current = file.Get(section, key); current && *current == value) return true;
  return file.SetAndSave(section, key, value);
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value) {
  return WriteProfileString(section, key, std::to_string(value));
}

void ResetProfile() {
  std::lock_guard lock(g_mutex);
  g_loaded = false;
}

}  // namespace winsys
