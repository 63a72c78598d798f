/*
 * Checks the counters of set pixels for packed bits, PackBits rows and rows of one byte per pixel,
 * and the search for an empty row. Tables pin counts worked out by hand. The long-row test then
 * carries one row from bytes to bits to PackBits, each form made from the one before, and expects
 * the same count from all three.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fastbits/fastbits.h"

namespace {

using Bytes = std::vector<BYTE>;

TEST(SettedPixelTest, PlainRowCountsOnlyThePixels) {
  // 0xFF x 9 then 0xFF whose low bits are padding.
  const Bytes row(10, 0xFF);
  struct Case {
    // 75 pixels are nine whole bytes and the three highest bits of the tenth.
    DWORD pixels, expected;
  } cases[] = {{0, 0}, {1, 1}, {8, 8}, {75, 75}, {80, 80}, {77, 77}};
  for (const auto& c : cases) {
    DWORD set = 12345;
    ASSERT_TRUE(ASM_GetSettedPixelPX(row.data(), 10, c.pixels, &set)) << c.pixels;
    EXPECT_EQ(set, c.expected) << c.pixels;
  }
  const Bytes mixed = {0xA5, 0xC1};  // 4 + (1, 1, then padding 0 0 0 0 0 1)
  DWORD set = 0;
  ASSERT_TRUE(ASM_GetSettedPixelPX(mixed.data(), 2, 10, &set));
  EXPECT_EQ(set, 6u);
  ASSERT_TRUE(ASM_GetSettedPixelPX(mixed.data(), 2, 16, &set));
  EXPECT_EQ(set, 7u);
  EXPECT_FALSE(ASM_GetSettedPixelPX(mixed.data(), 1, 9, &set));
  EXPECT_FALSE(ASM_GetSettedPixelPX(mixed.data(), 2, 10, nullptr));
}

TEST(SettedPixelTest, CompressedRowCountsEveryDecodedBit) {
  struct Case {
    const char* what;
    Bytes row;
    // The last row counts 3 * 2 + 1 = 7 bits: its leading 0x80 is a header without effect, its
    // final 0x80 is literal data.
    DWORD expected;
  } cases[] = {
      {"empty", {}, 0},
      {"repeat of 128 full bytes", {0x81, 0xFF}, 1024},
      {"literal", {0x01, 0xA5, 0x01}, 5},
      {"no-op, repeat and literal", {0x80, 0xFE, 0x03, 0x00, 0x80}, 7},
  };
  for (const auto& c : cases) {
    DWORD set = 12345;
    ASSERT_TRUE(ASM_GetSettedPixelLL(c.row.data(), static_cast<DWORD>(c.row.size()), &set))
        << c.what;
    EXPECT_EQ(set, c.expected) << c.what;
  }
  const Bytes truncated = {0x03, 0xFF};
  DWORD set = 99;
  EXPECT_FALSE(ASM_GetSettedPixelLL(truncated.data(), 2, &set));
  // A refused row leaves the caller's count as it was.
  EXPECT_EQ(set, 99u);
}

TEST(SettedPixelTest, ByteRowsCountNonzeroBytes) {
  const Bytes row = {0, 1, 255, 0, 239, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7};
  EXPECT_EQ(ASM_GetSettedPixelGRT(row.data(), static_cast<DWORD>(row.size())), 4u);
  EXPECT_EQ(ASM_GetSettedPixelGRT(row.data(), 3), 2u);
  EXPECT_EQ(ASM_GetSettedPixelGRT(nullptr, 10), 0u);
}

TEST(SettedPixelTest, LongRowsAgreeWithAPixelByPixelCount) {
  // Longer than the word blocks the counters work in, with a ragged end.
  const DWORD len = 255 * 8 * 2 + 13;
  Bytes bytes(len);
  DWORD expected = 0;
  for (DWORD i = 0; i < len; ++i) {
    // 1 + i % 255 lies between 1 and 255, so the cast never turns a byte meant to be set into
    // zero.
    bytes[i] = (i % 3 == 0 || i % 7 == 0) ? static_cast<BYTE>(1 + i % 255) : 0;
    expected += bytes[i] != 0;
  }
  EXPECT_EQ(ASM_GetSettedPixelGRT(bytes.data(), len), expected);

  Bytes bits((len + 7) / 8);
  ASSERT_TRUE(ASM_ByteBitCodierungPX(bytes.data(), len, bits.data(), (len + 7) / 8, len));
  DWORD set = 0;
  ASSERT_TRUE(ASM_GetSettedPixelPX(bits.data(), (len + 7) / 8, len, &set));
  EXPECT_EQ(set, expected);
  Bytes coded(ASM_PackBitsMaxEncodedSize((len + 7) / 8));
  DWORD codedLen = 0;
  ASSERT_EQ(ASM_PackBitsEncode(bits.data(), (len + 7) / 8, coded.data(),
                               static_cast<DWORD>(coded.size()), &codedLen),
            ASM_PACKBITS_OK);
  ASSERT_TRUE(ASM_GetSettedPixelLL(coded.data(), codedLen, &set));
  EXPECT_EQ(set, expected);
}

TEST(SearchEmptyTest, EmptyMeansNoNonzeroByte) {
  Bytes row(37, 0);
  // 7 is neither TRUE nor FALSE, so the comparison shows that the call stored an answer.
  BOOL empty = 7;
  ASSERT_TRUE(ASM_SearchEmptyGRT(row.data(), 37, &empty));
  EXPECT_EQ(empty, TRUE);
  // The positions are the first byte, both sides of the eight-byte boundary and the last byte of
  // the ragged end.
  for (size_t at : {size_t{0}, size_t{7}, size_t{8}, size_t{36}}) {
    row.assign(37, 0);
    row[at] = 1;
    ASSERT_TRUE(ASM_SearchEmptyGRT(row.data(), 37, &empty));
    EXPECT_EQ(empty, FALSE) << at;
    // The byte just past the given length does not count.
    ASSERT_TRUE(ASM_SearchEmptyGRT(row.data(), static_cast<DWORD>(at), &empty));
    EXPECT_EQ(empty, TRUE) << at;
  }
  EXPECT_FALSE(ASM_SearchEmptyGRT(row.data(), 37, nullptr));
  EXPECT_FALSE(ASM_SearchEmptyGRT(nullptr, 1, &empty));
}

}  // namespace
