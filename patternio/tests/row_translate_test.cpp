#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tagged/row_translate.h"

namespace {

// The vector paths against the scalar one: random rows and tables (entries
// above a byte too), lengths around the vector widths, into a second row and
// in place.
TEST(RowTranslateTest, TheFastestPathGivesTheBytesOfTheScalarOne) {
  std::mt19937 random(40);
  for (WORD bits : {WORD{8}, WORD{16}}) {
    std::vector<WORD> table(bits == 16 ? 4096 : 256);
    for (WORD& entry : table) entry = static_cast<WORD>(random());
    for (size_t pixels : {size_t{0}, size_t{1}, size_t{15}, size_t{31}, size_t{32}, size_t{33}, size_t{63},
                          size_t{64}, size_t{65}, size_t{127}, size_t{1000}, size_t{8191}}) {
      for (bool highFirst : {false, true}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, " << pixels << " pixels, high first " << highFirst);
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
