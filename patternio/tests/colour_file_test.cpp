// The colour file class: files it creates and writes read back, files written
// by the test from the byte layout read as laid out, and what it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "colour/col_tarn_file.h"
#include "colour_fixture.h"
#include "cut_file_reads.h"
#include "faultbook/faultbook.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"

namespace {

using colourfix::ColourFile;
using colourfix::Get16;
using colourfix::Get32;
using colourfix::PatternRow;

// With size 0 the buffer is as long as the bytes. Otherwise the shorter of the two lengths is
// copied, so a test can ask for a buffer that is larger or smaller than its contents.
std::unique_ptr<CBuffer> BufferWith(const std::string& bytes, DWORD size = 0) {
  auto b = std::make_unique<CBuffer>(size ? size : static_cast<DWORD>(bytes.size()));
  std::memcpy(b->GetData(), bytes.data(), std::min<size_t>(bytes.size(), b->GetSize()));
  return b;
}

// The buffer has exactly the row's length, but at least 1 byte for an empty row. A failed read
// gives a text that equals no expected row, so the comparison itself reports it.
std::string RowOf(CColTarnFile& f, DWORD row, ROWTYPE type = ROW_RAW) {
  CBuffer buffer(std::max<DWORD>(f.GetRowlen(row), 1));
  DWORD length = 0;
  if (!f.ReadRow(row, buffer, length, type)) return "<failed>";
  return std::string(reinterpret_cast<char*>(buffer.GetData()), length);
}

double Param(CColTarnFile& f, int index) {
  double v = 0.0;
  f.GetKGV()->GetParameter(index, v);
  return v;
}

class ColourFileTest : public orvtest::HomeTest {
 protected:
  // Set anew before each test, because one test below switches the header writing off and the
  // others count on their headers reaching the file.
  void SetUp() override { HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 1.0); }

  std::string Path(const std::string& name) { return home_.File(name); }

  // Opens a fixture the way the library's flows do.
  static bool OpenAndRead(CColTarnFile& f, int readOnly = 0) {
    // The order matters: the header is read through the open file, and the parameters are then
    // filled from that header. The chain stops at the first step that fails.
    return f.OpenORV(readOnly) && f.ReadHeader(PARSET_ENGRAVER) && f.HeaderToKGV(PARSET_ENGRAVER);
  }
};

// What a name extension implies for a new file: bytes per pixel, the size of the overview and the
// colour count stored at byte 28.
struct TypeCase {
  const char* name;
  DWORD bytesPerPixel;
  DWORD overview;
  WORD colours;
};
// The overview has 150 x 150 = 22500 pixels, so it takes 22500 or 90000 bytes. The size of its
// pixels isn't always that of the pattern: ".C15" has two bytes per pixel but an overview of one.
const TypeCase kTypes[] = {
    {"grey.GRT", 1, 22500, 256}, {"pal.C08", 1, 22500, 200},  {"rgb.C15", 2, 22500, 32768},
    {"rgb.C24", 4, 90000, 16384}, {"xyz.X24", 4, 90000, 16384},
};

TEST_F(ColourFileTest, CreatedFilesHaveTheirLayoutAndTheirRowsReadBack) {
  for (const TypeCase& t : kTypes) {
    SCOPED_TRACE(t.name);
    const std::string path = Path(t.name);
    const DWORD rows = 12, pixels = 9, rowBytes = t.bytesPerPixel * pixels;
    DWORD dataStart = 0;
    {
      CColTarnFile f(path.c_str());
      ASSERT_EQ(f.CreateORV(rows, pixels, 0, PUB_GREY8), 1);
      const std::string created = orvtest::ReadFile(path);
      // Without rows the file ends 2048 bytes behind its overview. The row data starts later, and
      // the space between is filled when rows are written.
      ASSERT_EQ(created.size(), t.overview + 2048);
      EXPECT_EQ(Get32(created, 4), rows);
      EXPECT_EQ(Get32(created, 8), pixels);
      EXPECT_EQ(Get32(created, 12), 0u);
      EXPECT_EQ(Get32(created, 16), 5000u);
      EXPECT_EQ(Get32(created, 20), 5000u);
      EXPECT_EQ(Get16(created, 28), t.colours);
      EXPECT_EQ(Get16(created, 30), 1);
      // Bytes 108 and 112 hold the positions of the raster and the separation block; 0 means that
      // there is none yet.
      EXPECT_EQ(Get32(created, 108), 0u);
      EXPECT_EQ(Get32(created, 112), 0u);
      // The data start is spread over a 32-bit base and three signed 16-bit offsets. Without the
      // casts to int16_t a negative offset would add up to 65535 instead of being subtracted.
      dataStart = Get32(created, 0) + static_cast<int16_t>(Get16(created, 100)) +
                  static_cast<int16_t>(Get16(created, 102)) + static_cast<int16_t>(Get16(created, 104));
      EXPECT_GE(dataStart, t.overview + 2048);
      // The start lies within 5000 bytes behind the created part. For a 22500-byte overview that
      // is 24548 .. 29548.
      EXPECT_LE(dataStart, t.overview + 7048);
      // From byte 256 on a new file holds zeros, the overview included.
      EXPECT_EQ(created.find_first_not_of('\0', 256), std::string::npos);

      // Header and blocks written before any row: the blocks must not sit
      // where the rows go.
      ASSERT_TRUE(OpenAndRead(f));
      EXPECT_EQ(f.GetDataStart(), dataStart);
      ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
      ASSERT_EQ(f.WriteHeader(), 1);
      for (DWORD r = 0; r < rows; ++r) {
        auto row = BufferWith(PatternRow(r, rowBytes));
        ASSERT_EQ(f.WriteRow(r, *row, rowBytes), 1);
      }
      ASSERT_EQ(f.CloseORV(), 1);
    }
    const std::string file = orvtest::ReadFile(path);
    // Rows follow each other without gaps or padding: with 36 bytes per row, row 3 starts 108
    // bytes behind the data start.
    for (DWORD r = 0; r < rows; ++r) EXPECT_EQ(file.substr(dataStart + r * rowBytes, rowBytes), PatternRow(r, rowBytes));
    const DWORD dataEnd = dataStart + rows * rowBytes;
    if (std::string(t.name) == "grey.GRT") {
      // Bit 2 of the word at byte 34 marks the raster block, and bit 4 of the word at byte 30 the
      // separation block. The positions are meaningful just when their bits are set.
      ASSERT_EQ(Get16(file, 34) & 2, 2) << "a grey file gets its raster block";
      const DWORD rasterPos = Get32(file, 108);
      EXPECT_GE(rasterPos, dataEnd);
      // The explicit length 9 brings the zero after the mark into the comparison; a plain literal
      // would stop before it.
      EXPECT_EQ(file.substr(rasterPos, 9), std::string("RSTDATEN\0", 9));
      if (Get16(file, 30) & 4) {
        const DWORD sepPos = Get32(file, 112);
        EXPECT_GE(sepPos, dataEnd);
        // Both blocks are 256 bytes long. Either may come first, but they must not overlap.
        EXPECT_TRUE(sepPos >= rasterPos + 256 || sepPos + 256 <= rasterPos);
      }
    } else {
      EXPECT_EQ(Get16(file, 34) & 2, 0);
      EXPECT_EQ(Get16(file, 30) & 4, 0);
    }

    CColTarnFile back(path.c_str());
    ASSERT_TRUE(OpenAndRead(back, 1));
    EXPECT_EQ(back.GetRowlen(3), rowBytes);
    EXPECT_EQ(back.GetRowpos(3), dataStart + 3 * rowBytes);
    // The pattern length counts row bytes and leaves header and blocks out: 12 rows of 9 bytes are
    // 108 for the grey file.
    EXPECT_EQ(back.GetRealPatternLength(), rows * rowBytes);
    for (DWORD r = 0; r < rows; ++r) EXPECT_EQ(RowOf(back, r), PatternRow(r, rowBytes)) << r;
    if (std::string(t.name) == "grey.GRT") {
      EXPECT_TRUE(back.Header().HasRasterBlock());
    }
  }
}

// The start is drawn for each file, so it must be read from the header and can't be worked out
// from the pattern's size.
TEST_F(ColourFileTest, CreatedFilesDrawTheirDataStartsAnew) {
  std::set<DWORD> starts;
  for (int i = 0; i < 4; ++i) {
    CColTarnFile f(Path("s" + std::to_string(i) + ".GRT").c_str());
    ASSERT_EQ(f.CreateORV(10, 10, 0, PUB_GREY8), 1);
    starts.insert(f.GetDataStart());
  }
  // Two draws may happen to agree, so the test asks for more than one value among the four and not
  // for four different ones.
  EXPECT_GT(starts.size(), 1u);
  // A 100-row, 200-pixel ".C24" file has rows of 800 bytes.
  CColTarnFile c24(Path("big.C24").c_str());
  ASSERT_EQ(c24.CreateORV(100, 200, 0, PUB_32BIT), 1);
  ASSERT_TRUE(OpenAndRead(c24));
  EXPECT_EQ(c24.GetRowlen(0), 800u);
  EXPECT_EQ(c24.GetRealPatternLength(), 80000u);
}

// Raw reads return the stored bytes, while translated reads pass each byte through the table that
// the raster block sets up.
TEST_F(ColourFileTest, TranslatedRowsGoThroughTheGraphTableOfTheRasterBlock) {
  ColourFile fx;
  fx.rows = 2;
  fx.pixels = 256;
  std::string ramp(256, '\0');
  // Pixel i has the value i, so the translated row shows the whole table in order.
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<char>(i);
  fx.rowData = {ramp, ramp};
  // Two rows of 256 bytes end at 512, and the block follows directly behind them.
  fx.raster.position = fx.DataStart() + 512;
  fx.raster.bytes = colourfix::RasterBlock(0, 100, 27.0f, 15.0f, 10.0f, 10.0f, {}, "");
  const std::string path = Path("two.GRT");
  colourfix::WriteTo(path, fx);

  // A cached row is translated on its way out of the cache: the rows in the
  // cache stay as stored.
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "uncached");
    CColTarnFile f(path.c_str());
    ASSERT_TRUE(OpenAndRead(f, 1));
    if (cached) {
      // 512 bytes hold both rows, so in the cached run the later reads can be served from memory.
      ASSERT_EQ(f.EnableReadCache(512, 0), 512u);
    }
    EXPECT_EQ(Param(f, KGV_RASTER_TYPE), 0.0);
    EXPECT_EQ(Param(f, KGV_RASTER_THRESHOLD), 100.0);
    // Row 1 comes up twice. Had its first translation changed the cached copy, the raw and the
    // second translated read would no longer match.
    for (DWORD row : {1u, 0u, 1u}) {
      const std::string translated = RowOf(f, row, ROW_TRANSLATED);
      ASSERT_EQ(translated.size(), 256u);
      // The threshold splits the table: values 0 .. 99 become 255, and values from 100 on become
      // 0.
      for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<BYTE>(translated[i]), i < 100 ? 255 : 0) << i;
      EXPECT_EQ(RowOf(f, row, ROW_RAW), ramp);
      // For this file the inverted row type returns the bytes as stored, without any change.
      EXPECT_EQ(RowOf(f, row, ROW_INVERTED), ramp);
    }
  }
}

// No colour format keeps a zoom: a grey file's, like every other's, is what
// its repeat height makes of its own height (the protocol prints it).
TEST_F(ColourFileTest, TheZoomIsTheRepeatHeightOverThePatternsHeight) {
  for (const char* name : {"zoom.GRT", "zoom.C08"}) {
    SCOPED_TRACE(name);
    ColourFile fx;
    fx.rows = 4;
    fx.pixels = 8;
    fx.rowData.assign(4, std::string(8, '\x40'));
    const std::string path = Path(name);
    colourfix::WriteTo(path, fx);
    CColTarnFile f(path.c_str());
    ASSERT_TRUE(OpenAndRead(f));
    const double height = Param(f, KGV_HEIGHT);
    // The height is the divisor in the next line, so the test stops here if it is 0.
    ASSERT_GT(height, 0.0);
    // The zoom is a percentage held within 0.1 .. 10000. A repeat height equal to the pattern's
    // height gives 100.
    EXPECT_NEAR(Param(f, KGV_ZOOM), std::clamp(Param(f, KGV_ENG_REPEAT_HEIGHT) / height * 100.0, 0.1, 10000.0), 1e-9);
  }
}

// The block stores some values in another form than the parameters: the type is one lower, a
// threshold of -2 reads as 127, and the file name carries no folder. The way back has to restore
// the stored form.
TEST_F(ColourFileTest, TheRasterBlockMapsIntoTheParametersAndBack) {
  ColourFile fx;
  fx.rows = 4;
  fx.pixels = 8;
  fx.rowData.assign(4, std::string(8, '\x40'));
  std::vector<WORD> graph(101);
  // The graph has 101 points, one per percent, scaled to 0 .. 255: point 50 is 50 x 255 / 100 =
  // 127 in whole numbers.
  for (int i = 0; i < 101; ++i) graph[i] = static_cast<WORD>(i * 255 / 100);
  fx.raster.position = fx.DataStart() + 32;
  fx.raster.bytes = colourfix::RasterBlock(6, -2, 30.0f, 45.0f, 12.0f, 8.0f, graph, "../../secret/user.pgm");
  const std::string path = Path("user.GRT");
  colourfix::WriteTo(path, fx);

  CColTarnFile f(path.c_str());
  ASSERT_TRUE(OpenAndRead(f));
  EXPECT_EQ(Param(f, KGV_RASTER_TYPE), 7.0);
  EXPECT_EQ(Param(f, KGV_RASTER_THRESHOLD), 127.0);
  EXPECT_EQ(Param(f, KGV_RASTER_WIDTH), 30.0);
  EXPECT_EQ(Param(f, KGV_RASTER_ANGLE), 45.0);
  EXPECT_EQ(Param(f, KGV_ENG_RES_X), 12.0);
  // The block has a single resolution for each direction. The one for x goes to both the engraver
  // and the plotter parameter.
  EXPECT_EQ(Param(f, KGV_PLOT_RES_X), 12.0);
  EXPECT_EQ(Param(f, KGV_ENG_RES_Y), 8.0);
  // Just the last part of the path in the block is taken, so folder names in a file have no effect
  // on where the raster file is looked for.
  EXPECT_EQ(f.GetKGV()->GetText(KGV_RASTER_FILENAME), "user.pgm");
  // The start values are the opposite of what is expected, so a call that sets nothing is noticed.
  WORD first = 1, last = 0;
  f.GetKGV()->GetRastergraph(0, first);
  f.GetKGV()->GetRastergraph(255, last);
  EXPECT_EQ(first, 0);
  // The 101 points are spread over 256 entries, so entry 255 takes the value of the last point.
  EXPECT_EQ(last, 255);

  // Written back, the name stays only when the raster file is in the set-up folder.
  ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  // No user.pgm is in the set-up folder yet, so the name is left out of the block.
  EXPECT_EQ(f.RasterBlock().Name(), "");
  EXPECT_EQ(f.Header().dwRasterPos, fx.raster.position) << "a placed block keeps its place";
  char folder[1024];
  HDWSETUP_GetDefaultPath(folder, sizeof(folder));
  // The file name is joined directly to the folder, which needs the returned path to end with its
  // separator.
  orvtest::WriteFile(std::string(folder) + "user.pgm", "P5 1 1 255\n\x80");
  f.GetKGV()->SetParameter(KGV_RASTER_FILENAME, "elsewhere/user.pgm", 1);
  ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  EXPECT_EQ(f.RasterBlock().Name(), "user.pgm");
  EXPECT_EQ(f.RasterBlock().nTypeMinusOne, 6);
  // The stored -2 comes back and not the 127 it was read as. Type 7 likewise returns to 6.
  EXPECT_EQ(f.RasterBlock().nThreshold, -2);
  EXPECT_EQ(f.RasterBlock().awGraph[100], 255);
  ASSERT_EQ(f.WriteHeader(), 1);
  const std::string file = orvtest::ReadFile(path);
  // The name sits 234 bytes into the block and ends with a zero.
  EXPECT_EQ(file.substr(fx.raster.position + 234, 9), std::string("user.pgm\0", 9));
}

TEST_F(ColourFileTest, BlocksThatCannotHoldRasterDataAreDropped) {
  struct Case {
    const char* what;
    int where;  // 0 behind the file, 1 on row 0, 2 behind the rows without the mark
  } cases[] = {{"behind the end of the file", 0}, {"on the rows", 1}, {"without its mark", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ColourFile fx;
    fx.rows = 4;
    fx.pixels = 64;
    fx.rowData.assign(4, std::string(64, '\x11'));
    // Four rows of 64 bytes take 256 bytes, as many as a raster block. A block placed on row 0
    // would cover the whole pattern.
    const DWORD dataEnd = fx.DataStart() + 4 * 64;
    fx.raster.bytes = colourfix::RasterBlock(0, 10, 27.0f, 15.0f, 10.0f, 10.0f, {}, "");
    fx.raster.position = c.where == 1 ? fx.DataStart() : dataEnd;
    if (c.where == 2) fx.raster.bytes[0] = 'X';
    std::string bytes = colourfix::Build(fx);
    if (c.where == 0) {
      // Cuts the block off the built file and points the header 100 bytes past the new end.
      bytes.resize(dataEnd);
      colourfix::Put32(bytes, 108, dataEnd + 100);
    }
    // Building the file laid the block over the rows. They are put back here, so the header points
    // at plain row bytes.
    if (c.where == 1) bytes.replace(fx.DataStart(), 64 * 4, std::string(64 * 4, '\x11'));
    const std::string path = Path("drop.GRT");
    orvtest::WriteFile(path, bytes);

    CColTarnFile f(path.c_str());
    ASSERT_TRUE(OpenAndRead(f));
    // A block that can't be used leaves neither its mark nor its position in the header, and the
    // file still opens with default raster values.
    EXPECT_FALSE(f.Header().HasRasterBlock());
    EXPECT_EQ(f.Header().dwRasterPos, 0u);
    EXPECT_EQ(Param(f, KGV_RASTER_TYPE), 1.0) << "the raster defaults";
    EXPECT_EQ(Param(f, KGV_RASTER_THRESHOLD), 127.0);
    // Written back, a new block goes behind the rows, not over them.
    ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
    // The old position must not be taken up again. In the second case it pointed at row 0, and
    // writing a block there would destroy the rows.
    EXPECT_GE(f.Header().dwRasterPos, dataEnd);
    ASSERT_EQ(f.WriteHeader(), 1);
    f.CloseORV();
    const std::string after = orvtest::ReadFile(path);
    EXPECT_EQ(after.substr(fx.DataStart(), 4 * 64), std::string(4 * 64, '\x11'));
  }
}

// A file with the short, old header must stay in that form: its overview starts at byte 100, so
// writing the longer header would run over it.
TEST_F(ColourFileTest, TheOldHeaderKeepsItsOverviewAndPaletteAndGetsNoBlocks) {
  ColourFile fx;
  fx.fullHeader = false;
  fx.colours = 200;
  fx.rows = 3;
  fx.pixels = 5;
  fx.overview.resize(22500);
  // 251 is prime, so the pattern doesn't repeat in step with lines of 150 pixels, and an overview
  // read from a shifted place is noticed.
  for (size_t i = 0; i < fx.overview.size(); ++i) fx.overview[i] = static_cast<char>(i % 251);
  fx.palette.resize(768);
  for (int i = 0; i < 768; ++i) fx.palette[i] = static_cast<char>(255 - i % 256);
  for (DWORD r = 0; r < 3; ++r) fx.rowData.push_back(PatternRow(r, 5));

  const std::string c08 = Path("old.C08");
  colourfix::WriteTo(c08, fx);
  {
    CColTarnFile f(c08.c_str());
    ASSERT_TRUE(OpenAndRead(f));
    EXPECT_FALSE(f.Header().IsFullLayout());
    EXPECT_EQ(f.GetDataStart(), fx.DataStart());
    // The qualified call goes past the override of this class, which gives palette files a
    // converted view, and returns the overview bytes as read.
    EXPECT_EQ(0, std::memcmp(f.CFileIO::GetOverviewBuffer()->GetData(), fx.overview.data(), 22500));
    // Entries are three bytes long in the order red, green, blue. Entry 1 is bytes 3 .. 5, so red
    // is 252 and blue is 250.
    EXPECT_EQ(f.GetPalettenEintrag(1).red, 255 - 3);
    EXPECT_EQ(f.GetPalettenEintrag(1).blue, 255 - 5);
    EXPECT_EQ(RowOf(f, 2), PatternRow(2, 5));
  }

  const std::string grt = Path("old.GRT");
  fx.colours = 256;
  fx.palette.clear();
  colourfix::WriteTo(grt, fx);
  const std::string before = orvtest::ReadFile(grt);
  CColTarnFile f(grt.c_str());
  ASSERT_TRUE(OpenAndRead(f));
  // Changing the drop gives the header a new value to write, so the following checks don't run on
  // an untouched file.
  f.GetKGV()->SetParameter(KGV_DROP, static_cast<DWORD>(2), 1);
  ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  EXPECT_FALSE(f.Header().HasRasterBlock());
  EXPECT_FALSE(f.Header().HasSepBlock());
  ASSERT_EQ(f.WriteHeader(), 1);
  f.CloseORV();
  const std::string after = orvtest::ReadFile(grt);
  ASSERT_EQ(after.size(), before.size()) << "nothing appended";
  // Bit 1 of the word at byte 30 is set in newly created files with the full header. It must stay
  // clear here, or the next reader would expect the longer layout.
  EXPECT_EQ(Get16(after, 30) & 1, 0);
  EXPECT_EQ(after.substr(100, 22500), before.substr(100, 22500)) << "the overview behind the old header";
  EXPECT_EQ(after.substr(fx.DataStart()), before.substr(fx.DataStart()));
}

// With the switch at 0, a grey file's WriteHeader still returns 1 but leaves the file as it was.
// Palette files are written as usual.
TEST_F(ColourFileTest, TheSetupSwitchKeepsGreyHeadersUnwrittenOnly) {
  HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 0.0);
  for (const char* name : {"keep.GRT", "write.C08"}) {
    SCOPED_TRACE(name);
    const std::string path = Path(name);
    CColTarnFile f(path.c_str());
    ASSERT_EQ(f.CreateORV(2, 2, 0, PUB_GREY8), 1);
    ASSERT_TRUE(OpenAndRead(f));
    const std::string before = orvtest::ReadFile(path);
    f.SetPalettenEintrag(0, Srgb{1, 2, 3});
    // KGV_PIXEL_X is the number of rows, which the header keeps at byte 4; that is where the 5
    // turns up below.
    f.GetKGV()->SetParameter(KGV_PIXEL_X, static_cast<DWORD>(5), 1);
    ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
    ASSERT_EQ(f.WriteHeader(), 1);
    f.CloseORV();
    const std::string after = orvtest::ReadFile(path);
    if (std::string(name) == "keep.GRT") {
      EXPECT_EQ(after, before);
    } else {
      EXPECT_EQ(Get32(after, 4), 5u);
      // With the full header the palette follows the 22500-byte overview and 256 bytes of header,
      // so entry 0 is at byte 22756.
      EXPECT_EQ(after.substr(22500 + 256, 3), "\x01\x02\x03");
    }
  }
}

// Each case opens without trouble and fails when the header is read, with a code that tells a
// broken separation block from other unreadable content.
TEST_F(ColourFileTest, BadHeadersAreRefusedWithTheirCode) {
  struct Case {
    const char* what;
    const char* name;
    DWORD code;
  } cases[] = {
      {"a file shorter than the header", "short.GRT", ERR_FILE_READ},
      {"rows beyond 4 GiB", "huge.C24", ERR_FILE_READ},
      {"a palette cut short", "cut.C08", ERR_FILE_READ},
      {"a separation block out of range", "sep.GRT", ERR_BAD_SEPARATION_HEADER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ColourFile fx;
    fx.rows = 2;
    fx.pixels = 4;
    fx.rowData.assign(2, "abcd");
    std::string bytes;
    // The case number comes from the position in the array. This needs c to be a reference,
    // because a copy would lie outside the array.
    switch (&c - cases) {
      case 0: bytes = std::string(50, '\0'); break;
      case 1:
        fx.bytesPerPixel = 4;
        fx.overviewBytes = 90000;
        fx.rowData.clear();
        // 2^28 pixels of 4 bytes make rows of 2^30 bytes, and four of them come to 2^32, the first
        // total that 32 bits can't hold. The row data is cleared so that the test file stays
        // small.
        fx.pixels = 0x10000000;
        fx.rows = 4;
        bytes = colourfix::Build(fx);
        break;
      // A palette has 768 bytes, and the file ends after 100 of them.
      case 2: bytes = colourfix::Build(fx).substr(0, 22500 + 256 + 100); break;
      case 3: {
        fx.sep.position = fx.DataStart() + 8;
        fx.sep.bytes = colourfix::PlainSepBlock(2, 4);
        colourfix::PutF(fx.sep.bytes, 60, 3.0f);  // resolution below 5
        bytes = colourfix::Build(fx);
        break;
      }
    }
    const std::string path = Path(c.name);
    orvtest::WriteFile(path, bytes);
    CColTarnFile f(path.c_str());
    ASSERT_EQ(f.OpenORV(1), 1);
    // Opening is not part of the check. An error left from it would hide whether ReadHeader sets
    // the code itself.
    ORVERROR_ClearError();
    EXPECT_EQ(f.ReadHeader(PARSET_ENGRAVER), 0);
    EXPECT_EQ(ORVERROR_GetLastError(), c.code);
  }
}

// An empty pattern with no resolution is accepted, and each value that would be a quotient becomes
// 0. The later steps change one count at a time.
TEST_F(ColourFileTest, ZeroCountsAndResolutionsReachNoDivision) {
  ColourFile fx;
  fx.rows = 0;
  fx.pixels = 0;
  fx.resX = 0;
  fx.resY = 0;
  fx.drop = 3;
  const std::string path = Path("zero.GRT");
  colourfix::WriteTo(path, fx);
  CColTarnFile f(path.c_str());
  ASSERT_TRUE(OpenAndRead(f));
  for (int index : {KGV_WIDTH, KGV_HEIGHT, KGV_DROP_MM}) EXPECT_EQ(Param(f, index), 0.0) << index;
  f.GetKGV()->SetParameter(KGV_ENG_REPEAT_HEIGHT, 0.0, 1);
  f.GetKGV()->SetParameter(KGV_PIXEL_Y, static_cast<DWORD>(0), 1);
  EXPECT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  // The header had a drop of 3, but with 0 pixels in a row there is nothing to shift by, so it
  // becomes 0.
  EXPECT_EQ(f.Header().dwDropPx, 0u);
  EXPECT_EQ(f.GenerateOverview(), 1);
  // 239 is the background of the grey overview. It is also what a full 255 would give: 255 x 240 /
  // 256, cut to a whole number.
  EXPECT_EQ(f.CFileIO::GetOverviewBuffer()->GetByte(0), 239);
  // With no rows there is no row length to size a window by, so no cache is made.
  EXPECT_EQ(f.EnableReadCache(1000, 0), 0u);
  CBuffer buffer(16);
  DWORD length = 0;
  EXPECT_EQ(f.ReadRow(0, buffer, length, ROW_RAW), 0);

  // Pixels but no repeat height: the drop is kept, folded into the row.
  f.GetKGV()->SetParameter(KGV_PIXEL_Y, static_cast<DWORD>(10), 1);
  f.GetKGV()->SetParameter(KGV_DROP, static_cast<DWORD>(13), 1);
  EXPECT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  // 13 pixels in a row of 10 are the same shift as 13 mod 10 = 3.
  EXPECT_EQ(f.Header().dwDropPx, 3u);
}

TEST_F(ColourFileTest, TheDropFollowsTheRepeatOfTheParameterSet) {
  const std::string path = Path("drop.C15");
  CColTarnFile f(path.c_str());
  ASSERT_EQ(f.CreateORV(20, 1000, 0, PUB_16BIT), 1);
  ASSERT_TRUE(OpenAndRead(f));
  CKGVParameter& kgv = *f.GetKGV();
  kgv.SetParameter(KGV_ENG_REPEAT_HEIGHT, 100.0, 1);
  kgv.SetParameter(KGV_ENG_DROP, 33.4, 1);
  ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  EXPECT_EQ(f.Header().dwDropPx, 334u);  // 1000 x 33.4 / 100 + 0.5, truncated
  DWORD drop = 0;
  kgv.GetParameter(KGV_DROP, drop);
  // KGVToHeader also puts the worked-out drop back into the parameters, so header and parameter
  // set agree.
  EXPECT_EQ(drop, 334u);
  kgv.SetParameter(KGV_RES_X, 12.5, 1);
  ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  // The header keeps the resolution as a whole number of thousandths: 12.5 becomes 12500.
  EXPECT_EQ(f.Header().dwResX, 12500u);
}

// A refused write must leave the file byte for byte as it was. The cases break one condition each;
// the last part covers refusals that concern the file as a whole.
TEST_F(ColourFileTest, BadWritesAreRefusedAndWriteNothing) {
  ColourFile fx;
  fx.rows = 3;
  fx.pixels = 6;
  fx.bytesPerPixel = 2;
  fx.colours = 32768;
  // Six pixels of two bytes make rows of 12 bytes. The written 0x77 differs from the stored 0x5A,
  // so a single stray byte shows in the final comparison.
  fx.rowData.assign(3, std::string(12, '\x5A'));
  const std::string path = Path("bad.C15");
  colourfix::WriteTo(path, fx);
  const std::string before = orvtest::ReadFile(path);

  struct Case {
    const char* what;
    DWORD row, length, bufferSize;
  } cases[] = {
      {"a row at the row count", 3, 12, 12},
      {"a row shorter than the row length", 1, 11, 12},
      {"a row longer than the row length", 1, 13, 13},
      {"a buffer shorter than the row", 1, 12, 8},
      {"an empty row: its place keeps what it held", 1, 0, 12},
  };
  CColTarnFile f(path.c_str());
  ASSERT_TRUE(OpenAndRead(f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ORVERROR_ClearError();
    auto buffer = BufferWith(std::string(c.bufferSize, '\x77'));
    EXPECT_EQ(f.WriteRow(c.row, *buffer, c.length), 0);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
  }
  f.CloseORV();
  EXPECT_EQ(orvtest::ReadFile(path), before);

  // A data start inside the information text: neither rows nor header go out.
  fx.dataStart = 22500 + 1500;
  const std::string inside = Path("inside.C15");
  // The created part of such a file ends at 22500 + 2048 = 24548, so a data start of 24000 lies
  // inside it. Rows written there would cover the text, and a header written back would cover
  // rows.
  colourfix::WriteTo(inside, fx);
  const std::string insideBefore = orvtest::ReadFile(inside);
  CColTarnFile g(inside.c_str());
  ASSERT_TRUE(OpenAndRead(g));
  auto row = BufferWith(std::string(12, '\x77'));
  ORVERROR_ClearError();
  EXPECT_EQ(g.WriteRow(0, *row, 12), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
  EXPECT_EQ(g.WriteHeader(), 0);
  // The two refusals have different codes: the row fails as a write error, the header because of
  // the start position.
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_BAD_START_POSITION);
  g.CloseORV();
  EXPECT_EQ(orvtest::ReadFile(inside), insideBefore);

  // A pattern whose rows would pass 4 GiB is not created.
  const std::string huge = Path("huge.C24");
  CColTarnFile h(huge.c_str());
  ORVERROR_ClearError();
  // 70000 x 70000 x 4 bytes are 19.6 billion. Cut to 32 bits this would be 2420130816, which looks
  // like a possible size, so the check has to work on the full product.
  EXPECT_EQ(h.CreateORV(70000, 70000, 0, PUB_32BIT), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
  EXPECT_FALSE(std::filesystem::exists(huge));
}

// The plotter fields come in with the file and have no part in the engraver parameters set here.
// They must survive the round trip and not be reset.
TEST_F(ColourFileTest, AGreyFileWrittenBackForEngravingKeepsItsPlotterBlock) {
  ColourFile fx;
  fx.rows = 4;
  fx.pixels = 8;
  fx.rowData.assign(4, std::string(8, '\x40'));
  fx.sep.position = fx.DataStart() + 4 * 8;
  fx.sep.bytes = colourfix::PlainSepBlock(4, 8);
  std::string& b = fx.sep.bytes;
  colourfix::Put16(b, 78, 3);  // plots done
  colourfix::Put16(b, 82, 1);  // complete plotter group
  // Nine floats at bytes 128 .. 163, each with a different value from 138 to 170, so a swapped or
  // shifted field is found.
  for (size_t off = 128; off < 164; off += 4) colourfix::PutF(b, off, 10.0f + off);
  colourfix::Put16(b, 164, 2);
  const std::string path = Path("plot.GRT");
  colourfix::WriteTo(path, fx);

  CColTarnFile f(path.c_str());
  ASSERT_TRUE(OpenAndRead(f));
  ASSERT_EQ(f.KGVToHeader(PARSET_ENGRAVER), 1);
  ASSERT_EQ(f.WriteHeader(), 1);
  ASSERT_EQ(f.CloseORV(), 1);
  const std::string file = orvtest::ReadFile(path);
  ASSERT_EQ(Get16(file, 30) & 4, 4) << "the block stays";
  // The position is taken from the written header and not from the fixture, so the check also
  // holds if the block has moved.
  const std::string block = file.substr(Get32(file, 112), 256);
  EXPECT_EQ(block.substr(78, 2), b.substr(78, 2));
  EXPECT_EQ(block.substr(82, 2), b.substr(82, 2));
  // 38 bytes cover the nine floats and the 16-bit value behind them at byte 164.
  EXPECT_EQ(block.substr(128, 38), b.substr(128, 38));
}

TEST_F(ColourFileTest, CreateMakesNoEmptyPatternAndReplacesNoReadOnlyFile) {
  for (auto [rows, pixels] : {std::pair<DWORD, DWORD>{0, 10}, {10, 0}}) {
    const std::string path = Path("empty.GRT");
    CColTarnFile f(path.c_str());
    ORVERROR_ClearError();
    EXPECT_EQ(f.CreateORV(rows, pixels, 0, PUB_GREY8), 0) << rows << " x " << pixels;
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
    // The sizes are checked before anything is made on disk, so a refused creation leaves no empty
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // The mode bits decide, also for root, which may write any file.
  const std::string path = Path("kept.C08");
  {
    CColTarnFile f(path.c_str());
    ASSERT_EQ(f.CreateORV(4, 4, 0, PUB_PAL8), 1);
  }
  const std::string before = orvtest::ReadFile(path);
  ::chmod(path.c_str(), 0444);
  CColTarnFile f(path.c_str());
  ORVERROR_ClearError();
  // The new size, 8 x 8, differs from the existing 4 x 4. A file replaced in spite of its mode
  // would fail the comparison below.
  EXPECT_EQ(f.CreateORV(8, 8, 0, PUB_PAL8), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_LOCKED);
  EXPECT_EQ(orvtest::ReadFile(path), before);
  ::chmod(path.c_str(), 0644);
}

TEST_F(ColourFileTest, CachedReadsAndCachedWritesGiveTheSameRows) {
  // 33 pixels of two bytes are 66 bytes per row, so the caches below are sized for seven rows, 462
  // bytes, out of 50.
  const DWORD rows = 50, rowBytes = 2 * 33;
  const std::string path = Path("cache.C15");
  {
    CColTarnFile f(path.c_str());
    ASSERT_EQ(f.CreateORV(rows, 33, 0, PUB_16BIT), 1);
    ASSERT_TRUE(OpenAndRead(f));
    EXPECT_EQ(f.EnableWriteCache(7 * rowBytes, 0), 7 * rowBytes);
    for (DWORD r = 0; r < rows; ++r) {
      // Leaving row 20 out makes row 21 follow row 19, so the cache meets a gap in the middle and
      // a step back at the end. The rows must still reach their own places.
      if (r == 20) continue;  // out of order: written last
      auto row = BufferWith(PatternRow(r, rowBytes));
      ASSERT_EQ(f.WriteRow(r, *row, rowBytes), 1) << r;
    }
    auto row = BufferWith(PatternRow(20, rowBytes));
    ASSERT_EQ(f.WriteRow(20, *row, rowBytes), 1);
    // Closing writes the rows that wait in the cache. The file is opened again below, so the rows
    // compared there come from disk.
    ASSERT_EQ(f.CloseORV(), 1);
  }
  CColTarnFile f(path.c_str());
  ASSERT_TRUE(OpenAndRead(f, 1));
  // Five bytes more than seven rows: the size need not be a multiple of the row length, and the
  // answer is still the size asked for.
  ASSERT_EQ(f.EnableReadCache(7 * rowBytes + 5, 0), 7 * rowBytes + 5);
  std::vector<DWORD> order;
  for (DWORD r = 0; r < rows; ++r) order.push_back(r);
  for (DWORD r = rows; r-- > 0;) order.push_back(r);
  // Steps of 7 modulo 50 go 0, 7 .. 49, then 6, 13 and so on, which keeps jumping just past a
  // window of seven rows.
  for (DWORD r = 0; r < 3 * rows; r += 7) order.push_back(r % rows);
  for (DWORD r : order) ASSERT_EQ(RowOf(f, r), PatternRow(r, rowBytes)) << r;
}

// A row is read straight into the caller's row: a file that ends inside a
// row must not hand out that row's missing bytes.
TEST_F(ColourFileTest, AFileCutInsideARowGivesTheRowsBeforeTheCutAndRefusesTheRest) {
  ColourFile fx;
  fx.rows = 6;
  fx.pixels = 40;
  for (DWORD r = 0; r < fx.rows; ++r) fx.rowData.push_back(PatternRow(r, fx.pixels));
  cutfile::ExpectRowsUpToTheCut(Path("cut.GRT"), colourfix::Build(fx), fx.rowData, 3);
}

TEST_F(ColourFileTest, OverviewPixelsOfSmallPictures) {
  // 3 rows of 2 pixels at equal resolutions: 150 columns, 100 lines; column c
  // shows row c / 50, lines 0 .. 49 show pixel 1 and 50 .. 99 pixel 0.
  struct Case {
    const char* name;
    DWORD bytesPerPixel;
  } cases[] = {{"ov.GRT", 1}, {"ov.C08", 1}, {"ov.C15", 2}, {"ov.C24", 4}, {"ov.X24", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColourFile fx;
    fx.bytesPerPixel = c.bytesPerPixel;
    fx.overviewBytes = c.bytesPerPixel == 4 ? 90000 : 22500;
    fx.rows = 3;
    fx.pixels = 2;
    std::vector<std::string> pixels(3);
    // Byte k of pixel p in row r is 40r + 100p + 7k, so each position has its own value: row 1,
    // pixel 1, byte 1 is 147. The fourth byte of a four-byte pixel stays 0.
    for (DWORD r = 0; r < 3; ++r) {
      std::string row;
      for (DWORD p = 0; p < 2; ++p)
        for (DWORD k = 0; k < c.bytesPerPixel; ++k) row += static_cast<char>(c.bytesPerPixel == 4 && k == 3 ? 0 : 40 * r + 100 * p + 7 * k);
      fx.rowData.push_back(row);
    }
    if (std::string(c.name) == "ov.X24") fx.rowData = {std::string("\0\0\xFF\0\0\0\xFF\0", 8), std::string(8, '\0'), std::string(8, '\0')};
    fx.palette.resize(768);
    // Entry i becomes the grey {i, i, i}, so a palette lookup must give the index back in each
    // colour.
    for (int i = 0; i < 768; ++i) fx.palette[i] = static_cast<char>(i / 3);
    const std::string path = Path(c.name);
    colourfix::WriteTo(path, fx);
    CColTarnFile f(path.c_str());
    ASSERT_TRUE(OpenAndRead(f));
    ASSERT_EQ(f.GenerateOverview(), 1);
    const BYTE* ov = f.CFileIO::GetOverviewBuffer()->GetData();
    auto stored = [&](DWORD row, DWORD pixel, DWORD k) {
      return static_cast<BYTE>(fx.rowData[row][pixel * c.bytesPerPixel + k]);
    };
    for (DWORD j : {0u, 49u, 50u, 99u}) {
      for (DWORD col : {0u, 49u, 50u, 149u}) {
        const DWORD row = col / 50, pixel = j < 50 ? 1 : 0, at = col + 150 * j;
        switch (c.bytesPerPixel) {
          case 1: {
            const BYTE v = stored(row, pixel, 0);
            // Grey values are scaled into 0 .. 239, so 140 becomes 131. A ".C08" overview keeps
            // the palette index unchanged, because scaling it would point to another colour.
            EXPECT_EQ(ov[at], std::string(c.name) == "ov.GRT" ? v * 240 / 256 : v) << col << "," << j;
            break;
          }
          case 2: {
            const WORD v = static_cast<WORD>(stored(row, pixel, 0) | (stored(row, pixel, 1) << 8));
            // Three five-bit parts are weighted into one grey value. For row 0, pixel 1 the bytes
            // 100 and 107 give 27492: the middle bits add 121, the top bits 19 and the low bits 9,
            // in total 149.
            const int expected = ((v >> 2) & 248) * 144 / 256 + ((v >> 7) & 248) * 3 / 32 + (v & 31) * 72 / 32;
            EXPECT_EQ(ov[at], expected) << col << "," << j;
            break;
          }
          case 4:
            if (std::string(c.name) == "ov.C24") {
              for (DWORD k = 0; k < 4; ++k) EXPECT_EQ(ov[4 * at + k], stored(row, pixel, k)) << col << "," << j;
            } else if (row == 0) {
              // Pure Z, converted to RGB: no red, full blue.
              EXPECT_EQ(ov[4 * at], 0);
              EXPECT_EQ(ov[4 * at + 2], 255);
            }
            break;
        }
      }
    }
    if (c.bytesPerPixel < 4) {
      EXPECT_EQ(ov[150 * 100], 239) << "below the picture";
    }
    if (std::string(c.name) == "ov.C08") {
      // The palette view: index i becomes {i, i, i, 0} with this palette.
      CBuffer* view = f.GetOverviewBuffer();
      ASSERT_NE(view, nullptr);
      ASSERT_GE(view->GetSize(), 90000u);
      EXPECT_EQ(view->GetByte(0), ov[0]);
      EXPECT_EQ(view->GetByte(2), ov[0]);
      EXPECT_EQ(view->GetByte(3), 0);
      DWORD width = 0, height = 0;
      EXPECT_EQ(f.GetOverviewBufferEx(&width, &height), view);
      // The sizes reported are those of the pattern, 3 rows by 2 pixels, and not the 150 x 100
      // pixels drawn in the overview.
      EXPECT_EQ(width, 3u);
      EXPECT_EQ(height, 2u);
    }
  }
}

}  // namespace

namespace {

// The same round trip as above, but through handles alone: the file class has to be found from the
// name, and the second handle must read what the first one wrote.
TEST_F(ColourFileTest, TheExportsCreateWriteCloseAndReadAGreyFile) {
  const std::string path = Path("api.GRT");
  const DWORD rows = 6, pixels = 40;
  HORV h = ORVFILE_CreateORVEx(path.c_str(), rows, pixels, 0, PUB_GREY8);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(ORVFILE_GetFiletype(h), FT_GRT);
  for (DWORD r = 0; r < rows; ++r) {
    auto row = BufferWith(PatternRow(r, pixels));
    ASSERT_EQ(ORVFILE_WriteRow(h, r, *row, pixels), 1);
  }
  ASSERT_EQ(ORVFILE_CloseORVEx(h), 1);

  h = ORVFILE_GetHandle(path.c_str());
  ASSERT_NE(h, 0u);
  ASSERT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
  DWORD value = 0;
  ORVFILE_GetParameter(h, KGV_PIXEL_X, value);
  // The parameter set counts rows as KGV_PIXEL_X, so 6 is expected here and not 40.
  EXPECT_EQ(value, rows);
  CBuffer buffer(pixels);
  for (DWORD r = 0; r < rows; ++r) {
    DWORD length = 0;
    ASSERT_EQ(ORVFILE_ReadRowEx(h, r, buffer, length, ROW_RAW), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), length), PatternRow(r, pixels));
  }
  EXPECT_EQ(ORVFILE_DeleteHandle(h), 1);
}

}  // namespace
