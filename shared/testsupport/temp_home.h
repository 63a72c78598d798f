#pragma once

#include <string>

namespace orvtest {

// A fresh data folder (ORV_HOME) for one test, removed afterwards; the profile,
// the setup values and the pending error start clean, and the clock runs on
// virtual time.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Reads a whole file (empty when missing).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace orvtest
