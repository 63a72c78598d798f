#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tagged/row_translate.h"

namespace {

struct Table {
  std::string shape;
  WORD bits;
  std::vector<WORD> entries;
};

// Random tables (entries above a byte too), and 16-bit tables shaped as one
// selected screen makes them: a run of values in entries of one fill, whose
// low byte alone decides (0x1FF reads as 0xFF), at either end, as wide as the
// 256 entries a permute holds and one wider.
std::vector<Table> Tables(std::mt19937& random) {
  std::vector<Table> tables;
  for (WORD bits : {WORD{8}, WORD{16}}) {
    Table t{"random", bits, std::vector<WORD>(bits == 16 ? 4096 : 256)};
    for (WORD& entry : t.entries) entry = static_cast<WORD>(random());
    tables.push_back(t);
  }
  struct Run {
    const char* shape;
    size_t first, count;
    WORD fill;
  } runs[] = {
      {"all fill", 0, 0, 255},
      {"run at 0", 0, 40, 255},
      {"run at the end", 4000, 96, 255},
      {"256 in the middle", 1000, 256, 0x1FF},
      {"257 in the middle", 1000, 257, 255},
      {"256 up to the end", 3840, 256, 7},
      {"run and one far value", 100, 50, 255},
  };
  for (const Run& run : runs) {
    Table t{run.shape, 16, std::vector<WORD>(4096, run.fill)};
    for (size_t i = 0; i < run.count; ++i) t.entries[run.first + i] = static_cast<WORD>(random() % 255);
    if (std::string(run.shape) == "run and one far value") t.entries[3000] = 3;
    tables.push_back(t);
  }
  // The fill at one end only: the other end's entry is part of the run.
  Table bothEnds{"fill after a run at 0 and a value at the end", 16, std::vector<WORD>(4096, 255)};
  for (size_t i = 0; i < 10; ++i) bothEnds.entries[i] = static_cast<WORD>(i);
  bothEnds.entries[4095] = 9;
  tables.push_back(bothEnds);
  return tables;
}

// The vector paths against the scalar one: every table, lengths around the
// vector widths, into a second row and in place.
TEST(RowTranslateTest, TheFastestPathGivesTheBytesOfTheScalarOne) {
  std::mt19937 random(40);
  for (const auto& [shape, bits, table] : Tables(random)) {
    for (size_t pixels : {size_t{0}, size_t{1}, size_t{15}, size_t{31}, size_t{32}, size_t{33}, size_t{63},
                          size_t{64}, size_t{65}, size_t{127}, size_t{1000}, size_t{8191}}) {
      for (bool highFirst : {false, true}) {
        SCOPED_TRACE(testing::Message() << shape << ", " << bits << " bits, " << pixels << " pixels, high first "
                                        << highFirst);
        std::vector<BYTE> in(pixels * bits / 8);
        for (BYTE& b : in) b = static_cast<BYTE>(random());
        std::vector<BYTE> expected(pixels + 1, 0xA5), fast(pixels + 1, 0xA5);
        tagged::TranslateRow(in.data(), expected.data(), pixels, bits, table.data(), highFirst,
                             tagged::TranslatePath::Scalar);
        tagged::TranslateRow(in.data(), fast.data(), pixels, bits, table.data(), highFirst);
        EXPECT_EQ(fast, expected) << "into a second row";
        EXPECT_EQ(fast.back(), 0xA5) << "nothing written past the row";
        std::vector<BYTE> inPlace = in;
        tagged::TranslateRow(inPlace.data(), inPlace.data(), pixels, bits, table.data(), highFirst);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end() - 1, inPlace.begin())) << "in place";
        if (!in.empty() && bits == 16) {
          const WORD word = highFirst ? WORD(in[0] << 8 | in[1]) : WORD(in[1] << 8 | in[0]);
          EXPECT_EQ(expected[0], static_cast<BYTE>(table[word & 0x0FFF])) << "the scalar path's own rule";
        } else if (!in.empty()) {
          EXPECT_EQ(expected[0], static_cast<BYTE>(table[in[0]])) << "the scalar path's own rule";
        }
      }
    }
  }
}

}  // namespace
