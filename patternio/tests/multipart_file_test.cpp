// The multi-part format through the exports: row tables from the run list,
// rows as stored, parameters from the header, companions found and only ever
// read, the overview, and the files that are refused.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "faultbook/faultbook.h"
#include "multipart_fixture.h"
#include "patternio/patternio.h"
#include "test_home.h"

namespace {

namespace fs = std::filesystem;
using mstfix::MstFiles;

// Runs {3, 2}, {1, 0} of 10 bytes: rows 0, 1, 2 and 5 hold data.
MstFiles Sample() {
  MstFiles f;
  f.runs = {{3, 2}, {1, 0}};
  return f;
}

// The length is passed explicitly, so zero bytes inside a row are kept. n must not exceed the size
// of the buffer, because the copy reads straight from its memory.
std::string Bytes(const CBuffer& b, DWORD n) { return std::string(reinterpret_cast<const char*>(b.GetData()), n); }

// The access mode of each descriptor of this process open on path.
std::vector<int> AccessModes(const std::string& path) {
  // Walks the links in /proc/self/fd, keeps those that lead to the file and takes the open flags
  // from the matching entry in /proc/self/fdinfo. The result has one element for each descriptor,
  // so comparing it with a vector of one also checks that the file is open exactly once.
  std::vector<int> modes;
  // The links in /proc/self/fd hold resolved absolute paths, so the path must be resolved too
  // before the two can be compared. canonical throws if the file does not exist.
  const fs::path wanted = fs::canonical(path);
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // A descriptor may be gone by the time its link is read. read_symlink then sets ec and returns
    // an empty path, and the entry is skipped instead of ending the test.
    if (fs::read_symlink(entry.path(), ec) != wanted || ec) continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    // The file is a list of words such as "flags:" followed by "0100002". Words are read one by
    // one until the key turns up, and the next word is its value in octal.
    for (std::string key; info >> key;) {
      if (key != "flags:") continue;
      std::string octal;
      info >> octal;
      // The mask drops the other open flags, such as O_CLOEXEC, so that 0100002 becomes 2, which
      // is O_RDWR.
      modes.push_back(std::stoi(octal, nullptr, 8) & O_ACCMODE);
    }
  }
  return modes;
}

class MultiPartTest : public orvtest::HomeTest {
 protected:
  std::string Mst(const char* name = "pattern.MST") const { return home_.File(name); }

  // Opens the file and hands the handle to the test, which must delete it. The checks are EXPECT
  // because ASSERT cannot be used in a function that returns a value, so the handle comes back
  // even when the open failed.
  HORV Open(const std::string& path, int readOnly = 1) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_NE(h, 0u);
    EXPECT_EQ(ORVFILE_OpenORVEx(h, readOnly, PARSET_ENGRAVER), 1) << path;
    return h;
  }

  // The bytes of the three files in a fixed order, so that two calls can be compared as a whole.
  // The companions are looked up under their upper-case extensions.
  std::vector<std::string> Contents(const std::string& mst) const {
    return {orvtest::ReadFile(mst), orvtest::ReadFile(mstfix::Companion(mst, ".HD2")),
            orvtest::ReadFile(mstfix::Companion(mst, ".HD1"))};
  }
};

// Run {3, 2} puts rows 0 to 2 at 0, 10 and 20. Empty rows 3 and 4 take no bytes and get the
// position where the next data starts, 30, which is also where row 5 from run {1, 0} lies.
TEST_F(MultiPartTest, TheRunListGivesEachRowItsLengthAndPosition) {
  mstfix::WriteTo(Mst(), Sample());
  HORV h = ORVFILE_GetHandle(Mst().c_str());
  EXPECT_EQ(ORVFILE_GetRowlen(h, 0), 0u);  // no tables before the run list is read
  ASSERT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
  const DWORD lengths[] = {10, 10, 10, 0, 0, 10}, positions[] = {0, 10, 20, 30, 30, 30};
  for (DWORD r = 0; r < 6; ++r) {
    EXPECT_EQ(ORVFILE_GetRowlen(h, r), lengths[r]) << r;
    EXPECT_EQ(ORVFILE_GetRowpos(h, r), positions[r]) << r;
  }
  // Row 6 is the first one past the end and 0xFFFFFFFF the largest index there is. Both must give
  // 0 and not reach past the tables.
  for (DWORD r : {6u, 0xFFFFFFFFu}) {
    EXPECT_EQ(ORVFILE_GetRowlen(h, r), 0u);
    EXPECT_EQ(ORVFILE_GetRowpos(h, r), 0u);
  }
  // Empty rows count as well: 3 + 2 + 1 + 0 = 6, although the data file holds four rows.
  DWORD rows = 0;
  ORVFILE_GetParameter(h, KGV_PIXEL_X, rows);
  EXPECT_EQ(rows, 6u);
  EXPECT_EQ(ORVFILE_GetFiletype(h), FT_MST);
  ORVFILE_DeleteHandle(h);
}

TEST_F(MultiPartTest, RowsReadAsStoredAndAnEmptyRowLeavesTheBufferAlone) {
  mstfix::WriteTo(Mst(), Sample());
  HORV h = Open(Mst());
  CBuffer buffer(10);
  // Pairs of the row in the pattern and its place among the stored rows. Row 5 is the fourth one
  // stored, so it must hold BitRow(3).
  const std::pair<DWORD, DWORD> dataRows[] = {{0, 0}, {1, 1}, {2, 2}, {5, 3}};
  // Both row types must return the same bytes, as the rows of this format are handed out without
  // any conversion.
  for (ROWTYPE type : {ROW_TRANSLATED, ROW_RAW}) {
    for (auto [row, stored] : dataRows) {
      DWORD length = 0;
      ASSERT_EQ(ORVFILE_ReadRowEx(h, row, buffer, length, type), 1) << row;
      EXPECT_EQ(length, 10u);
      EXPECT_EQ(Bytes(buffer, 10), mstfix::BitRow(stored, 10)) << row;
    }
  }
  for (DWORD row : {3u, 4u}) {
    // The fill makes a stray write visible, and the length starts at 99 so that the 0 must come
    // from the call. An empty row counts as a successful read with no bytes.
    buffer.Fill(10, 0xA5);
    DWORD length = 99;
    EXPECT_EQ(ORVFILE_ReadRow(h, row, buffer, length), 1);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(Bytes(buffer, 10), std::string(10, '\xA5')) << row;
  }
  ORVFILE_DeleteHandle(h);
}

TEST_F(MultiPartTest, ParametersFollowFromTheHeader) {
  struct Case {
    const char* what;
    std::function<void(MstFiles&)> change;
    std::vector<std::pair<KGVINDEX, double>> expected;
  };
  // Worked from Sample(): 1000 / 40 = 25 pixels per mm, 6 rows / 25 = 0.24 mm wide, 10 bytes = 80
  // pixels. A circumference of 0 in the header gives 640 mm, hence 80 / 640 = 0.125 pixels per mm
  // around.
  const Case cases[] = {
      {"40 um pixels, circumference 0",
       [](MstFiles&) {},
       {{KGV_PIXEL_X, 6}, {KGV_PIXEL_Y, 80}, {KGV_RES_X, 25}, {KGV_ENG_FOCUS, 65}, {KGV_CIRCUMFERENCE, 640},
        {KGV_ENG_REPEAT_HEIGHT, 640}, {KGV_PLOT_HEIGHT, 640}, {KGV_RES_Y, 0.125}, {KGV_WIDTH, 0.24},
        {KGV_HEIGHT, 640}, {KGV_ENG_RES_X, 25}, {KGV_ENG_REPEATS, 1}, {KGV_PLOT_MODE, 1}}},
      {"drop of half the row",
       [](MstFiles& f) {
         // 128 bytes are 1024 pixels, so a drop of 512 is half the row and half of 640 mm is 320.
         f.bytesPerRow = 128;
         f.drop = 512;
       },
       {{KGV_DROP, 512}, {KGV_HEIGHT, 640}, {KGV_DROP_MM, 320}, {KGV_ENG_DROP, 320}, {KGV_PLOT_DROP, 320}}},
      {"drop of no fraction",
       [](MstFiles& f) {
         // With 1024 pixels on 500 mm the resolution is 2.048, and a drop of 100 pixels is 100 /
         // 1024 * 500 = 48.828125 mm. The exact value shows that the drop is not rounded to a
         // simple fraction of the repeat.
         f.bytesPerRow = 128;
         f.drop = 100;
         f.circumference = 500;
       },
       {{KGV_RES_Y, 2.048}, {KGV_DROP_MM, 48.828125}, {KGV_ENG_DROP, 48.828125}, {KGV_CIRCUMFERENCE, 500}}},
      {"open area, engraving width and mode",
       [](MstFiles& f) {
         // The open area is stored in hundredths, so 2550 reads as 25.5. The engraving width is
         // stored in pixels: 1000 of 40 micrometres are 40 mm. The mode is passed on unchanged.
         f.openArea = 2550;
         f.engraveWidth = 1000;
         f.engraveMode = 3;
       },
       {{KGV_OPEN_AREA, 25.5}, {KGV_ENG_WIDTH, 40}, {KGV_PLOT_WIDTH, 40}, {KGV_ENG_MODE, 3}}},
  };
  for (const Case& c : cases) {
    MstFiles files = Sample();
    c.change(files);
    mstfix::WriteTo(Mst(), files);
    HORV h = Open(Mst());
    for (auto [index, value] : c.expected) {
      // None of the expected values is -1, so a call that leaves the variable alone fails the
      // comparison.
      double got = -1;
      ORVFILE_GetParameter(h, index, got);
      EXPECT_NEAR(got, value, 1e-9) << c.what << ", parameter " << index;
      EXPECT_EQ(ORVFILE_GetValid(h, index), 1) << c.what << ", parameter " << index;
    }
    ORVFILE_DeleteHandle(h);
  }
}

TEST_F(MultiPartTest, NothingIsEverWrittenAndTheCompanionsAreOnlyRead) {
  mstfix::WriteTo(Mst(), Sample());
  const std::vector<std::string> before = Contents(Mst());
  // Opened for writing on purpose. In read-only mode the refusals below would say nothing about
  // the format.
  HORV h = Open(Mst(), 0);
  EXPECT_EQ(AccessModes(Mst()), std::vector<int>{O_RDWR});
  EXPECT_EQ(AccessModes(mstfix::Companion(Mst(), ".HD2")), std::vector<int>{O_RDONLY});
  EXPECT_EQ(AccessModes(mstfix::Companion(Mst(), ".HD1")), std::vector<int>{O_RDONLY});

  ORVERROR_ClearError();
  // Creating such a file is turned down by the return value alone, without an entry in the error
  // state.
  EXPECT_EQ(ORVFILE_CreateORV(h, 6, 80, 0, PUB_GREY8), 0);
  EXPECT_FALSE(ORVERROR_IsError());
  // The edit makes the parameters differ from the file, which gives the close below something to
  // save. It has to come before the list of writes.
  ORVFILE_SetParameter(h, KGV_PIXEL_X, DWORD{3}, 1);
  CBuffer row(10);
  row.Fill(10, 0x11);
  EXPECT_EQ(ORVFILE_KGVToHeader(h, PARSET_ENGRAVER), 1);
  // A header or row the format cannot store is refused, not reported written.
  DWORD length = 10;
  // The calls run in this order on one handle. The close comes last because the others need the
  // file open.
  const std::pair<const char*, std::function<int()>> writes[] = {
      {"WriteHeader", [&] { return ORVFILE_WriteHeader(h); }},
      {"WriteHeaderEx", [&] { return ORVFILE_WriteHeaderEx(h); }},
      {"WriteRowlenInfo", [&] { return ORVFILE_WriteRowlenInfo(h); }},
      {"WriteRow", [&] { return ORVFILE_WriteRow(h, 0, row, 10); }},
      {"WriteFullInformationRow", [&] { return ORVFILE_WriteFullInformationRow(h, 0, row, length); }},
      {"CloseORVEx after an edit", [&] { return ORVFILE_CloseORVEx(h); }},
  };
  for (const auto& [name, write] : writes) {
    // Cleared before each call, so that the error code found afterwards belongs to that call and
    // not to the one before.
    ORVERROR_ClearError();
    EXPECT_EQ(write(), 0) << name;
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE) << name;
  }
  EXPECT_EQ(ORVFILE_DeleteHandle(h), 1);
  // Compared after the handle is gone, so that anything written while closing or deleting would
  // show up too.
  EXPECT_EQ(Contents(Mst()), before);
}

TEST_F(MultiPartTest, CompanionsInLowerCaseAreFound) {
  // Row 5 can be found only with the run list, and its length only with the header, so a correct
  // read shows that both companions were picked up.
  mstfix::WriteTo(Mst("lower.mst"), Sample(), ".hd2", ".hd1");
  HORV h = Open(Mst("lower.mst"));
  CBuffer buffer(10);
  DWORD length = 0;
  ASSERT_EQ(ORVFILE_ReadRow(h, 5, buffer, length), 1);
  EXPECT_EQ(Bytes(buffer, length), mstfix::BitRow(3, 10));
  ORVFILE_DeleteHandle(h);
}

// Twice as wide as high: 150 columns of 75 pixels. Every other row holds
// data, the first 8 of its 16 pixels set.
TEST_F(MultiPartTest, TheOverviewShowsRowsAsColumnsAndPixelsBottomUp) {
  MstFiles f;
  f.bytesPerRow = 2;
  f.pixelSize = 100;     // 10 pixels per mm: 200 rows are 20 mm
  f.circumference = 10;  // 16 pixels on 10 mm
  // 100 runs of one data row and one empty row make 200 rows, with data on the even ones.
  f.runs.assign(100, {1, 1});
  // The length 2 is given because the second byte is zero and would otherwise end the string.
  f.dataRows.assign(100, std::string("\xFF\x00", 2));
  mstfix::WriteTo(Mst(), f);
  HORV h = Open(Mst());
  ASSERT_EQ(ORVFILE_GenerateOverview(h), 1);
  const BYTE* overview = ORVFILE_GetOverviewBuffer(h)->GetData();
  for (DWORD column = 0; column < 150; ++column) {
    // Each column shows row column * 200 / 150, rounded down: columns 0, 1, 2 and 3 show rows 0,
    // 1, 2 and 4. Even rows hold data.
    const bool data = (column * 200 / 150) % 2 == 0;
    for (DWORD line = 0; line < 150; ++line) {
      const bool set = data && line >= 37 && line < 75;
      ASSERT_EQ(overview[column + 150 * line], set ? 0 : 239) << "column " << column << " line " << line;
    }
  }
  ORVFILE_DeleteHandle(h);
}

TEST_F(MultiPartTest, BrokenFilesAreRefusedClearlyAndStayAsTheyWere) {
  struct Case {
    const char* what;
    // change alters the fixture before the files are written, and onDisk damages the written
    // files. A case can therefore break the contents, the files themselves, or both.
    std::function<void(MstFiles&)> change;
    std::function<void(const std::string& mst)> onDisk;
    DWORD code;
  };
  auto none = [](const std::string&) {};
  const Case cases[] = {
      {"no bytes per row", [](MstFiles& f) { f.bytesPerRow = 0; }, none, ERR_FILE_READ},
      {"no pixel size", [](MstFiles& f) { f.pixelSize = 0; }, none, ERR_FILE_READ},
      {"a run list of no rows", [](MstFiles& f) { f.runs = {{0, 0}}; }, none, ERR_FILE_READ},
      {"more rows than a pattern has",
       [](MstFiles& f) {
         // The two runs add up to 262140 rows. The single data row keeps Data() from generating
         // 131070 rows for a file that is to be refused anyway.
         f.runs = {{65535, 65535}, {65535, 65535}};
         f.dataRows = {std::string(10, '\0')};
       },
       none, ERR_FILE_READ},
      {"a run list shorter than the header says", [](MstFiles& f) { f.runPairs = 3; }, none, ERR_FILE_READ},
      {"a header of 49 bytes", [](MstFiles&) {},
       [](const std::string& mst) { fs::resize_file(mstfix::Companion(mst, ".HD2"), 49); }, ERR_FILE_READ},
      {"a missing run list", [](MstFiles&) {}, [](const std::string& mst) { fs::remove(mstfix::Companion(mst, ".HD1")); },
       ERR_FILE_OPEN},
      {"a header under two spellings", [](MstFiles&) {},
       [](const std::string& mst) {
         // Neither new name is the usual ".HD2", and the two differ only in case. With no way to
         // tell which header belongs to the pattern, the open must fail and not pick one. This
         // needs a file system that distinguishes case.
         const std::string header = orvtest::ReadFile(mstfix::Companion(mst, ".HD2"));
         fs::remove(mstfix::Companion(mst, ".HD2"));
         orvtest::WriteFile(mstfix::Companion(mst, ".hd2"), header);
         orvtest::WriteFile(mstfix::Companion(mst, ".Hd2"), header);
       },
       ERR_FILE_OPEN},
  };
  for (const Case& c : cases) {
    // The first 12 characters of the description name the files, so leftovers of one case cannot
    // serve as companions in the next. A new case must differ from the others within those
    // characters.
    const std::string mst = Mst((std::string(c.what).substr(0, 12) + ".MST").c_str());
    MstFiles files = Sample();
    c.change(files);
    mstfix::WriteTo(mst, files);
    c.onDisk(mst);
    // Read after the damage is done, so the comparison at the end covers just what the open did.
    const std::vector<std::string> before = Contents(mst);
    ORVERROR_ClearError();
    HORV h = ORVFILE_GetHandle(mst.c_str());
    // The open asks for write access, so that an attempt to repair or rewrite the file could
    // succeed and be noticed.
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER), 0) << c.what;
    EXPECT_EQ(ORVERROR_GetLastError(), c.code) << c.what;
    EXPECT_EQ(ORVERROR_GetLastErrorSource(), "CmstDorn") << c.what;
    ORVFILE_DeleteHandle(h);
    EXPECT_EQ(Contents(mst), before) << c.what;
  }
}

TEST_F(MultiPartTest, RowsBeyondThePatternOrItsBufferOrItsFileAreRefused) {
  MstFiles files = Sample();
  mstfix::WriteTo(Mst(), files);
  // Four stored rows of 10 bytes make 40. Row 5 lies at 30 to 39, so 35 bytes leave half of it.
  // The open still succeeds, and the fault appears when the row is read.
  fs::resize_file(Mst(), 35);  // row 5 is cut short
  HORV h = Open(Mst());
  CBuffer ten(10), nine(9);
  // In order: the first row past the end, the largest index, a 10-byte row for a 9-byte buffer,
  // and the row that the file cuts short.
  const struct {
    DWORD row;
    CBuffer* buffer;
  } cases[] = {{6, &ten}, {0xFFFFFFFF, &ten}, {0, &nine}, {5, &ten}};
  for (const auto& c : cases) {
    c.buffer->Fill(c.buffer->GetSize(), 0x5A);
    ORVERROR_ClearError();
    DWORD length = 0;
    EXPECT_EQ(ORVFILE_ReadRow(h, c.row, *c.buffer, length), 0) << c.row;
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ) << c.row;
    EXPECT_EQ(length, 0u);
  }
  // A buffer that is too small must be refused before any byte is copied, not filled as far as it
  // goes.
  EXPECT_EQ(Bytes(nine, 9), std::string(9, '\x5A'));
  ORVFILE_DeleteHandle(h);
}

}  // namespace
