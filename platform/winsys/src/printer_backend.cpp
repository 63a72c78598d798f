/*
 * Answers printer queries and prints files through CUPS unless another backend is installed.
 * CurrentPrinterBackend reads the atomic pointer on each call and falls back to the built-in CUPS
 * object while it is null.
 */
#include <cups/cups.h>

#include <atomic>

#include "winsys/print.h"

namespace winsys {
namespace {

// libcups takes the file itself: no shell, no command line.
class CupsBackend final : public PrinterBackend {
 public:
  std::optional<std::string> DefaultDestination() override {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return std::nullopt;
    // The name is copied because cupsFreeDests releases the strings inside dest.
    std::string name = dest->name ? dest->name : "";
    cupsFreeDests(1, dest);
    if (name.empty()) return std::nullopt;
    return name;
  }

  std::optional<std::string> DefaultMedia() override {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return std::nullopt;
    const char* media = cupsGetOption("media", dest->num_options, dest->options);
    std::optional<std::string> result;
    if (media && *media) result = media;
    cupsFreeDests(1, dest);
    return result;
  }

  bool PrintFile(const std::string& destination, const std::string& path, const std::string& title,
                 std::string* error) override {
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, destination.c_str(), path.c_str(), title.c_str(), 0, nullptr);
    // cupsPrintFile2 returns a job id above 0, or 0 when the job was not accepted.
    if (job > 0) return true;
    if (error) *error = cupsLastErrorString() ? cupsLastErrorString() : "refused";
    return false;
  }
};

CupsBackend g_cups;
std::atomic<PrinterBackend*> g_backend{nullptr};

}  // namespace

// The pointer is not owned: the object must outlive its installation and the references handed
// out. Null brings CUPS back.
void SetPrinterBackend(PrinterBackend* backend) { g_backend = backend; }

PrinterBackend& CurrentPrinterBackend() {
  PrinterBackend* backend = g_backend.load();
  return backend ? *backend : g_cups;
}

}  // namespace winsys
