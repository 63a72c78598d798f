#include "temp_home.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "faultbook/faultbook.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "winsys/print.h"
#include "winsys/operator_alerts.h"
#include "winsys/winsys.h"

namespace orvtest {

namespace {
// No test reaches a real printer; a test that wants one installs its own.
class NoPrinter final : public winsys::PrinterBackend {
 public:
  std::optional<std::string> DefaultDestination() override { return std::nullopt; }
  bool PrintFile(const std::string&, const std::string&, const std::string&, std::string*) override { return false; }
};
NoPrinter g_noPrinter;

// The libraries log their unload at process exit into the data folder, which
// makes the last test's folder again after its removal. Its name is kept
// here (no string: its destructor would have run) and the folder removed
// once more after every exit handler.
char g_lastHome[4096];

__attribute__((destructor)) void RemoveLastHomeAgain() {
  if (!g_lastHome[0]) return;
  std::error_code ec;
  std::filesystem::remove_all(g_lastHome, ec);
}

void ResetAll() {
  winsys::ResetDataFolder();
  winsys::ResetProfile();
  winsys::ResetAlerts();
  winsys::SetRegistryKey("");
  winsys::SetMessagePump(nullptr);
  rigsetup::Reset();
  ORVERROR_ClearError();
  faultbook::SetMessageSink(nullptr);
  rigstatus::SetStatusSink(nullptr);
  winsys::SetPrinterBackend(&g_noPrinter);
}
}  // namespace

TempHome::TempHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  if (!made) throw std::runtime_error("cannot create a test data folder");
  path_ = made;
  if (path_.size() < sizeof g_lastHome) std::memcpy(g_lastHome, path_.c_str(), path_.size() + 1);
  ::setenv("ORV_HOME", path_.c_str(), 1);
  ResetAll();
  winsys::SetVirtualTime(true);
}

TempHome::~TempHome() {
  ResetAll();
  winsys::SetVirtualTime(false);
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace orvtest
