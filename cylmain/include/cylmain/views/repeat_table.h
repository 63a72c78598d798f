#pragma once

// The circumferences the operator picks from: 640 mm first, then the lines of
// the repeat list file, and last a slot for a typed value. Millimetres.

#include <array>
#include <string>
#include <vector>

#include "orv/export.h"
#include "orv/wintypes.h"

class ORV_EXPORT CRepeatTable {
 public:
  static constexpr int kCapacity = 100;
  // Entries read from the file stop when the table holds this many.
  static constexpr int kReadLimit = 98;

  // "c:\QUN_Repeats.txt" in the data folder.
  static std::string DefaultPath();

  // Reads the list; a missing file is created empty (never through a link).
  explicit CRepeatTable(const std::string& path = DefaultPath());

  WORD Count() const { return m_wCount; }
  double Value(int index) const;
  const std::string& Label(int index) const;
  int LastIndex() const { return m_wCount - 1; }
  void SetLastValue(double mm) { m_dbValues[static_cast<size_t>(LastIndex())] = mm; }

  // One line of the list: its number and label (the rest of the line, its
  // leading blank included); false for a line to skip (no number, 0, below 0).
  static bool ParseLine(const std::string& line, double* value, std::string* label);

 private:
  void Add(double mm, const std::string& label);
  void Read(const std::string& path);

  WORD m_wCount = 0;
  std::array<double, kCapacity> m_dbValues{};
  std::vector<std::string> m_Labels;
};
