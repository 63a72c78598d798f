#include "guarded_bytes.h"

#include <gtest/gtest.h>

namespace {

// What the vector tests rely on: one byte past the end, or before the start,
// of a guarded row faults.
TEST(GuardedBytesTest, OneBytePastEitherEdgeFaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (size_t size : {size_t{0}, size_t{1}, size_t{63}, size_t{4096}, size_t{5000}}) {
    const orvtest::GuardedBytes atEnd(size, orvtest::GuardedBytes::Edge::End);
    const orvtest::GuardedBytes atStart(size, orvtest::GuardedBytes::Edge::Start);
    for (size_t i = 0; i < size; ++i) atEnd.data()[i] = atStart.data()[i] = static_cast<unsigned char>(i);
    EXPECT_DEATH(*static_cast<volatile unsigned char*>(atEnd.data() + size), "") << size;
    EXPECT_DEATH(*static_cast<volatile unsigned char*>(atStart.data() - 1), "") << size;
  }
}

}  // namespace
