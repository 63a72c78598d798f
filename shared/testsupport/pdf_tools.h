#pragma once

// What poppler's tools read from a PDF, for tests of printed output.

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

#include "run_program.h"

namespace orvtest {

// pdfinfo's page count; -1 when it cannot be read.
inline int PdfPageCount(const std::string& path) {
  std::optional<std::string> info = RunProgram({"pdfinfo", path});
  if (!info) return -1;
  const size_t at = info->find("\nPages:");
  if (at == std::string::npos) return -1;
  return std::atoi(info->c_str() + at + 7);
}

inline std::optional<std::string> PdfInfo(const std::string& path) { return RunProgram({"pdfinfo", path}); }

// The text in its layout (without -layout, pdftotext splits lines at wide gaps).
inline std::optional<std::string> PdfText(const std::string& path) {
  return RunProgram({"pdftotext", "-layout", path, "-"});
}

// "<yyyymmdd-hhmmss><rest>"
inline bool IsStampedName(const std::string& name, const std::string& rest) {
  if (name.size() != 15 + rest.size() || name.compare(15, std::string::npos, rest) != 0) return false;
  for (size_t i = 0; i < 15; ++i)
    if (i == 8 ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace orvtest
