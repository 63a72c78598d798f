#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engines/flexo/plane_words.h"

namespace {

// The vector path against the scalar one: random tables and channel rows,
// lengths around the vector widths; nothing is written past the words.
TEST(PlaneWordsTest, TheFastestPathGivesTheWordsOfTheScalarOne) {
  std::mt19937 random(5);
  burnjob::PlaneWordTables tables;
  for (int ch = 0; ch < 3; ++ch)
    for (int v = 0; v < 256; ++v) tables.Set(ch, v, static_cast<uint16_t>(random()));
  for (size_t pixels : {size_t{0}, size_t{1}, size_t{4}, size_t{31}, size_t{32}, size_t{33}, size_t{63}, size_t{64},
                        size_t{65}, size_t{100}, size_t{128}, size_t{4097}}) {
    SCOPED_TRACE(testing::Message() << pixels << " pixels");
    std::vector<BYTE> c[3];
    for (auto& row : c) {
      row.resize(pixels);
      for (BYTE& b : row) b = static_cast<BYTE>(random());
    }
    std::vector<BYTE> expected(2 * pixels + 1, 0xA5), fast(2 * pixels + 1, 0xA5);
    burnjob::PackPlaneWords(c[0].data(), c[1].data(), c[2].data(), expected.data(), pixels, tables,
                            burnjob::PackPath::Scalar);
    burnjob::PackPlaneWords(c[0].data(), c[1].data(), c[2].data(), fast.data(), pixels, tables);
    EXPECT_EQ(fast, expected);
    EXPECT_EQ(fast.back(), 0xA5) << "nothing written past the words";
    if (pixels > 0) {
      const int v0 = c[0][0], v1 = c[1][0], v2 = c[2][0];
      const int low = tables.low[0][v0] | tables.low[1][v1] | tables.low[2][v2];
      const int high = tables.high[0][v0] | tables.high[1][v1] | tables.high[2][v2];
      EXPECT_EQ(expected[0], low) << "the scalar path's own rule";
      EXPECT_EQ(expected[1], high);
    }
  }
}

}  // namespace
