#pragma once

// The 50-byte header of a multi-part pattern (the ".HD2" file) and the run
// list (the ".HD1" file) that says which rows hold data.

#include <cstdint>
#include <vector>

#include "orv/export.h"
#include "orv/wintypes.h"

struct ORV_EXPORT SMstHeader {
  static constexpr DWORD kSize = 50;
  static constexpr WORD kDefaultCircumference = 640;

  WORD wRunPairs = 0;       // 2: pairs in the run list
  WORD wDrop = 0;           // 6: drop of the repeat in pixels
  WORD wBytesPerRow = 0;    // 8: pixels per row = 8 x this
  WORD wPixelSize = 0;      // 12: micrometres across the rows
  WORD wEngraveWidth = 0;   // 14: pixels
  WORD wEngraveMode = 0;    // 16
  WORD wRows = 0;           // 24: as stored; the run list's total counts
  WORD wCircumference = 0;  // 32: mm; 0 stands for 640
  WORD wOpenArea = 0;       // 36: hundredths of a percent

  // A circumference of 0 becomes the default, as the header in memory keeps it.
  void Decode(const BYTE* bytes);
  DWORD PixelsPerRow() const { return 8u * wBytesPerRow; }
};

// The row tables a run list makes: every pair gives its rows with data (each
// bytesPerRow long), then its empty rows (0 long); positions run on from 0.
struct SMstRowTables {
  std::vector<WORD> lengths;
  std::vector<DWORD> positions;
};

enum class MstRunListResult { Ok, NoRows, TooManyRows, BeyondPositions };

// Rows above this are more than a pattern can have (the range of its row count).
inline constexpr DWORD kMstMaxRows = 256000;

// Builds the tables from the 4 x pairs bytes of a run list; the tables are
// sized only once the total is known to be 1 .. kMstMaxRows and every row to
// lie within 32-bit positions.
ORV_EXPORT MstRunListResult BuildMstRowTables(const BYTE* runList, DWORD pairs, WORD bytesPerRow,
                                              SMstRowTables& tables);
