// The prepared 256-entry lookup of the grey rows' graph translation: every
// path against the scalar loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "guarded_bytes.h"
#include "orv/byte_table.h"

namespace {

struct Table {
  std::string shape;
  std::vector<unsigned char> entries;
};

// Tables of each form the lookup prepares: curves and random tables that
// change every value, a few levels, a span of values in a fill, one value
// and none changed.
std::vector<Table> Tables(std::mt19937& random) {
  std::vector<Table> tables;
  auto add = [&](const std::string& shape, auto entry) {
    Table t{shape, std::vector<unsigned char>(256)};
    for (int v = 0; v < 256; ++v) t.entries[v] = static_cast<unsigned char>(entry(v));
    tables.push_back(t);
  };
  add("the curve 255 - i i / 255", [](int v) { return v == 255 ? 255 : 255 - v * v / 255; });
  add("a rising curve", [](int v) { return v * v / 255; });
  for (int k = 0; k < 4; ++k) add("random " + std::to_string(k), [&](int) { return random(); });
  add("three levels", [](int v) { return v < 60 ? 255 : v < 200 ? 128 : 0; });
  add("a span of 100 in a fill", [&](int v) { return v >= 70 && v < 170 ? static_cast<int>(random() % 256) : 9; });
  add("one value", [](int) { return 77; });
  add("none changed", [](int v) { return v; });
  return tables;
}

std::vector<size_t> Lengths() {
  std::vector<size_t> lengths(130);
  std::iota(lengths.begin(), lengths.end(), size_t{0});
  lengths.insert(lengths.end(), {size_t{255}, size_t{1000}, size_t{8191}});
  return lengths;
}

// Rows flush with a protected page at either end (a load or store past the
// row faults), into a second row and in place.
TEST(ByteLookupTest, EveryPathGivesTheBytesOfTheScalarLoopAndTouchesOnlyItsRows) {
  std::vector<orv::VectorPath> paths = orvtest::VectorPathsHere();
  paths.push_back(orv::VectorPath::Scalar);
  std::mt19937 random(58);
  for (const Table& t : Tables(random)) {
    for (orv::VectorPath path : paths) {
      orv::PreparedByteTable prepared;
      prepared.Use(t.entries.data(), path);
      for (size_t n : Lengths()) {
        SCOPED_TRACE(testing::Message() << t.shape << ", " << orv::VectorPathName(path) << ", " << n << " bytes");
        std::vector<unsigned char> in(n), expected(n);
        for (unsigned char& b : in) b = static_cast<unsigned char>(random());
        orv::LookUpBytesScalar(in.data(), expected.data(), n, t.entries.data());
        for (orvtest::GuardedBytes::Edge edge : orvtest::kEdges) {
          const orvtest::GuardedBytes source(in, edge), row(n, edge), inPlace(in, edge);
          prepared.LookUp(source.data(), row.data(), n);
          ASSERT_EQ(row.Bytes(), expected) << "into a second row";
          prepared.LookUp(inPlace.data(), inPlace.data(), n);
          ASSERT_EQ(inPlace.Bytes(), expected) << "in place";
        }
      }
    }
  }
}

// A prepared table is kept while its table stays the same: every change of
// an entry is seen, in either half, from one form to another.
TEST(ByteLookupTest, APreparedTableFollowsEveryChangeOfItsTable) {
  std::vector<orv::VectorPath> paths = orvtest::VectorPathsHere();
  paths.push_back(orv::VectorPath::Scalar);
  std::vector<unsigned char> in(300);
  std::iota(in.begin(), in.end(), 0);
  for (orv::VectorPath path : paths) {
    SCOPED_TRACE(orv::VectorPathName(path));
    std::vector<unsigned char> table(256);
    std::iota(table.begin(), table.end(), 0);
    orv::PreparedByteTable prepared;
    auto expectRow = [&](const char* what) {
      std::vector<unsigned char> expected(in.size()), row(in.size());
      orv::LookUpBytesScalar(in.data(), expected.data(), in.size(), table.data());
      prepared.Use(table.data(), path);
      prepared.LookUp(in.data(), row.data(), in.size());
      EXPECT_EQ(row, expected) << what;
    };
    expectRow("none changed");
    table[7] = 200;
    expectRow("one entry changed");
    for (int v = 0; v < 256; ++v) table[v] = static_cast<unsigned char>(v * v / 255);
    expectRow("a curve");
    table[255] = 1;
    expectRow("the last entry changed");
    table[3] = 90;
    expectRow("an entry of the first row changed");
    std::fill(table.begin(), table.end(), 5);
    expectRow("one value");
  }
}

// The object lies wherever its holder puts it: a colour file is allocated
// by code built without AVX, which aligns it for 16 bytes only.
TEST(ByteLookupTest, APreparedTableLooksUpWhereverItLies) {
  std::vector<orv::VectorPath> paths = orvtest::VectorPathsHere();
  paths.push_back(orv::VectorPath::Scalar);
  std::vector<unsigned char> table(256), in(1000), expected(in.size()), row(in.size());
  for (int v = 0; v < 256; ++v) table[v] = static_cast<unsigned char>(v * v / 255);
  std::iota(in.begin(), in.end(), 0);
  orv::LookUpBytesScalar(in.data(), expected.data(), in.size(), table.data());
  alignas(64) unsigned char place[sizeof(orv::PreparedByteTable) + 64];
  for (size_t offset : {size_t{0}, size_t{16}, size_t{48}}) {
    for (orv::VectorPath path : paths) {
      SCOPED_TRACE(testing::Message() << offset << " bytes past a 64-byte boundary, " << orv::VectorPathName(path));
      auto* prepared = new (place + offset) orv::PreparedByteTable;
      prepared->Use(table.data(), path);
      prepared->LookUp(in.data(), row.data(), in.size());
      EXPECT_EQ(row, expected);
      prepared->~PreparedByteTable();
    }
  }
}

}  // namespace
