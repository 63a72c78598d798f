/*
 * Works out the folder that stands in for the Windows drives and turns Windows paths into paths
 * below it. The folder is chosen and created on first use, then kept under g_mutex until
 * ResetDataFolder empties it, so a later change of the environment has no effect before that.
 */
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "winsys/winsys.h"

namespace winsys {
namespace {
std::mutex g_mutex;
std::string g_folder;  // empty until first use
}  // namespace

std::string DataFolder() {
  std::lock_guard lock(g_mutex);
  if (g_folder.empty()) {
    const char* env = std::getenv("ORV_HOME");
    std::filesystem::path folder;
    if (env && *env) {
      folder = env;
    } else {
      const char* home = std::getenv("HOME");
      folder = std::filesystem::path(home && *home ? home : "/tmp") / ".local/share/VeldmarkOrv";
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    g_folder = folder.string();
    while (g_folder.size() > 1 && g_folder.back() == '/') g_folder.pop_back();
  }
  return g_folder;
}

void ResetDataFolder() {
  std::lock_guard lock(g_mutex);
  g_folder.clear();
}

std::string ProgramFolder() { return DataFolder(); }

std::string MapSystemPath(std::string_view windowsPath) {
  std::string path(windowsPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  // "c:/x" names a drive root; "/x" written by Windows code is the current
  // drive's root. Both live in the data folder here.
  bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                  ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
  // The letter is dropped, so C:\a\b and D:\a\b both become a/b in the data folder.
  if (hasDrive) {
    std::string rest = path.substr(2);
    while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
    return DataFolder() + "/" + rest;
  }
  // Tests the argument as given, not the converted copy: \a\b moves into the data folder, while
  // /a/b passes through unchanged.
  if (windowsPath.size() >= 1 && windowsPath.front() == '\\') {
    std::string rest = path;
    while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
    return DataFolder() + "/" + rest;
  }
  return path;
}

}  // namespace winsys
