// Inputs the fuzzer found, kept as cases of the normal suite: each header
// claims more than its file holds, and the library must answer with an error
// at once instead of sizing memory or work by the claim.

#include <gtest/gtest.h>

#include <string>

#include "colour_fixture.h"
#include "faultbook/faultbook.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"

namespace {

using colourfix::ColourFile;

class FuzzRegressionTest : public orvtest::HomeTest {
 protected:
  // Writes the file and opens it read-only the way callers do.
  HORV Open(const std::string& name, const ColourFile& file) {
    const std::string path = home_.File(name);
    colourfix::WriteTo(path, file);
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_NE(h, 0u);
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
    return h;
  }
};

// 2 228 224 rows of six XYZ pixels in a file of three rows: the read cache
// was made for every claimed row and walked all of them on each fill.
TEST_F(FuzzRegressionTest, ReadCacheIsRefusedForRowsBeyondTheFile) {
  ColourFile file;
  file.bytesPerPixel = 4;
  file.overviewBytes = 90000;
  file.rows = 0x220000;
  file.pixels = 6;
  for (DWORD r = 0; r < 3; ++r) file.rowData.push_back(colourfix::PatternRow(r, 24));
  HORV h = Open("claim.X24", file);

  EXPECT_EQ(ORVFILE_EnableReadCache(h, 64 * 1024, 0), 0u);
  // Uncached, the rows the file has still read, and the others fail clearly.
  CBuffer buffer(24);
  DWORD length = 0;
  ASSERT_EQ(ORVFILE_ReadRowEx(h, 2, buffer, length, ROW_RAW), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), length), colourfix::PatternRow(2, 24));
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_ReadRowEx(h, 3, buffer, length, ROW_RAW), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
  ORVFILE_DeleteHandle(h);
}

// One grey row of three billion pixels: the overview made its row buffer of
// that size before the first read could fail.
TEST_F(FuzzRegressionTest, OverviewRefusesARowLongerThanTheFile) {
  ColourFile file;
  file.rows = 1;
  file.pixels = 3000000000u;
  HORV h = Open("wide.GRT", file);
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_GenerateOverview(h), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
  ORVFILE_DeleteHandle(h);
}

}  // namespace
