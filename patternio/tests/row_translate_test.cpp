#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "guarded_bytes.h"
#include "tagged/row_translate.h"

namespace {

struct Table {
  std::string shape;
  WORD bits;
  std::vector<WORD> entries;
};

// Random tables (entries above a byte too), and tables shaped as one selected
// screen makes them: a run of values in entries of one fill, whose low byte
// alone decides (0x1FF reads as 0xFF), at either end, as wide as the entries
// a lookup of a run holds (128 of 8-bit pixels, 256 of 16-bit) and one wider,
// and of widths between the vector lookups' rows and pairs of rows.
std::vector<Table> Tables(std::mt19937& random) {
  std::vector<Table> tables;
  for (WORD bits : {WORD{8}, WORD{16}}) {
    Table t{"random", bits, std::vector<WORD>(bits == 16 ? 4096 : 256)};
    for (WORD& entry : t.entries) entry = static_cast<WORD>(random());
    tables.push_back(t);
  }
  struct Run {
    const char* shape;
    WORD bits;
    size_t first, count;
    WORD fill;
  } runs[] = {
      {"all fill", 16, 0, 0, 255},
      {"run at 0", 16, 0, 40, 255},
      {"run at the end", 16, 4000, 96, 255},
      {"140 in the middle", 16, 500, 140, 255},
      {"170 in the middle", 16, 700, 170, 255},
      {"200 in the middle", 16, 2000, 200, 255},
      {"250 in the middle", 16, 1500, 250, 255},
      {"256 in the middle", 16, 1000, 256, 0x1FF},
      {"257 in the middle", 16, 1000, 257, 255},
      {"256 up to the end", 16, 3840, 256, 7},
      {"run and one far value", 16, 100, 50, 255},
      {"all fill", 8, 0, 0, 0x1FF},
      {"4 at 0", 8, 0, 4, 255},
      {"17 in the middle", 8, 100, 17, 255},
      {"128 up to the end", 8, 128, 128, 0},
      {"129 in the middle", 8, 60, 129, 255},
  };
  for (const Run& run : runs) {
    Table t{run.shape, run.bits, std::vector<WORD>(run.bits == 16 ? 4096 : 256, run.fill)};
    for (size_t i = 0; i < run.count; ++i) t.entries[run.first + i] = static_cast<WORD>(random() % 255);
    if (std::string(run.shape) == "run and one far value") t.entries[3000] = 3;
    tables.push_back(t);
  }
  Table identity{"identity", 8, std::vector<WORD>(256)};
  for (size_t v = 0; v < 256; ++v) identity.entries[v] = static_cast<WORD>(v | (v & 1) << 8);
  tables.push_back(identity);
  // Graphs of a few levels: runs of one value, up to the last entry alone.
  struct Levels {
    const char* shape;
    std::vector<size_t> starts;
  } levels[] = {
      {"two levels at 128", {0, 128}},
      {"eight levels", {0, 3, 40, 41, 100, 170, 200, 254}},
      {"nine levels", {0, 3, 40, 41, 100, 170, 200, 230, 255}},
  };
  for (const Levels& l : levels) {
    Table t{l.shape, 8, std::vector<WORD>(256)};
    for (size_t r = 0; r < l.starts.size(); ++r)
      for (size_t v = l.starts[r]; v < 256; ++v) t.entries[v] = static_cast<WORD>(255 - 17 * r);
    tables.push_back(t);
  }
  // The fill at one end only: the other end's entry is part of the run.
  Table bothEnds{"fill after a run at 0 and a value at the end", 16, std::vector<WORD>(4096, 255)};
  for (size_t i = 0; i < 10; ++i) bothEnds.entries[i] = static_cast<WORD>(i);
  bothEnds.entries[4095] = 9;
  tables.push_back(bothEnds);
  return tables;
}

// Lengths 0 to 300, odd ones among them, and a few past the vector widths.
std::vector<size_t> Lengths() {
  std::vector<size_t> lengths(301);
  std::iota(lengths.begin(), lengths.end(), size_t{0});
  lengths.insert(lengths.end(), {size_t{1000}, size_t{8191}});
  return lengths;
}

// Every vector path against the scalar one: every table and length, rows flush
// with a protected page at either end (a load past the row faults), into a
// second row and in place.
TEST(RowTranslateTest, EveryVectorPathGivesTheBytesOfTheScalarOneAndReadsOnlyTheRow) {
  const std::vector<orv::VectorPath> paths = orvtest::VectorPathsHere();
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  std::mt19937 random(40);
  for (const auto& [shape, bits, table] : Tables(random)) {
    for (size_t pixels : Lengths()) {
      for (bool highFirst : {false, true}) {
        if (bits == 8 && highFirst) continue;
        SCOPED_TRACE(testing::Message() << shape << ", " << bits << " bits, " << pixels << " pixels, high first "
                                        << highFirst);
        std::vector<BYTE> in(pixels * bits / 8);
        for (BYTE& b : in) b = static_cast<BYTE>(random());
        std::vector<BYTE> expected(pixels);
        tagged::TranslateRow(in.data(), expected.data(), pixels, bits, table.data(), highFirst,
                             orv::VectorPath::Scalar);
        if (!in.empty()) {
          const WORD word = bits == 8 ? in[0] : highFirst ? WORD(in[0] << 8 | in[1]) : WORD(in[1] << 8 | in[0]);
          ASSERT_EQ(expected[0], static_cast<BYTE>(table[word & 0x0FFF])) << "the scalar path's own rule";
        }
        for (orv::VectorPath path : paths) {
          for (orvtest::GuardedBytes::Edge edge : orvtest::kEdges) {
            SCOPED_TRACE(testing::Message() << orv::VectorPathName(path) << ", flush with the "
                                            << (edge == orvtest::GuardedBytes::Edge::End ? "end" : "start"));
            const orvtest::GuardedBytes source(in, edge), row(pixels, edge);
            tagged::TranslateRow(source.data(), row.data(), pixels, bits, table.data(), highFirst, path);
            ASSERT_EQ(row.Bytes(), expected) << "into a second row";
            const orvtest::GuardedBytes inPlace(in, edge);
            tagged::TranslateRow(inPlace.data(), inPlace.data(), pixels, bits, table.data(), highFirst, path);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), inPlace.data())) << "in place";
          }
        }
      }
    }
  }
}

// A prepared table is kept while its table stays the same: every change of
// an entry, inside its run or outside it, and of the pixel size is seen.
TEST(RowTranslateTest, APreparedTableFollowsEveryChangeOfItsTable) {
  std::vector<orv::VectorPath> paths = orvtest::VectorPathsHere();
  paths.push_back(orv::VectorPath::Scalar);
  std::mt19937 random(3);
  std::vector<BYTE> in(2 * 300);
  for (BYTE& b : in) b = static_cast<BYTE>(random() & 0x0F);  // 16-bit pixels 0 .. 3855 with low bytes 0 .. 15
  in[0] = in[1] = 0x0F;                                         // 16-bit pixel 0x0F0F
  in[2] = 200;                                                  // 8-bit pixel 200
  for (orv::VectorPath path : paths) {
    SCOPED_TRACE(orv::VectorPathName(path));
    std::vector<WORD> table(4096, 255);
    for (size_t i = 0; i < 16; ++i) table[i] = static_cast<WORD>(i);
    tagged::PreparedTable prepared;
    auto expectRows = [&](WORD bits, const char* what) {
      const size_t pixels = bits == 16 ? in.size() / 2 : in.size();
      std::vector<BYTE> expected(pixels), row(pixels);
      tagged::TranslateRow(in.data(), expected.data(), pixels, bits, table.data(), false, orv::VectorPath::Scalar);
      prepared.Use(table.data(), bits, path);
      tagged::TranslateRow(in.data(), row.data(), pixels, prepared, false);
      EXPECT_EQ(row, expected) << what;
    };
    expectRows(16, "first use");
    table[3] = 99;
    expectRows(16, "an entry of the run changed");
    table[0x0F0F] = 7;
    expectRows(16, "an entry far from the run changed");
    expectRows(8, "the same entries as 8-bit pixels");
    table[200] = 1;
    expectRows(8, "an 8-bit entry changed");
  }
}

}  // namespace
