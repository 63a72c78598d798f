/*
 * Checks the bit and byte row conversions with hand-worked rows, a random round trip that also
 * passes through the PackBits encoder, and calls that must be refused. Many output buffers are
 * prefilled with 0xEE, so that a write outside the expected range shows as a changed byte. The
 * shared ten-pixel row ends inside its second byte and so reaches the partial-byte path.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fastbits/fastbits.h"

namespace {

using Bytes = std::vector<BYTE>;

// 0xA5 = 1010 0101, 0xC0 = 11.. : pixels 0, 2, 5, 7, 8, 9 set.
const Bytes kPlainRow = {0xA5, 0xC0};
// The expected bytes use 239, the value passed to the expanders, to show that set pixels take that
// value rather than a fixed 255.
const Bytes kTenPixels = {239, 0, 239, 0, 0, 239, 0, 239, 239, 239};

// The counts cover a whole byte plus a tail, exactly one byte, a tail alone, and no pixels at all.
TEST(BitByteCodierungTest, PlainRowExpandsMsbFirst) {
  struct Case {
    DWORD pixels;
    Bytes expected;
  } cases[] = {
      {10, kTenPixels},
      {8, Bytes(kTenPixels.begin(), kTenPixels.begin() + 8)},
      {3, {239, 0, 239}},
      {0, {}},
  };
  for (const auto& c : cases) {
    Bytes out(16, 0xEE);
    ASSERT_TRUE(ASM_BitByteCodierungPX(kPlainRow.data(), 2, out.data(), 16, c.pixels, 239))
        << c.pixels;
    EXPECT_EQ(Bytes(out.begin(), out.begin() + c.pixels), c.expected) << c.pixels;
    // The largest case has 10 pixels and out holds 16 bytes, so this index stays inside the
    // buffer.
    EXPECT_EQ(out[c.pixels], 0xEE) << "nothing written past the pixels";
  }
}

TEST(BitByteCodierungTest, CompressedRowExpandsLikeThePlainRow) {
  // 20 pixels: 0xFF 0xFF then 0xF0 -> repeat of two, literal of one.
  const Bytes coded = {0xFF, 0xFF, 0x00, 0xF0};
  Bytes out(24, 0xEE);
  ASSERT_TRUE(ASM_BitByteCodierungLL(coded.data(), 4, out.data(), 24, 20, 255));
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 20), Bytes(20, 255));
  // The third byte yields only 4 pixels here, so a full 8-byte store would have overwritten this
  // one.
  EXPECT_EQ(out[20], 0xEE);

  // Header 0x01 announces two literal bytes, the same ones as in kPlainRow, so both expanders must
  // agree on the result.
  const Bytes literal = {0x01, 0xA5, 0xC0};
  ASSERT_TRUE(ASM_BitByteCodierungLL(literal.data(), 3, out.data(), 24, 10, 239));
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), kTenPixels);
}

TEST(BitByteCodierungTest, RoundTripThroughPackingAndPackBits) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  // The sizes lie just below, on and just above multiples of 8 and 64, where the tail handling
  // changes.
  for (DWORD pixels : {1u, 7u, 8u, 9u, 63u, 64u, 65u, 1001u}) {
    Bytes bytes(pixels);
    // About a third of the bytes are nonzero, with values from 1 to 255, since packing must look
    // only at zero or nonzero.
    for (auto& b : bytes) b = (rng() % 3 == 0) ? static_cast<BYTE>(1 + rng() % 255) : 0;
    const DWORD rowBytes = (pixels + 7) / 8;
    Bytes bits(rowBytes, 0xEE);
    ASSERT_TRUE(ASM_ByteBitCodierungPX(bytes.data(), pixels, bits.data(), rowBytes, pixels));
    // The mask selects the padding: 9 pixels give 0xFF >> 1 = 0x7F, while a multiple of 8 shifts
    // by 8 and leaves nothing to check.
    EXPECT_EQ(bits.back() & (0xFFu >> (pixels % 8 ? pixels % 8 : 8)), 0) << "padding is 0";

    Bytes plain(pixels);
    ASSERT_TRUE(ASM_BitByteCodierungPX(bits.data(), rowBytes, plain.data(), pixels, pixels, 1));
    // Sized for the worst case, so the encoder cannot run out of room; codedLen then tells how
    // much of it is in use.
    Bytes coded(ASM_PackBitsMaxEncodedSize(rowBytes));
    DWORD codedLen = 0;
    ASSERT_EQ(ASM_PackBitsEncode(bits.data(), rowBytes, coded.data(),
                                 static_cast<DWORD>(coded.size()), &codedLen),
              ASM_PACKBITS_OK);
    Bytes fromCoded(pixels);
    ASSERT_TRUE(
        ASM_BitByteCodierungLL(coded.data(), codedLen, fromCoded.data(), pixels, pixels, 1));
    for (DWORD i = 0; i < pixels; ++i) {
      // Packing loses the original values, so a nonzero byte comes back as 1, the value given to
      // the expanders.
      ASSERT_EQ(plain[i], bytes[i] != 0 ? 1 : 0) << pixels << " pixel " << i;
      ASSERT_EQ(fromCoded[i], plain[i]) << pixels << " pixel " << i;
    }
  }
}

TEST(ByteBitCodierungTest, PacksNonzeroBytesAsSetBits) {
  const Bytes bytes = {255, 0, 1, 0, 0, 128, 0, 7, 9, 0, 3};
  Bytes bits(3, 0xEE);
  ASSERT_TRUE(ASM_ByteBitCodierungPX(bytes.data(), 11, bits.data(), 2, 11));
  // The first eight bytes give 1010 0101 and the last three 101, padded to 0xA0. The third byte
  // lies beyond the output and keeps its fill.
  EXPECT_EQ(bits, (Bytes{0xA5, 0xA0, 0xEE}));
  // Only count bytes are read, even from a longer buffer.
  ASSERT_TRUE(ASM_ByteBitCodierungPX(bytes.data(), 11, bits.data(), 2, 3));
  // Bytes 255, 0, 1 pack to 101 and five padding bits, replacing the earlier 0xA5.
  EXPECT_EQ(bits[0], 0xA0);
}

TEST(BitCodingBoundsTest, ShortBuffersAndBadRowsAreRefusedUntouched) {
  // All refused calls up to the comparison with 0xEE share this buffer, so one check at the end
  // covers them all.
  Bytes out(16, 0xEE);
  const BYTE row[2] = {0xFF, 0xFF};
  const BYTE truncated[] = {0x02, 0xFF, 0xFF};                         // promises 3 bytes, holds 2
  const BYTE tooLong[] = {0xFE, 0xFF};                                 // 3 bytes for a 2-byte row
  const BYTE shortRow[] = {0x00, 0xFF};                                // 1 byte for a 2-byte row
  EXPECT_FALSE(ASM_BitByteCodierungPX(row, 1, out.data(), 16, 9, 1));  // needs 2 bytes
  EXPECT_FALSE(ASM_BitByteCodierungPX(row, 2, out.data(), 8, 9, 1));   // needs 9 bytes
  EXPECT_FALSE(ASM_BitByteCodierungPX(nullptr, 2, out.data(), 16, 9, 1));
  EXPECT_FALSE(ASM_BitByteCodierungLL(truncated, 3, out.data(), 16, 16, 1));
  EXPECT_FALSE(ASM_BitByteCodierungLL(tooLong, 2, out.data(), 16, 16, 1));
  EXPECT_FALSE(ASM_BitByteCodierungLL(shortRow, 2, out.data(), 16, 16, 1));
  // An empty stream decodes to 0 bytes, but even one pixel needs 1.
  EXPECT_FALSE(ASM_BitByteCodierungLL(row, 0, out.data(), 16, 1, 1));
  EXPECT_FALSE(ASM_BitByteCodierungLL(tooLong, 2, out.data(), 15, 16, 1));
  EXPECT_FALSE(ASM_ByteBitCodierungPX(out.data(), 8, out.data() + 8, 2, 9));  // source short
  // The ranges touch without sharing a byte, so the refusal comes from the one-byte destination
  // and not from overlap.
  EXPECT_FALSE(ASM_ByteBitCodierungPX(out.data(), 9, out.data() + 9, 1, 9));  // needs 2
  EXPECT_EQ(out, Bytes(16, 0xEE));
  // Overlapping source and destination.
  Bytes buf(32, 1);
  // The source covers bytes 0 and 1 and the destination starts at 1, so they share one byte.
  EXPECT_FALSE(ASM_BitByteCodierungPX(buf.data(), 2, buf.data() + 1, 16, 16, 1));
  // Here the shared byte is 15, the last of the source and the first of the destination.
  EXPECT_FALSE(ASM_ByteBitCodierungPX(buf.data(), 16, buf.data() + 15, 2, 16));
  EXPECT_EQ(buf, Bytes(32, 1));
  // Nothing to do is fine with null pointers.
  EXPECT_TRUE(ASM_BitByteCodierungPX(nullptr, 0, nullptr, 0, 0, 1));
  EXPECT_TRUE(ASM_ByteBitCodierungPX(nullptr, 0, nullptr, 0, 0));
}

// Bits 32 and 1000 lie outside the word and must read as FALSE, even with all bits set.
TEST(BitTest, BitsOfAWord) {
  struct Case {
    DWORD value, bit;
    BOOL expected;
  } cases[] = {{0x0001, 0, TRUE},         {0x0001, 1, FALSE},      {0x8000, 15, TRUE},
               {0x8000, 14, FALSE},       {0x80000000u, 31, TRUE}, {0xFFFFFFFFu, 32, FALSE},
               {0xFFFFFFFFu, 1000, FALSE}};
  for (const auto& c : cases)
    EXPECT_EQ(ASM_Bit(c.value, c.bit), c.expected) << c.value << "/" << c.bit;
}

}  // namespace
