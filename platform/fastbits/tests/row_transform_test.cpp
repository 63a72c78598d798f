/*
 * Checks the routines that rotate, repeat, invert and table-map a row of bytes. Destinations and
 * rows are mostly made longer than the length passed in, so the bytes behind it show whether a
 * call stopped in time. Refused calls are followed by a comparison with the untouched data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fastbits/fastbits.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The byte at i moves to (i + shift) % 6, so a shift of 8 acts like 2 and puts 'a' at position 2.
TEST(ByteVerdrehenTest, RotatesTowardsHigherPositions) {
  struct Case {
    DWORD shift;
    const char* expected;
  } cases[] = {{0, "abcdef"}, {1, "fabcde"}, {2, "efabcd"},          {5, "bcdefa"},
               {6, "abcdef"}, {8, "efabcd"}, {0xFFFFFFFFu, "defabc"}};  // 2^32-1 mod 6 = 3
  const Bytes src = B("abcdef");
  for (const auto& c : cases) {
    Bytes dst(7, '#');
    ASSERT_TRUE(ASM_ByteVerdrehen(src.data(), 6, dst.data(), 7, c.shift)) << c.shift;
    EXPECT_EQ(dst, B(std::string(c.expected) + "#")) << c.shift;
  }
}

TEST(ByteAufrapportierenTest, WritesTheRowBackToBack) {
  const Bytes src = B("abc");
  Bytes dst(12, '#');
  ASSERT_TRUE(ASM_ByteAufrapportieren(src.data(), 3, dst.data(), 12, 3));
  EXPECT_EQ(dst, B("abcabcabc###"));
  dst.assign(12, '#');
  ASSERT_TRUE(ASM_ByteAufrapportieren(src.data(), 3, dst.data(), 12, 4));
  EXPECT_EQ(dst, B("abcabcabcabc"));
  // A count of zero is a success that writes nothing, not an error.
  dst.assign(12, '#');
  ASSERT_TRUE(ASM_ByteAufrapportieren(src.data(), 3, dst.data(), 12, 0));
  EXPECT_EQ(dst, B("############"));
  // Many repeats of an odd length, to cover the doubling copies.
  const Bytes seven = B("0123456");
  Bytes big(7 * 37);
  ASSERT_TRUE(ASM_ByteAufrapportieren(seven.data(), 7, big.data(), 7 * 37, 37));
  for (size_t i = 0; i < big.size(); ++i) ASSERT_EQ(big[i], seven[i % 7]) << i;
}

TEST(RowTransformBoundsTest, ShortOrOverlappingDestinationsAreRefused) {
  Bytes src = B("abcdef");
  Bytes dst(17, '#');
  EXPECT_FALSE(ASM_ByteVerdrehen(src.data(), 6, dst.data(), 5, 1));
  // Three copies of six bytes need 18, one more than the destination has.
  EXPECT_FALSE(ASM_ByteAufrapportieren(src.data(), 6, dst.data(), 17, 3));
  // The true product is 2^62, whose low 32 bits are zero; a size computed in 32 bits would seem to
  // fit.
  EXPECT_FALSE(ASM_ByteAufrapportieren(src.data(), 0x80000000u, dst.data(), 17, 0x80000000u));
  EXPECT_EQ(dst, Bytes(17, '#'));
  Bytes buf = B("abcdefghij");
  // Source bytes 0 to 4 and a destination starting at 4 share one byte.
  EXPECT_FALSE(ASM_ByteVerdrehen(buf.data(), 5, buf.data() + 4, 6, 1));
  EXPECT_FALSE(ASM_ByteAufrapportieren(buf.data(), 3, buf.data() + 2, 8, 2));
  EXPECT_EQ(buf, B("abcdefghij"));
  // With no bytes to move, null pointers are accepted and the shift must not be reduced modulo the
  // zero length.
  EXPECT_TRUE(ASM_ByteVerdrehen(nullptr, 0, nullptr, 0, 3));
}

TEST(InvertGrtBufferTest, EveryByteBecomesItsComplement) {
  Bytes row = {0, 1, 127, 128, 239, 255};
  // Only five of the six bytes are passed, so the final 255 has to survive.
  ASSERT_TRUE(ASM_InvertGRTBuffer(row.data(), 5));
  EXPECT_EQ(row, (Bytes{255, 254, 128, 127, 16, 255}));
  // Past eight bytes the words are inverted whole; the tail and the end stay right.
  Bytes ramp(21);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<BYTE>(i * 13);
  Bytes inverted = ramp;
  ASSERT_TRUE(ASM_InvertGRTBuffer(inverted.data(), 20));
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(inverted[i], 255 - ramp[i]) << i;
  EXPECT_EQ(inverted[20], ramp[20]);
  EXPECT_FALSE(ASM_InvertGRTBuffer(nullptr, 1));
  EXPECT_TRUE(ASM_InvertGRTBuffer(nullptr, 0));
}

TEST(GrtReiheTransformierenTest, MapsEveryByteThroughTheTable) {
  // The two-level table of a threshold of 100: dark values below it give 255.
  BYTE table[256];
  for (int i = 0; i < 256; ++i) table[i] = i < 100 ? 255 : 0;
  Bytes row = {0, 99, 100, 255, 50, 7};
  // The sixth byte is left out: 7 stays, although the table would turn it into 255.
  ASSERT_TRUE(ASM_GrtReiheTransformieren(row.data(), 5, table, 256));
  EXPECT_EQ(row, (Bytes{255, 255, 0, 0, 255, 7}));
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(255 - i);
  ASSERT_TRUE(ASM_GrtReiheTransformieren(row.data(), 6, table, 256));
  EXPECT_EQ(row, (Bytes{0, 0, 255, 255, 0, 248}));
  Bytes longRow(27);
  for (size_t i = 0; i < longRow.size(); ++i) longRow[i] = static_cast<BYTE>(i * 37);
  // Multiplying by an odd number modulo 256 makes the table a permutation, so a wrong index always
  // gives a wrong value.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>((i * 5 + 3) & 0xFF);
  Bytes mapped = longRow;
  ASSERT_TRUE(ASM_GrtReiheTransformieren(mapped.data(), 26, table, 256));
  for (size_t i = 0; i < 26; ++i) EXPECT_EQ(mapped[i], table[longRow[i]]) << i;
  EXPECT_EQ(mapped[26], longRow[26]);
  // A table of 255 entries has none for the byte 255, so it is refused whatever the row contains.
  EXPECT_FALSE(ASM_GrtReiheTransformieren(row.data(), 6, table, 255));
  EXPECT_FALSE(ASM_GrtReiheTransformieren(row.data(), 6, nullptr, 256));
  EXPECT_EQ(row, (Bytes{0, 0, 255, 255, 0, 248}));
}

}  // namespace
