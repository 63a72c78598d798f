// Tagged patterns through the exports: headers and parameters written back
// byte for byte in both byte orders, records made on demand, pictures read
// plain and run-length coded, and the files that must be refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "patternio/row_buffer.h"
#include "tagged/tag_rle.h"
#include "tagged_fixture.h"
#include "test_home.h"

namespace {

using tagfix::TaggedFile;

class TaggedFileTest : public orvtest::HomeTest {
 protected:
  std::string Write(TaggedFile& f, const std::string& name) {
    const std::string path = home_.File(name);
    orvtest::WriteFile(path, tagfix::Build(f));
    return path;
  }
  HORV Open(const std::string& path, int readOnly, PARAMETERSET set = PARSET_ENGRAVER) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_NE(h, 0u);
    EXPECT_EQ(ORVFILE_OpenORVEx(h, readOnly, set), 1) << path;
    return h;
  }
};

TEST_F(TaggedFileTest, HeaderAndParametersWriteBackByteIdenticalInBothByteOrders) {
  for (bool big : {true, false}) {
    TaggedFile f;
    f.big = big;
    f.rows = tagfix::RandomPicture(6, 20, 7, 1);
    const std::string path = Write(f, big ? "order.D08" : "orderle.D08");
    const std::string before = orvtest::ReadFile(path);
    HORV h = Open(path, 0);
    double speed = 0;
    ORVFILE_GetParameter(h, KGV_ENG_SPEED, speed);
    const tagfix::Field speedField{80, 'd', KGV_ENG_SPEED};
    EXPECT_EQ(speed, tagfix::EngraverValue(speedField));
    EXPECT_EQ(ORVFILE_KGVToHeader(h, PARSET_ENGRAVER), 1);
    EXPECT_EQ(ORVFILE_WriteHeader(h), 1);
    ORVFILE_DeleteHandle(h);
    EXPECT_TRUE(orvtest::ReadFile(path) == before) << (big ? "MM" : "II");

    // One changed parameter changes only its eight bytes.
    h = Open(path, 0);
    const double changed = speed + 0.5;
    ORVFILE_SetParameter(h, KGV_ENG_SPEED, changed, WORD{1});
    ORVFILE_KGVToHeader(h, PARSET_ENGRAVER);
    ORVFILE_WriteHeader(h);
    ORVFILE_DeleteHandle(h);
    const std::string after = orvtest::ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    const size_t at = f.engraverPos + 10 + 80;
    for (size_t i = 0; i < after.size(); ++i) {
      if (i < at || i >= at + 8) {
        ASSERT_EQ(after[i], before[i]) << "offset " << i;
      }
    }
    EXPECT_NE(after.substr(at, 8), before.substr(at, 8));
  }
}

TEST_F(TaggedFileTest, ParametersAndLevelsComeFromTheRecords) {
  TaggedFile f;
  f.rows = tagfix::RandomPicture(6, 20, 7, 2);
  HORV h = Open(Write(f, "params.G08"), 1);
  DWORD rows = 0, pixels = 0, drop = 0;
  WORD threshold = 0, type = 0;
  ORVFILE_GetParameter(h, KGV_PIXEL_X, rows);
  ORVFILE_GetParameter(h, KGV_PIXEL_Y, pixels);
  ORVFILE_GetParameter(h, KGV_DROP, drop);
  ORVFILE_GetParameter(h, KGV_RASTER_THRESHOLD, threshold);
  ORVFILE_GetParameter(h, KGV_RASTER_TYPE, type);
  EXPECT_EQ(rows, 6u);
  EXPECT_EQ(pixels, 20u);
  EXPECT_EQ(drop, 4u);
  EXPECT_EQ(threshold, 127);  // stored 325
  EXPECT_EQ(type, 4);         // file code 3
  char remark[1024] = {};
  ORVFILE_GetParameter(h, KGV_REMARK, remark);
  EXPECT_STREQ(remark, "Ein Muster");
  EXPECT_EQ(ORVFILE_GetSchablonenanzahl(h), 2);
  EXPECT_STREQ(ORVFILE_GetScreenName(h, 2), "2");
  ORVFILE_DeleteHandle(h);
}

TEST_F(TaggedFileTest, AMissingEngraverRecordIsMadeAndAppended) {
  TaggedFile f;
  f.withEngraver = false;
  f.rows = tagfix::RandomPicture(6, 20, 7, 3);
  const std::string path = Write(f, "ondemand.D08");
  const size_t oldEnd = orvtest::ReadFile(path).size();
  HORV h = Open(path, 0);
  EXPECT_EQ(ORVFILE_WriteHeader(h), 1);
  ORVFILE_DeleteHandle(h);
  const std::string after = orvtest::ReadFile(path);
  ASSERT_EQ(after.size(), oldEnd + 10 + 668);
  // Tag 900/20 at the old end, and the screen info of screen 1 points at it.
  EXPECT_EQ(static_cast<unsigned char>(after[oldEnd]), 900 >> 8);
  EXPECT_EQ(static_cast<unsigned char>(after[oldEnd + 1]), 900 & 0xFF);
  EXPECT_EQ(after[oldEnd + 3], 20);
  const size_t info1 = f.screenInfoPos + 10 + 74 + 2 * f.valuesPerScreen;
  const size_t engPosField = info1 + 10 + 6 + 2 * f.valuesPerScreen + 60;
  const DWORD stored = DWORD(BYTE(after[engPosField])) << 24 | DWORD(BYTE(after[engPosField + 1])) << 16 |
                       DWORD(BYTE(after[engPosField + 2])) << 8 | BYTE(after[engPosField + 3]);
  EXPECT_EQ(stored, oldEnd);
  // Read back after reopening: the appended record now carries the parameters.
  h = Open(path, 1);
  double resX = 0;
  ORVFILE_GetParameter(h, KGV_ENG_RES_X, resX);
  EXPECT_GT(resX, 0.0);
  ORVFILE_DeleteHandle(h);
}

struct PictureCase {
  const char* name;
  WORD bits;
  bool compressed;
  bool big;
};

TEST_F(TaggedFileTest, RandomPicturesReadBackAsStoredThroughIdentityLevels) {
  const PictureCase cases[] = {
      {"plain.D08", 8, false, true}, {"packed.D08", 8, true, false}, {"plain.D16", 16, false, true},
      {"packed.D16", 16, true, true}, {"plain.G08", 8, false, false},
  };
  for (const PictureCase& c : cases) {
    for (bool cached : {false, true}) {
      TaggedFile f;
      f.big = c.big;
      f.compressed = c.compressed;
      f.bitsPerPixel = c.bits;
      f.rows = tagfix::RandomPicture(6, 20, 7, 4);
      // Screen 1 takes values 0..7 at level 255 - stored 0..7; identity needs level = value,
      // so the test maps back through 255 - output.
      f.valuesPerScreen = 8;
      f.screens = 1;
      std::vector<std::vector<WORD>> stored = f.rows;
      if (c.bits == 16) {
        for (auto& row : stored)
          for (WORD& v : row) v |= 0xF000;  // the high nibble is ignored
      }
      f.rows = stored;
      HORV h = Open(Write(f, std::string(cached ? "c" : "u") + c.name), 1);
      if (cached) {
        EXPECT_NE(ORVFILE_EnableReadCache(h, 4096, 0), 0u) << c.name;
      }
      CBuffer buffer(1024);
      for (DWORD r = 0; r < 6; ++r) {
        DWORD length = 0;
        ASSERT_EQ(ORVFILE_ReadRowEx(h, r, buffer, length, ROW_RAW), 1) << c.name << " row " << r;
        ASSERT_EQ(length, 20u) << c.name;
        const BYTE* out = static_cast<const BYTE*>(buffer.GetData());
        for (DWORD i = 0; i < 20; ++i) {
          ASSERT_EQ(255 - out[i], stored[r][i] & 0x0FFF) << c.name << " row " << r << " pixel " << i;
        }
      }
      DWORD length = 0;
      EXPECT_EQ(ORVFILE_ReadRowEx(h, 6, buffer, length, ROW_RAW), 0);
      CBuffer small(4);
      EXPECT_EQ(ORVFILE_ReadRowEx(h, 0, small, length, ROW_RAW), 0);
      ORVFILE_DeleteHandle(h);
    }
  }
}

// Screens 1, 2, 3 own the values 0..3, 4..7, 8..11; only screen 2 selected.
TEST_F(TaggedFileTest, UnselectedScreensTranslateTo255AndAWrongRowTypeKeepsTheTable) {
  TaggedFile f;
  f.screens = 3;
  f.rows = tagfix::RandomPicture(6, 20, 11, 6);
  HORV h = Open(Write(f, "screens.D08"), 1);
  ORVFILE_SetSchablonenindexEx(h, 2);
  EXPECT_EQ(ORVFILE_GetSchablonenindexEx(h), 2u);
  CBuffer buffer(64);
  DWORD length = 0;
  ASSERT_EQ(ORVFILE_ReadRowEx(h, 1, buffer, length, ROW_RAW), 1);
  const std::string raw(reinterpret_cast<const char*>(buffer.GetData()), length);
  for (DWORD i = 0; i < 20; ++i) {
    const WORD v = f.rows[1][i];
    EXPECT_EQ(BYTE(raw[i]), v >= 4 && v < 8 ? 255 - (v - 4) : 255) << "value " << v;
  }
  ASSERT_EQ(ORVFILE_ReadRowEx(h, 1, buffer, length, ROW_INVERTED), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), length), raw);
  ORVFILE_DeleteHandle(h);
}

TEST(TaggedDecoderTest, FormsAndPacketsDecodeAsStored) {
  const BYTE packets[] = {3, 9, 130, 4, 5};
  BYTE out[8] = {};
  tagged::DecodeBytes(packets, sizeof packets, 0, out, 0, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), std::string("\x09\x09\x09\x04\x05", 5));
  std::memset(out, 0, sizeof out);
  tagged::DecodeBytes(packets, sizeof packets, 0, out, 0, 4);
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(out[4], 0);  // the literal is cut after the 4
  const BYTE single[] = {0, 7};
  tagged::DecodeBytes(single, 2, 0, out, 0, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), std::string(8, '\x07'));
  const BYTE unpacked[] = {128, 1, 2, 3};
  tagged::DecodeBytes(unpacked, 4, 0, out, 0, 3);
  EXPECT_EQ(out[2], 3);
  // A stream that ends early leaves the rest as it was: no read past its end.
  const BYTE cut[] = {200};
  std::memset(out, 0x55, sizeof out);
  tagged::DecodeBytes(cut, 1, 0, out, 0, 8);
  EXPECT_EQ(out[0], 0x55);
  EXPECT_EQ(tagged::DecodeBytes(nullptr, 0, 0, out, 0, 1), tagged::kDecodeMissing);
  const WORD words[] = {3, 0x123, 32768 + 1, 0xFFF};
  WORD wout[4] = {};
  tagged::DecodeWords(words, 4, 0, wout, 0, 4);
  EXPECT_EQ(wout[2], 0x123);
  EXPECT_EQ(wout[3], 0xFFF);
}

// Every one: no handle opens it, nothing hangs, the file stays as it was.
TEST_F(TaggedFileTest, BrokenFilesAreRefusedAndLeftUnchanged) {
  struct Breakage {
    const char* what;
    size_t (*at)(const TaggedFile&);
    std::string bytes;
  };
  auto u32 = [](DWORD v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  const Breakage cases[] = {
      {"no design", [](const TaggedFile& f) { return size_t{f.designPos}; }, std::string("\x02\x59", 2)},
      {"design length past the file", [](const TaggedFile& f) { return size_t{f.designPos + 6}; }, u32(0xFFFFFFF6)},
      {"rows out of range", [](const TaggedFile& f) { return size_t{f.designPos + 10 + 102}; },
       std::string("\x41\x70\x00\x00\x00\x00\x00\x00", 8)},
      {"screen info chain loops",
       [](const TaggedFile& f) { return size_t{f.screenInfoPos + 10 + 6 + 2 * 4 + 52}; }, ""},
      {"level count past its record", [](const TaggedFile& f) { return size_t{f.screenInfoPos + 10 + 4}; },
       std::string("\x7F\xFF", 2)},
      {"no screen info", [](const TaggedFile& f) { return size_t{f.screenInfoPos - 10 - 28 + 10 + 4}; }, u32(0)},
  };
  for (const Breakage& c : cases) {
    TaggedFile f;
    f.rows = tagfix::RandomPicture(6, 20, 7, 5);
    std::string bytes = tagfix::Build(f);
    const size_t at = c.at(f);
    // A loop: the chain's last next position back to its first.
    const std::string patch = c.bytes.empty() ? u32(f.screenInfoPos) : c.bytes;
    size_t where = at;
    if (c.bytes.empty()) where = f.screenInfoPos + 2 * (10 + 74 + 8) + 10 + 6 + 8 + 52;
    bytes.replace(where, patch.size(), patch);
    const std::string path = home_.File("broken.D08");
    orvtest::WriteFile(path, bytes);
    HORV h = ORVFILE_GetHandle(path.c_str());
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER), 0) << c.what;
    EXPECT_EQ(ORVFILE_WriteHeader(h), 0) << c.what;
    ORVFILE_DeleteHandle(h);
    EXPECT_TRUE(orvtest::ReadFile(path) == bytes) << c.what;
  }
}

}  // namespace
