// Tagged patterns through the exports: headers and parameters written back
// byte for byte in both byte orders, records made on demand, pictures read
// plain and run-length coded, and the files that must be refused.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "guarded_bytes.h"
#include "orv/machine_records.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "patternio/row_buffer.h"
#include "rigswitch/rigswitch.h"
#include "tagged/tag_rle.h"
#include "tagged_fixture.h"
#include "test_home.h"

namespace {

using tagfix::TaggedFile;

DWORD BigDword(const std::string& bytes, size_t at) {
  return DWORD(BYTE(bytes[at])) << 24 | DWORD(BYTE(bytes[at + 1])) << 16 | DWORD(BYTE(bytes[at + 2])) << 8 |
         BYTE(bytes[at + 3]);
}

std::vector<BYTE> Row(HORV h, DWORD r, ROWTYPE type) {
  CBuffer buffer(1024);
  DWORD length = 0;
  EXPECT_EQ(ORVFILE_ReadRowEx(h, r, buffer, length, type), 1) << "row " << r;
  const BYTE* p = static_cast<const BYTE*>(buffer.GetData());
  return std::vector<BYTE>(p, p + length);
}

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
  EXPECT_EQ(BigDword(after, engPosField), oldEnd);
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

// A random stream of packets in units of the given top: runs and literals of
// 0 to 40 units (past the 16 a short packet is written in), now and then cut
// inside its last packet; bytes for 8 bits, words high byte first for 16.
std::vector<BYTE> RandomStream(std::mt19937& random, unsigned top, size_t packets) {
  std::vector<unsigned> units;
  const unsigned first = random() % 8;
  if (first == 0) units = {0, static_cast<unsigned>(random() % top)};  // one value for the whole row
  if (first == 1) units = {top};                                       // stored unpacked
  for (size_t p = 0; p < packets; ++p) {
    const unsigned len = random() % 3 == 0 ? random() % 41 : random() % 10;
    const bool literal = random() % 2 == 0;
    if (p == 0 && first > 1 && !literal && len == 0) continue;  // would read as one value for the row
    units.push_back(literal ? top + len : len);
    for (unsigned k = 0; k < (literal ? len : 1); ++k) units.push_back(random() % top);
  }
  if (random() % 4 == 0 && !units.empty()) units.resize(random() % units.size());
  std::vector<BYTE> bytes;
  for (unsigned u : units) {
    if (top == 32768) bytes.push_back(static_cast<BYTE>(u >> 8));
    bytes.push_back(static_cast<BYTE>(u));
  }
  return bytes;
}

// Runs and literals of every length up to 20 units, each at every offset of
// the 16 units the vector walk computes its steps in, after a literal of 1 to
// 16 units that puts it there.
std::vector<BYTE> EveryLengthAtEveryOffset(unsigned top) {
  std::vector<unsigned> units;
  for (unsigned len = 0; len <= 20; ++len) {
    for (unsigned offset = 0; offset < 32; ++offset) {
      const unsigned filler = (offset % 16 + 32 - (units.size() + 1) % 16) % 16;
      units.push_back(top + (filler == 0 ? 16 : filler));
      for (unsigned k = 0; k < (filler == 0 ? 16 : filler); ++k) units.push_back(k + 1);
      const bool literal = offset >= 16;
      units.push_back(literal ? top + len : len);
      for (unsigned k = 0; k < (literal ? len : 1); ++k) units.push_back((7 * k + len) % top);
    }
  }
  std::vector<BYTE> bytes;
  for (unsigned u : units) {
    if (top == 32768) bytes.push_back(static_cast<BYTE>(u >> 8));
    bytes.push_back(static_cast<BYTE>(u));
  }
  return bytes;
}

// Two byte packets of every kind and length up to 17 units, one after the
// other, the first at every offset of the 16 units the vector walk computes
// its groups in, after a literal of 1 to 16 units that puts it there: the
// pairs one store holds and those it does not. pixels gets their sum.
std::vector<BYTE> EveryPairAtEveryOffset(DWORD& pixels) {
  std::vector<BYTE> units;
  pixels = 0;
  auto put = [&](bool literal, unsigned len) {
    units.push_back(static_cast<BYTE>(literal ? 128 + len : len));
    for (unsigned k = 0; k < (literal ? len : 1); ++k) units.push_back(static_cast<BYTE>(units.size() * 7 + len));
    pixels += len;
  };
  for (unsigned kinds = 0; kinds < 4; ++kinds)
    for (unsigned first = 0; first <= 17; ++first)
      for (unsigned second = 0; second <= 17; ++second)
        for (unsigned offset = 0; offset < 16; ++offset) {
          const unsigned filler = (offset + 32 - (units.size() + 1) % 16) % 16;
          put(true, filler == 0 ? 16 : filler);
          put(kinds & 1, first);
          put(kinds & 2, second);
        }
  return units;
}

// A run and a literal of every long byte length, each before a short literal
// of 1 to 7 units. pixels gets their sum.
std::vector<BYTE> EveryLongPacket(DWORD& pixels) {
  std::vector<BYTE> units;
  pixels = 0;
  for (unsigned len = 17; len < 128; ++len) {
    for (bool literal : {false, true}) {
      units.push_back(static_cast<BYTE>(literal ? 128 + len : len));
      for (unsigned k = 0; k < (literal ? len : 1); ++k) units.push_back(static_cast<BYTE>(units.size() * 5 + len));
      const unsigned filler = len % 7 + 1;
      units.push_back(static_cast<BYTE>(128 + filler));
      for (unsigned k = 0; k < filler; ++k) units.push_back(static_cast<BYTE>(k + 1));
      pixels += len + filler;
    }
  }
  return units;
}

// Against the packet walk into a cleared row, by every path, for streams and
// rows flush with a protected page at either end (a load or a store past them
// faults), into a row that held other bytes.
void ExpectRowDecodersAsThePacketWalk(const std::vector<BYTE>& stream, unsigned top, DWORD pixels) {
  const size_t unitBytes = top == 128 ? 1 : 2, units = stream.size() / unitBytes;
  std::vector<orv::VectorPath> paths = orvtest::VectorPathsHere();
  paths.push_back(orv::VectorPath::Scalar);
  std::vector<BYTE> expected(pixels * unitBytes, 0);
  if (top == 128) tagged::DecodeBytes(stream.data(), units, 0, expected.data(), 0, pixels);
  else tagged::DecodeStoredWords(stream.data(), units, 0, reinterpret_cast<WORD*>(expected.data()), 0, pixels);
  for (orv::VectorPath path : paths) {
    for (orvtest::GuardedBytes::Edge edge : orvtest::kEdges) {
      const orvtest::GuardedBytes in(stream, edge), row(std::vector<BYTE>(expected.size(), 0xA5), edge);
      if (top == 128) tagged::DecodeRowBytes(in.data(), units, row.data(), pixels, path);
      else tagged::DecodeRowStoredWords(in.data(), units, reinterpret_cast<WORD*>(row.data()), pixels, path);
      ASSERT_EQ(row.Bytes(), expected) << orv::VectorPathName(path) << ", "
                                       << (edge == orvtest::GuardedBytes::Edge::End ? "flush with the end"
                                                                                    : "flush with the start");
    }
  }
}

// The row decoders write short packets 16 units at a time and clear what the
// stream does not cover. Long streams span several blocks of the vector walk,
// which writes two short packets a store where one holds them.
TEST(TaggedDecoderTest, TheRowDecodersGiveThePixelsOfThePacketWalkAndTouchOnlyTheirRows) {
  std::mt19937 random(58);
  for (unsigned top : {128u, 32768u}) {
    for (int round = 0; round < 500; ++round) {
      const bool wide = round % 5 == 0;
      const std::vector<BYTE> stream = RandomStream(random, top, random() % (wide ? 900 : 60));
      const DWORD pixels = random() % 3 == 0 ? random() % 40 : random() % (wide ? 6000 : 700);
      SCOPED_TRACE(testing::Message() << (top == 128 ? "bytes" : "words") << ", round " << round << ", "
                                      << stream.size() << " bytes, " << pixels << " pixels");
      ExpectRowDecodersAsThePacketWalk(stream, top, pixels);
    }
    // A row shorter than the stream's 14644 pixels, as long and longer.
    const std::vector<BYTE> every = EveryLengthAtEveryOffset(top);
    for (DWORD pixels : {9000u, 14644u, 16000u}) {
      SCOPED_TRACE(testing::Message() << (top == 128 ? "bytes" : "words") << ", every length, " << pixels
                                      << " pixels");
      ExpectRowDecodersAsThePacketWalk(every, top, pixels);
    }
  }
  DWORD pixels = 0;
  const std::vector<BYTE> pairs = EveryPairAtEveryOffset(pixels);
  for (DWORD cut : {0u, 1u, 9u}) {
    SCOPED_TRACE(testing::Message() << "every pair, " << pixels - cut << " pixels");
    ExpectRowDecodersAsThePacketWalk(pairs, 128, pixels - cut);
  }
  // Long packets are written 32 pixels a store: rows and streams that end at
  // every point of the last ones.
  std::vector<BYTE> longs = EveryLongPacket(pixels);
  for (DWORD cut = 0; cut < 140; cut += 3) {
    SCOPED_TRACE(testing::Message() << "every long packet, " << pixels - cut << " pixels");
    ExpectRowDecodersAsThePacketWalk(longs, 128, pixels - cut);
  }
  for (size_t cut = 0; cut < 140; cut += 3) {
    SCOPED_TRACE(testing::Message() << "every long packet, the stream cut by " << cut << " units");
    ExpectRowDecodersAsThePacketWalk(std::vector<BYTE>(longs.begin(), longs.end() - cut), 128, pixels);
  }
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

// Screen 1 owns the values 0..3 at levels 200, 0, 255, 255; an overlay of
// screens 2 and 1 (levels at j + i x n) averages into them.
// The rows follow every change of their tables: another screen, no screen
// (a mask naming none leaves every entry 255), and a new graph, each read
// right after rows of the table before it.
TEST_F(TaggedFileTest, RowsReadAfterTheScreenOrTheGraphChangedTakeTheNewTable) {
  for (WORD bits : {WORD{8}, WORD{16}}) {
    SCOPED_TRACE(testing::Message() << bits << " bits");
    TaggedFile f;
    f.bitsPerPixel = bits;
    f.screens = 3;
    f.rows = tagfix::RandomPicture(6, 20, 11, 6);
    HORV h = Open(Write(f, bits == 16 ? "tables.D16" : "tables.D08"), 1);
    // Screen s owns the values 4 (s - 1) .. 4 s - 1; a value outside the selected screen reads 255.
    auto expect = [&](const char* what, ROWTYPE type, int screen, int graphValue) {
      const std::vector<BYTE> row = Row(h, 1, type);
      ASSERT_EQ(row.size(), 20u) << what;
      for (DWORD i = 0; i < 20; ++i) {
        const int v = f.rows[1][i], first = 4 * (screen - 1);
        const bool own = screen > 0 && v >= first && v < first + 4;
        const int level = type == ROW_RAW ? 255 - (v - first) : 255 - graphValue;
        EXPECT_EQ(row[i], own ? level : 255) << what << ", value " << v;
      }
    };
    ORVFILE_SetSchablonenindexEx(h, 2);
    expect("screen 2", ROW_RAW, 2, 0);
    ORVFILE_SetSchablonenindexEx(h, 4);
    expect("screen 3", ROW_RAW, 3, 0);
    ORVFILE_SetSchablonenindexEx(h, 1u << 20);
    expect("no screen", ROW_RAW, 0, 0);
    ORVFILE_SetSchablonenindexEx(h, 4);
    const WORD valid = 1;
    for (WORD graphValue : {WORD{100}, WORD{30}}) {
      ASSERT_EQ(ORVFILE_SetParameter(h, KGV_RASTER_TYPE, WORD{7}, valid), 1);
      for (WORD i = 0; i < 256; ++i) ASSERT_EQ(ORVFILE_SetRastergraph(h, i, graphValue, valid), 1);
      ASSERT_EQ(ORVFILE_SetGraphValues(h), 1);
      expect("a new graph", ROW_TRANSLATED, 3, graphValue);
    }
    ORVFILE_DeleteHandle(h);
  }
}

TEST_F(TaggedFileTest, OverlaysAverageIntoTheLevelsAndAGraphValueOf254GivesZero) {
  TaggedFile f;
  f.screens = 2;
  f.storedLevels = {55, 255, 0, 0};
  f.graphValue = 254;
  f.overlays = {{{2, 1}, {0, 1, 9}, {10, 100, 10, 100, 10, 40}, {0, 0, 0, 0, 0, 0}}};
  f.rows.assign(6, {});
  for (auto& row : f.rows)
    for (WORD i = 0; i < 20; ++i) row.push_back(i % 12);
  HORV h = Open(Write(f, "overlay.D08"), 1);
  const std::vector<BYTE> raw = Row(h, 0, ROW_RAW), graph = Row(h, 0, ROW_TRANSLATED);
  ASSERT_EQ(raw.size(), 20u);
  ASSERT_EQ(graph.size(), 20u);
  // 200 with 100 gives 150, 0 with 100 gives 100; screen 2's levels of 10 take no part.
  const int expectedRaw[12] = {150, 100, 255, 255, 255, 255, 255, 255, 255, -1, 255, 255};
  for (WORD v = 0; v < 12; ++v) {
    if (expectedRaw[v] >= 0) {
      EXPECT_EQ(raw[v], expectedRaw[v]) << "raw value " << v;
    }
    // 255 - 254 would be 1: 254 counts as 255. The overlay value 9 takes the graph too.
    EXPECT_EQ(graph[v], v < 4 || v == 9 ? 0 : 255) << "translated value " << v;
  }
  ORVFILE_DeleteHandle(h);
}

TEST_F(TaggedFileTest, TheTwoLevelTableCutsTheResampledLevelsAtTheLevel) {
  TaggedFile f;
  f.screens = 1;
  f.valuesPerScreen = 2;
  f.storedLevels = {255, 0};  // levels 0 and 255: resampled to 256 points, entry i is i
  f.rows = tagfix::RandomPicture(6, 20, 1, 9);
  HORV h = Open(Write(f, "twolevel.D08"), 1);
  for (WORD level : {0, 127, 254}) {
    BYTE table[256];
    std::memset(table, 0x11, sizeof table);
    EXPECT_EQ(ORVFILE_Recalculate2LVGraph(h, level, table), 1);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i <= level ? 255 : 0) << "level " << level << " entry " << i;
  }
  ORVFILE_DeleteHandle(h);
}

// Designs: A (screen 2, twice the rows), B (screen 1, run-length coded), D (screen 3, rows
// without pixels), C (no mask colour, last).
// Plain rows end within their image record: past it lie other records.
TEST_F(TaggedFileTest, PlainRowsBeyondTheirImageRecordAreNotReadFromTheRecordsBehind) {
  tagfix::MaskDesign shortDesign, behind;
  shortDesign.resX = 2.0;                                      // 12 rows declared
  shortDesign.rows = tagfix::RandomPicture(6, 20, 3, 31);      // 6 stored
  shortDesign.maskScreens = {2};
  behind.rows = tagfix::RandomPicture(6, 20, 3, 32);
  behind.maskScreens = {1};
  TaggedFile f;
  f.screens = 2;
  f.rows = tagfix::RandomPicture(6, 20, 7, 30);
  f.maskDesigns = {shortDesign, behind};
  HORV h = Open(Write(f, "short-design.D08"), 1);
  ORVFILE_SetSchablonenindexEx(h, 2);
  char row[20] = {};
  EXPECT_EQ(ORVFILE_MaskRow(h, row, 2, 20), 1);  // design row 4 of the 6 stored
  EXPECT_EQ(ORVFILE_MaskRow(h, row, 4, 20), 0);  // design row 8 lies in the record behind

  TaggedFile main;
  main.rows = tagfix::RandomPicture(3, 20, 7, 33);  // 6 rows declared
  main.maskDesigns = {behind};
  const std::string path = Write(main, "short-image.D08");
  HORV refused = ORVFILE_GetHandle(path.c_str());
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_OpenORVEx(refused, 1, PARSET_ENGRAVER), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
  EXPECT_NE(orvtest::ReadFile(ORVERROR_GetLogFilePath()).find("lie beyond its record"), std::string::npos);
  ORVFILE_DeleteHandle(refused);
}

TEST_F(TaggedFileTest, MaskRowsComeFromTheDesignOfTheSelectedScreen) {
  for (WORD bits : {8, 16}) {
    auto picture = [&](DWORD rows, unsigned seed) {
      std::vector<std::vector<WORD>> out = tagfix::RandomPicture(rows, 20, 3, seed);
      // Words carry a high byte that a swapped read would mask into the result.
      for (auto& row : out)
        for (WORD& v : row) v = static_cast<WORD>(v | (bits == 16 ? 0x0200 : 0));
      return out;
    };
    tagfix::MaskDesign a, b, c, d;
    a.resX = 2.0;
    a.rows = picture(12, 21);
    a.maskScreens = {2};
    a.compressed = bits == 16;  // plain 16-bit mask rows have no byte order to check against
    b.compressed = true;
    b.rows = picture(6, 22);
    b.maskScreens = {1};
    c.withMaskColour = false;
    c.rows = picture(6, 23);
    d.height = 0;
    d.rows.assign(6, {});
    d.maskScreens = {3};
    TaggedFile f;
    f.bitsPerPixel = bits;
    f.screens = 4;
    f.rows = tagfix::RandomPicture(6, 20, 7, 10);
    f.maskDesigns = {a, b, d, c};
    const std::string name = bits == 16 ? "mask.D16" : "mask.D08";
    HORV h = Open(Write(f, name), 1);
    struct Case {
      DWORD screens, row, rowBytes;
      int result;
      const std::vector<std::vector<WORD>>* design;  // null: the row stays
      DWORD designRow;
    } cases[] = {
        {1, 4, 20, 1, &b.rows, 4},   {2, 4, 20, 1, &a.rows, 8},  {2, 5, 5, 1, &a.rows, 10},
        {2, 6, 20, 0, nullptr, 0},   // design row 12 is beyond A's 12 rows
        {4, 2, 20, 1, nullptr, 0},   // D has no pixels to mask with
        {8, 2, 20, 1, nullptr, 0},   // no design masks screen 4: the last, C, has no mask colour
    };
    for (const Case& k : cases) {
      ORVFILE_SetSchablonenindexEx(h, k.screens);
      char row[24];
      for (int i = 0; i < 24; ++i) row[i] = static_cast<char>(0x40 + i);
      EXPECT_EQ(ORVFILE_MaskRow(h, row, k.row, k.rowBytes), k.result) << name << " screens " << k.screens;
      for (DWORD i = 0; i < 24; ++i) {
        int expected = 0x40 + static_cast<int>(i);
        if (k.design && i < k.rowBytes) {
          const WORD t = (*k.design)[k.designRow][i] & 3;
          expected = t == 0 ? 255 : t == 1 ? expected : 0;
        }
        ASSERT_EQ(BYTE(row[i]), expected) << name << " screens " << k.screens << " row " << k.row << " pixel " << i;
      }
    }
    ORVFILE_DeleteHandle(h);
  }
}

// Machine groups 3 and 4 expose: their parameters live in a 900/30 record at the exposer position.
TEST_F(TaggedFileTest, ExposerGroupsReadAndMakeTheExposerRecord) {
  struct Restore {
    ~Restore() { ORVDEVIC_OverrideMaschinenTypeForTests(nullptr); }
  } restore;
  const tagfix::Field speedField{80, 'd', KGV_ENG_SPEED};
  for (int group : {1, 3, 4}) {
    const SMASCHINENTYPE type{2, 0, group, 37};
    ORVDEVIC_OverrideMaschinenTypeForTests(&type);
    const bool exposer = group != 1;
    TaggedFile withExposer;
    withExposer.engraverSubTag = 30;
    withExposer.rows = tagfix::RandomPicture(6, 20, 7, 11);
    HORV h = Open(Write(withExposer, "exposer.D08"), 1);
    double speed = 0;
    ORVFILE_GetParameter(h, KGV_ENG_SPEED, speed);
    EXPECT_EQ(speed == tagfix::EngraverValue(speedField), exposer) << "group " << group;
    ORVFILE_DeleteHandle(h);

    // A file with only an engraver record gets an exposer record appended.
    TaggedFile f;
    f.rows = withExposer.rows;
    const std::string path = Write(f, "engraver.D08");
    const size_t oldEnd = orvtest::ReadFile(path).size();
    h = Open(path, 0);
    EXPECT_EQ(ORVFILE_WriteHeader(h), 1);
    ORVFILE_DeleteHandle(h);
    const std::string after = orvtest::ReadFile(path);
    const size_t k = f.valuesPerScreen, info1 = f.screenInfoPos + 10 + 74 + 2 * k, at = info1 + 10 + 6 + 2 * k;
    if (!exposer) {
      EXPECT_EQ(after.size(), oldEnd);
      EXPECT_EQ(BigDword(after, at + 64), 0u);
      continue;
    }
    ASSERT_EQ(after.size(), oldEnd + 10 + 668) << "group " << group;
    EXPECT_EQ(after.substr(oldEnd, 4), std::string("\x03\x84\x00\x1E", 4)) << "900/30";
    EXPECT_EQ(BigDword(after, at + 64), oldEnd) << "exposer position";
    EXPECT_EQ(BigDword(after, at + 60), f.engraverPos) << "engraver position";
    for (WORD s = 0; s <= f.screens; ++s) {
      const size_t kind = f.screenInfoPos + s * (10 + 74 + 2 * k) + 10 + 6 + 2 * k;
      EXPECT_EQ(after.substr(kind, 2), std::string("\x00\x02", 2)) << "machine kind of screen info " << s;
    }
  }
}

}  // namespace
