#pragma once

// Test-side writer of multi-part patterns, from the byte layout alone: the
// 50-byte header (".HD2"), the run list of {rows with data, empty rows}
// pairs (".HD1") and the rows with data back to back (".MST").

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orv/wintypes.h"

namespace mstfix {

struct MstFiles {
  WORD bytesPerRow = 10;
  WORD pixelSize = 40;  // micrometres
  WORD drop = 0;
  WORD engraveWidth = 0;
  WORD engraveMode = 0;
  WORD storedRows = 0;
  WORD circumference = 0;
  WORD openArea = 0;
  std::vector<std::pair<WORD, WORD>> runs;
  std::optional<WORD> runPairs;  // the count in the header; runs.size() when not given
  // Rows with data; BitRow(i) for each when empty.
  std::vector<std::string> dataRows;

  DWORD DataRowCount() const;
  std::string Header() const;
  std::string RunList() const;
  std::string Data() const;
};

// Row i of a test pattern of the given width, independent of the library.
std::string BitRow(DWORD i, DWORD bytes);

// The companion of an ".MST" path: the last four characters replaced.
std::string Companion(const std::string& mstPath, const char* extension);

// Writes the three files; the companions get the extensions given.
void WriteTo(const std::string& mstPath, const MstFiles& files, const char* hd2 = ".HD2", const char* hd1 = ".HD1");

}  // namespace mstfix
