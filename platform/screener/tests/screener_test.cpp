/*
 * Checks the raster engine through its exported functions: output pixels against a plain reference
 * calculation, the share of set pixels per raster type, the place of rows in the raster, user
 * tiles, refused records and the dither noise. Tests start from AlignedRecord, change the fields
 * they need, open the engine and send rows through Raster or the row function itself. The engine
 * is one per process, so a new open replaces the previous settings and the fixture closes it after
 * each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "screener/screener.h"
#include "test_home.h"

namespace {

using Bytes = std::vector<BYTE>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A raster whose cell is exactly 16 x 16 machine pixels, upright.
tagSONFLYDATA AlignedRecord(WORD type, DWORD pixels) {
  tagSONFLYDATA r;
  r.wRasterType = type;
  r.dwInputPixels = pixels;
  r.dwOutputPixels = pixels;
  // 16 pixels per mm and 1 mm cells put one pixel on each place of the 16 x 16 spot tile, so
  // expected counts are whole numbers of places.
  r.dbResX = 16.0;
  r.dbResY = 16.0;
  r.dbRasterWidth = 10.0;  // 1 mm cells
  r.dbRasterAngle = 0.0;
  r.dwBytePerPixel = 1;
  return r;
}

// Rasters one row that must succeed and returns its count. The odd start value of set would show
// up if the engine left it unwritten; the source row 7 is arbitrary, as the engine ignores it.
DWORD Raster(const Bytes& src, Bytes& dst, DWORD runRow) {
  DWORD set = 0xDEAD;
  EXPECT_TRUE(ORVRST_RasterOneRow(src.data(), static_cast<DWORD>(src.size()), dst.data(),
                                  static_cast<DWORD>(dst.size()), 7, runRow, &set));
  return set;
}

class ScreenerTest : public orvtest::HomeTest {
 protected:
  // Without this an engine left open would carry over into the next test.
  void TearDown() override { ORVRST_CloseRasterEngine(); }
};

TEST_F(ScreenerTest, TypeZeroIsAThresholdOfTheNearestSourcePixel) {
  // A fixed seed gives the same rows on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  struct Case {
    DWORD in, out;
    DWORD bytes;
    BYTE keepGrey;
  };
  // The sizes reach different paths: 640 to 1283 has source runs of about 2 pixels and is picked
  // pixel by pixel, 960 to 1024 has runs of about 16 and is copied in blocks, and 4099 to 4099 is
  // one plain copy. The others cover packed bits, byte output when shrinking, and a single source
  // pixel spread over nine.
  for (const Case c : {Case{1000, 1000, 0, 0}, Case{997, 2501, 0, 0}, Case{3000, 701, 1, 0},
                       Case{640, 1283, 0, 1}, Case{960, 1024, 0, 1}, Case{4099, 4099, 0, 1}, Case{1, 9, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << " bytes " << c.bytes << " grey "
                                    << int(c.keepGrey));
    tagSONFLYDATA r = AlignedRecord(ORVRST_TYPE_THRESHOLD, c.in);
    r.dwOutputPixels = c.out;
    r.dwBytePerPixel = c.bytes;
    r.bKeepGrey = c.keepGrey;
    r.wThreshold = 100;
    ASSERT_TRUE(ORVRST_OpenRasterEngine(&r));
    Bytes src(c.in);
    for (auto& b : src) b = static_cast<BYTE>(rng());
    src[0] = 100;  // exactly the threshold: not set
    // Kept grey counts the nonzero pixels: many zeros, in runs and alone.
    if (c.keepGrey)
      for (size_t i = 0; i < src.size(); ++i)
        if (i % 3 == 0 || (i / 1000) % 2 == 1) src[i] = 0;
    // The filler shows writes past the row: it must survive in the three extra bytes and, for
    // packed bits, in everything after the last used byte.
    Bytes dst(c.out + 3, 0xEE);
    const DWORD set = Raster(src, dst, 3);
    Bytes want(c.out + 3, 0xEE);
    DWORD wantSet = 0;
    const bool bits = !c.bytes && !c.keepGrey;
    // Only the bytes holding pixels are cleared, including the padding bits of the last one: 2501
    // pixels use 313 bytes.
    if (bits) std::fill(want.begin(), want.begin() + (c.out + 7) / 8, 0);
    for (DWORD y = 0; y < c.out; ++y) {
      // The reference takes the source pixel under the output pixel's centre. For 997 to 2501, y =
      // 2 gives 0.997 and so pixel 0, y = 3 gives 1.395 and so pixel 1.
      const BYTE g = src[static_cast<size_t>(std::floor((y + 0.5) * c.in / c.out))];
      const bool on = g > 100;
      if (c.keepGrey) {
        want[y] = g;
        wantSet += g != 0;
      } else if (c.bytes) {
        want[y] = on ? 255 : 0;
        wantSet += on;
      } else {
        // The first pixel is the highest bit: y = 9 sets 0x40 in byte 1.
        if (on) want[y / 8] |= static_cast<BYTE>(0x80 >> (y % 8));
        wantSet += on;
      }
    }
    EXPECT_EQ(dst, want);
    EXPECT_EQ(set, wantSet);
  }
}

TEST_F(ScreenerTest, PeriodicTypesSetAboutTheGreyShareOfWholeCells) {
  const DWORD cells = 8, side = 16, pixels = cells * side;
  for (WORD type : {ORVRST_TYPE_ROUND, ORVRST_TYPE_SQUARE, ORVRST_TYPE_LINE, ORVRST_TYPE_RANDOM,
                    ORVRST_TYPE_ELLIPSE, ORVRST_TYPE_CROSS, ORVRST_TYPE_DIAMOND}) {
    SCOPED_TRACE(type);
    tagSONFLYDATA r = AlignedRecord(type, pixels);
    ASSERT_TRUE(ORVRST_OpenRasterEngine(&r));
    double last = -1.0;
    for (int g = 0; g <= 255; g += 15) {
      // Sixteen rows in sequence cover each tile row once, wherever they start. The random type
      // has no cell to complete, so it gets 320 rows, or 40960 pixels, to average over.
      const DWORD rows = type == ORVRST_TYPE_RANDOM ? 20 * side : side;
      Bytes src(pixels, static_cast<BYTE>(g)), dst(pixels);
      uint64_t set = 0;
      for (DWORD row = 0; row < rows; ++row) set += Raster(src, dst, 100 + row);
      const double share = static_cast<double>(set) / (rows * pixels);
      // The same rows meet the same thresholds at every grey, the random type included, so a
      // lighter grey can only add pixels.
      EXPECT_GE(share, last) << "grey " << g;
      // The tolerance allows for whole places: grey 15 sets 16 of 256, a share of 0.0625 against
      // 0.0588.
      EXPECT_NEAR(share, g / 255.0, type == ORVRST_TYPE_RANDOM ? 0.02 : 1.5 / 256) << "grey " << g;
      last = share;
    }
  }
}

TEST_F(ScreenerTest, RowsContinueTheRasterByTheirRunRow) {
  tagSONFLYDATA r = AlignedRecord(ORVRST_TYPE_ROUND, 160);
  ASSERT_TRUE(ORVRST_OpenRasterEngine(&r));
  Bytes src(160, 90), a(160), b(160), c(160);
  Raster(src, a, 5);
  Raster(src, b, 5 + 16);  // one cell further: the same place in the cell
  Raster(src, c, 5 + 8);   // half a cell further: another part of the dot
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);

  // Turned by 90 degrees a row runs down the cell column that an upright row
  // runs across: pixel y of run row r upright equals pixel r of row y turned.
  std::vector<Bytes> upright(16, Bytes(16)), turned(16, Bytes(16));
  Bytes s16(16, 90);
  // The ellipse weighs its two axes differently, so a raster that failed to turn would not match
  // by symmetry as a round dot could.
  tagSONFLYDATA q = AlignedRecord(ORVRST_TYPE_ELLIPSE, 16);
  ASSERT_TRUE(ORVRST_OpenRasterEngine(&q));
  for (DWORD row = 0; row < 16; ++row) Raster(s16, upright[row], row);
  q.dbRasterAngle = 90.0;
  // The engine works on its own copy of the record, so the new angle takes effect only with
  // another open.
  ASSERT_TRUE(ORVRST_OpenRasterEngine(&q));
  for (DWORD row = 0; row < 16; ++row) Raster(s16, turned[row], row);
  int differ = 0;
  // Turned by 90 degrees, v falls as the run row grows, so column y of the upright cell is found
  // in row 16 - y, with row 0 for y = 0.
  for (DWORD x = 0; x < 16; ++x)
    for (DWORD y = 0; y < 16; ++y) differ += upright[x][y] != turned[(16 - y) % 16][x];
  // The cosine of 90 degrees is not exactly 0 in doubles, so places on a tile boundary may fall
  // into the neighbour; 16 of the 256 pixels are allowed for that.
  EXPECT_LE(differ, 16) << "more than boundary pixels differ";
}

TEST_F(ScreenerTest, UserTileFromAGreyMap) {
  struct Case {
    const char* name;
    // A std::string with a given length is needed because the binary tile data starts with a zero
    // byte.
    std::string content;
  };
  // Thresholds 0, 64 / 128, 255 (255 scaled to 254, so white sets every place).
  for (const Case& c : {Case{"plain.pgm", "P2\n# tile\n2 2\n255\n0 64\n128 255\n"},
                        Case{"binary.pgm", std::string("P5 2 2 15\n") + std::string("\x00\x04\x08\x0F", 4)}}) {
    SCOPED_TRACE(c.name);
    orvtest::WriteFile(home_.File(c.name), c.content);
    tagSONFLYDATA r = AlignedRecord(ORVRST_TYPE_USER, 8);
    r.dbResX = r.dbResY = 2.0;  // a 2 x 2 tile is one 1 mm cell
    snprintf(r.szRasterPath, sizeof r.szRasterPath, "%s", home_.File(c.name).c_str());
    ASSERT_TRUE(ORVRST_OpenRasterEngine(&r));
    // Even rows meet thresholds 0 and 64 (68 in the binary tile), odd rows 128 (136) and 254. Grey
    // 100 therefore sets all of row 0 and nothing of row 1, and grey 1 passes only the 0 in every
    // other pixel of row 2.
    Bytes src(8, 100), dst(8);
    EXPECT_EQ(Raster(src, dst, 0), 8u);
    EXPECT_EQ(Raster(src, dst, 1), 0u);
    src.assign(8, 255);
    EXPECT_EQ(Raster(src, dst, 3), 8u);
    src.assign(8, 1);
    EXPECT_EQ(Raster(src, dst, 2), 4u);
    EXPECT_EQ(dst, (Bytes{255, 0, 255, 0, 255, 0, 255, 0}));
  }
}

TEST_F(ScreenerTest, RefusedRecordsKeepNothing) {
  orvtest::WriteFile(home_.File("good.pgm"), "P2 1 1 255 7\n");
  // One character above the longest file name that is accepted.
  const std::string longName(256, 'a');
  // A case with edit spoils one field of a round record. A case without it tests the user tile: a
  // path starting with "P" is the content of a tile to be written, any other is used as the path
  // itself.
  struct Case {
    const char* what;
    void (*edit)(tagSONFLYDATA&);
    std::string path;
  };
  const std::vector<Case> cases = {
      {"type 9", [](tagSONFLYDATA& r) { r.wRasterType = 9; }, ""},
      {"width 0", [](tagSONFLYDATA& r) { r.dbRasterWidth = 0; }, ""},
      {"width NaN", [](tagSONFLYDATA& r) { r.dbRasterWidth = kNaN; }, ""},
      {"res x negative", [](tagSONFLYDATA& r) { r.dbResX = -1; }, ""},
      {"res y infinite", [](tagSONFLYDATA& r) { r.dbResY = INFINITY; }, ""},
      {"angle NaN", [](tagSONFLYDATA& r) { r.dbRasterAngle = kNaN; }, ""},
      {"input 0", [](tagSONFLYDATA& r) { r.dwInputPixels = 0; }, ""},
      {"input too long", [](tagSONFLYDATA& r) { r.dwInputPixels = ORVRST_MAX_ROW + 1; }, ""},
      {"output 0", [](tagSONFLYDATA& r) { r.dwOutputPixels = 0; }, ""},
      {"output too long", [](tagSONFLYDATA& r) { r.dwOutputPixels = ORVRST_MAX_ROW + 1; }, ""},
      {"threshold 256", [](tagSONFLYDATA& r) { r.wRasterType = 0, r.wThreshold = 256; }, ""},
      {"no name", nullptr, home_.Path() + "/"},
      {"dot dot", nullptr, home_.Path() + "/.."},
      {"back slash", nullptr, home_.Path() + "/a\\good.pgm"},
      {"name too long", nullptr, home_.Path() + "/" + longName},
      {"missing", nullptr, home_.File("missing.pgm")},
      {"not grey", nullptr, "P3 1 1 255 1 2 3\n"},
      {"maxval 0", nullptr, "P2 1 1 0 0\n"},
      {"maxval 256", nullptr, "P2 1 1 256 0\n"},
      {"too wide", nullptr, "P2 257 1 255\n"},
      {"no height", nullptr, "P2 2 0 255\n"},
      {"short text", nullptr, "P2 2 2 255 1 2 3\n"},
      {"short binary", nullptr, "P5 2 2 255\n\x01\x02"},
      {"above maxval", nullptr, "P2 2 1 15 3 16\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tagSONFLYDATA good = AlignedRecord(ORVRST_TYPE_ROUND, 16);
    // A working engine is opened first, so the failing row call further down proves that the
    // refusal closed it and did not leave the old settings in use.
    ASSERT_TRUE(ORVRST_OpenRasterEngine(&good));
    tagSONFLYDATA r = AlignedRecord(ORVRST_TYPE_USER, 16);
    r.wRasterType = c.edit ? ORVRST_TYPE_ROUND : ORVRST_TYPE_USER;
    if (c.edit) c.edit(r);
    std::string path = c.path;
    if (!c.edit && path.rfind("P", 0) == 0) {  // tile content: write it first
      path = home_.File("tile" + std::to_string(n++) + ".pgm");
      orvtest::WriteFile(path, c.path);
    }
    snprintf(r.szRasterPath, sizeof r.szRasterPath, "%s", path.c_str());
    // Clearing the error ties the 2109 to this open and not to the case before.
    ORVERROR_ClearError();
    EXPECT_FALSE(ORVRST_OpenRasterEngine(&r));
    EXPECT_EQ(ORVERROR_GetLastError(), 2109u);
    Bytes src(16, 200), dst(16, 0xEE);
    DWORD set = 5;
    EXPECT_FALSE(ORVRST_RasterOneRow(src.data(), 16, dst.data(), 16, 0, 0, &set));
    EXPECT_EQ(set, 0u);
    EXPECT_EQ(dst, Bytes(16, 0xEE));
  }
  // After all the refusals a correct 1 x 1 tile must still open, which also shows that the user
  // type is not refused as such.
  tagSONFLYDATA r = AlignedRecord(ORVRST_TYPE_USER, 16);
  snprintf(r.szRasterPath, sizeof r.szRasterPath, "%s", home_.File("good.pgm").c_str());
  EXPECT_TRUE(ORVRST_OpenRasterEngine(&r));
}

TEST_F(ScreenerTest, OpenCorrectsNothingAndRowsNeedWholeBuffers) {
  tagSONFLYDATA r = AlignedRecord(ORVRST_TYPE_SQUARE, 100);
  r.dwOutputPixels = 77;
  r.dwBytePerPixel = 0;
  r.dbResX = 12.3;
  r.dbResY = 45.6;
  ASSERT_TRUE(ORVRST_OpenRasterEngine(&r));
  EXPECT_EQ(r.dwOutputPixels, 77u);
  EXPECT_EQ(r.dbResX, 12.3);
  EXPECT_EQ(r.dbResY, 45.6);

  Bytes src(100, 200), dst(10);  // 77 bits need 10 bytes
  // The start value is nonzero so that the zero expected after a failed call must have been
  // written by it.
  DWORD set = 9;
  EXPECT_FALSE(ORVRST_RasterOneRow(src.data(), 99, dst.data(), 10, 0, 0, &set));
  EXPECT_EQ(set, 0u);
  EXPECT_FALSE(ORVRST_RasterOneRow(src.data(), 100, dst.data(), 9, 0, 0, &set));
  EXPECT_TRUE(ORVRST_RasterOneRow(src.data(), 100, dst.data(), 10, 0, 0, &set));
  // 77 pixels fill nine bytes and five bits of the tenth, which are moved to the top and leave the
  // low three bits 0.
  EXPECT_EQ(dst[9] & 0x07, 0) << "padding bits stay clear";
  ORVRST_CloseRasterEngine();
  ORVRST_CloseRasterEngine();
  EXPECT_FALSE(ORVRST_RasterOneRow(src.data(), 100, dst.data(), 10, 0, 0, &set));
  EXPECT_EQ(set, 0u);
}

TEST_F(ScreenerTest, DitherIsBoundedAndRepeatsWithEachOpen) {
  tagSONFLYDATA r = AlignedRecord(ORVRST_TYPE_ROUND, 16);
  // The row is taken by value, so it is dithered in place in a copy and ramp stays unchanged for
  // the comparisons.
  auto dither = [](Bytes row, WORD v) {
    EXPECT_TRUE(ORVRST_DitherRowRandom(row.data(), row.data(), static_cast<DWORD>(row.size()), v));
    return row;
  };
  Bytes ramp(512);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<BYTE>(i);
  ASSERT_TRUE(ORVRST_OpenRasterEngine(&r));
  // The two are initialised in order, so first gets the noise right after the open and second the
  // stretch that follows.
  const Bytes first = dither(ramp, 20), second = dither(ramp, 20);
  EXPECT_NE(first, second) << "the noise runs on between rows";
  ASSERT_TRUE(ORVRST_OpenRasterEngine(&r));
  EXPECT_EQ(dither(ramp, 20), first);
  Bytes apart(512);
  ASSERT_TRUE(ORVRST_OpenRasterEngine(&r));
  ASSERT_TRUE(ORVRST_DitherRowRandom(ramp.data(), apart.data(), 512, 20));
  EXPECT_EQ(apart, first) << "in place and apart give the same";
  // Both ends must be seen to clamp, or the bound of 20 would be tested without ever reaching the
  // limits 0 and 255.
  bool clampedLow = false, clampedHigh = false;
  for (size_t i = 0; i < ramp.size(); ++i) {
    EXPECT_LE(std::abs(int(first[i]) - int(ramp[i])), 20);
    clampedLow |= ramp[i] < 5 && first[i] == 0;
    clampedHigh |= ramp[i] > 250 && first[i] == 255;
  }
  EXPECT_TRUE(clampedLow && clampedHigh);
  // Value 0 gives a span of 1, and any noise modulo 1 is 0, so the row comes back unchanged.
  EXPECT_EQ(dither(ramp, 0), ramp);
  // The largest value gives a span of 131071, far beyond the grey range; the call must still
  // succeed on a full row.
  EXPECT_EQ(dither(Bytes(64, 9), 65535).size(), 64u);
  // With the target one byte ahead, each write would replace a source byte not yet read.
  EXPECT_FALSE(ORVRST_DitherRowRandom(ramp.data(), ramp.data() + 1, 100, 3)) << "overlap";
}

}  // namespace
