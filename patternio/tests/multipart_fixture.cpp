/*
 * Turns one MstFiles into the bytes of a header, a run list and a block of rows, and writes them
 * as three files beside each other. The parts agree unless a test sets a field that makes them
 * contradict one another.
 */
#include "multipart_fixture.h"

#include "colour_fixture.h"
#include "test_home.h"

namespace mstfix {

DWORD MstFiles::DataRowCount() const {
  DWORD n = 0;
  for (const auto& run : runs) n += run.first;
  return n;
}

std::string MstFiles::Header() const {
  std::string b(50, '\0');
  // runPairs replaces the real count, so the header can promise more pairs than the list holds.
  // Header bytes not set here stay zero.
  colourfix::Put16(b, 2, runPairs ? *runPairs : static_cast<WORD>(runs.size()));
  colourfix::Put16(b, 6, drop);
  colourfix::Put16(b, 8, bytesPerRow);
  colourfix::Put16(b, 12, pixelSize);
  colourfix::Put16(b, 14, engraveWidth);
  colourfix::Put16(b, 16, engraveMode);
  colourfix::Put16(b, 24, storedRows);
  colourfix::Put16(b, 32, circumference);
  colourfix::Put16(b, 36, openArea);
  return b;
}

std::string MstFiles::RunList() const {
  // Four bytes for each pair, so {3, 2}, {1, 0} gives 8 bytes.
  std::string b(4 * runs.size(), '\0');
  for (size_t i = 0; i < runs.size(); ++i) {
    colourfix::Put16(b, 4 * i, runs[i].first);
    colourfix::Put16(b, 4 * i + 2, runs[i].second);
  }
  return b;
}

std::string MstFiles::Data() const {
  // Rows given by the test are joined as they are, without being checked against the runs or
  // bytesPerRow.
  if (!dataRows.empty()) {
    std::string out;
    for (const std::string& row : dataRows) out += row;
    return out;
  }
  std::string out;
  for (DWORD i = 0; i < DataRowCount(); ++i) out += BitRow(i, bytesPerRow);
  return out;
}

std::string BitRow(DWORD i, DWORD bytes) {
  std::string row(bytes, '\0');
  // Neighbouring rows and bytes differ, so a wrong row or offset shows: row 0 starts with 0x9D,
  // row 1 with 0x3A.
  for (DWORD j = 0; j < bytes; ++j) row[j] = static_cast<char>(((i + 1) * 0x9D + j * 0x3B) & 0xFF);
  return row;
}

std::string Companion(const std::string& mstPath, const char* extension) {
  return mstPath.substr(0, mstPath.size() - 4) + extension;
}

void WriteTo(const std::string& mstPath, const MstFiles& files, const char* hd2, const char* hd1) {
  orvtest::WriteFile(mstPath, files.Data());
  orvtest::WriteFile(Companion(mstPath, hd2), files.Header());
  orvtest::WriteFile(Companion(mstPath, hd1), files.RunList());
}

}  // namespace mstfix
