#pragma once

// A pattern whose file ends inside a row, read through the handle API without
// a read cache and with one of a row's window (a fill reads just the row
// asked for): the rows before the cut read exactly, the cut row and every row
// behind it are refused with a read error, and the whole file read first
// gives every row.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "patternio/patternio.h"
#include "temp_home.h"

namespace cutfile {

// rows: the rows as stored; cutRow: the row the file ends inside (half of it kept).
inline void ExpectRowsUpToTheCut(const std::string& path, const std::string& whole,
                                 const std::vector<std::string>& rows, DWORD cutRow) {
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "uncached");
    orvtest::WriteFile(path, whole);
    HORV h = ORVFILE_GetHandle(path.c_str());
    ASSERT_NE(h, 0u);
    ASSERT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
    ASSERT_EQ(ORVFILE_GetRowlen(h, cutRow), rows[cutRow].size());
    if (cached) {
      ASSERT_NE(ORVFILE_EnableReadCache(h, ORVFILE_GetRowlen(h, 0), 0), 0u);
    }
    const off_t cut = static_cast<off_t>(ORVFILE_GetRowpos(h, cutRow) + rows[cutRow].size() / 2);
    CBuffer buffer(ORVFILE_GetRowlen(h, 0) + 64);
    for (int pass = 0; pass < 2; ++pass) {
      const bool isCut = pass == 1;
      if (isCut) {
        ASSERT_EQ(::truncate(path.c_str(), cut), 0);
      }
      for (DWORD r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(testing::Message() << (isCut ? "cut file" : "whole file") << ", row " << r);
        ORVERROR_ClearError();
        DWORD length = 0;
        const int read = ORVFILE_ReadRow(h, r, buffer, length);
        if (!isCut || r < cutRow) {
          ASSERT_EQ(read, 1);
          EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), length), rows[r]);
        } else {
          EXPECT_EQ(read, 0);
          EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
        }
      }
    }
    ORVFILE_DeleteHandle(h);
  }
}

}  // namespace cutfile
