#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "engines/flexo/bit_modes.h"
#include "engines/flexo/plane_words.h"
#include "guarded_bytes.h"

namespace {

// Random tables, tables of one value each (zero, which a lookup may skip,
// and not), and those of each bit mode, whose fields fill one byte of the
// word alone or a few values of it.
std::vector<burnjob::PlaneWordTables> Tables(std::mt19937& random) {
  std::vector<burnjob::PlaneWordTables> all(2);
  for (int ch = 0; ch < 3; ++ch)
    for (int v = 0; v < 256; ++v) {
      all[0].Set(ch, v, static_cast<uint16_t>(random()));
      all[1].Set(ch, v, ch == 0 ? 0x0140 : ch == 1 ? 0x8000 : 0);
    }
  for (uint32_t mode = burnjob::kBitModeFirst; mode <= burnjob::kBitModeLast; ++mode) {
    burnjob::BitModeTables fields;
    if (!burnjob::BuildBitModeTables(mode, fields)) continue;
    burnjob::PlaneWordTables& t = all.emplace_back();
    for (int v = 0; v < 256; ++v) {
      t.Set(0, v, static_cast<uint16_t>(fields.low[v]));
      t.Set(1, v, static_cast<uint16_t>(fields.mid[v]));
      t.Set(2, v, static_cast<uint16_t>(fields.high[v]));
    }
  }
  return all;
}

// Every vector path against the scalar one: every table, every length up to
// 300 and a few past the vector widths, channel rows and words flush with a
// protected page at either end (a load past a row faults).
TEST(PlaneWordsTest, EveryVectorPathGivesTheWordsOfTheScalarOneAndReadsOnlyTheRows) {
  const std::vector<orv::VectorPath> paths = orvtest::VectorPathsHere();
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  std::mt19937 random(5);
  const std::vector<burnjob::PlaneWordTables> all = Tables(random);
  ASSERT_EQ(all.size(), 2 + burnjob::kBitModeLast - burnjob::kBitModeFirst + 1);
  std::vector<size_t> lengths(301);
  std::iota(lengths.begin(), lengths.end(), size_t{0});
  lengths.insert(lengths.end(), {size_t{1000}, size_t{4097}});
  for (size_t pixels : lengths) for (size_t table = 0; table < all.size(); ++table) {
    const burnjob::PlaneWordTables& tables = all[table];
    SCOPED_TRACE(testing::Message() << pixels << " pixels, tables " << table);
    std::vector<BYTE> c[3];
    for (auto& row : c) {
      row.resize(pixels);
      for (BYTE& b : row) b = static_cast<BYTE>(random());
    }
    std::vector<BYTE> expected(2 * pixels);
    burnjob::PackPlaneWords(c[0].data(), c[1].data(), c[2].data(), expected.data(), pixels, tables,
                            orv::VectorPath::Scalar);
    if (pixels > 0) {
      const int v0 = c[0][0], v1 = c[1][0], v2 = c[2][0];
      ASSERT_EQ(expected[0], tables.low[0][v0] | tables.low[1][v1] | tables.low[2][v2]) << "the scalar rule";
      ASSERT_EQ(expected[1], tables.high[0][v0] | tables.high[1][v1] | tables.high[2][v2]);
    }
    for (orv::VectorPath path : paths) {
      for (orvtest::GuardedBytes::Edge edge : orvtest::kEdges) {
        SCOPED_TRACE(testing::Message() << orv::VectorPathName(path) << ", flush with the "
                                        << (edge == orvtest::GuardedBytes::Edge::End ? "end" : "start"));
        const orvtest::GuardedBytes c0(c[0], edge), c1(c[1], edge), c2(c[2], edge), words(2 * pixels, edge);
        burnjob::PackPlaneWords(c0.data(), c1.data(), c2.data(), words.data(), pixels, tables, path);
        ASSERT_EQ(words.Bytes(), expected);
      }
    }
  }
}

}  // namespace
