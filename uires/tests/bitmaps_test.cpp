/*
 * Checks what LoadBitmap and LoadIcon return: sizes, the 4-bit pixel layout, empty results for
 * unknown ids, and pictures with more than one colour. Stride gives the expected bytes per row,
 * and ExpectWellFormed builds on it to check the palette, the data size and the row padding. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "uires/uires.h"

namespace {

using namespace uires;

// Rounds a row up to a multiple of 4 bytes. Width 41 at 4 bits is 164 bits: (164 + 31) / 32 = 6
// words, or 24 bytes.
size_t Stride(int width, int bitsPerPixel) {
  return (static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 31) / 32 * 4;
}

// Every pixel index stays inside the palette, pad bits included.
void ExpectWellFormed(const BitmapResource& b) {
  EXPECT_EQ(b.bitsPerPixel, 4);
  EXPECT_EQ(b.palette.size(), 16u * 4u);
  // Palette entries take 4 bytes, and the fourth must be zero.
  for (size_t i = 3; i < b.palette.size(); i += 4) EXPECT_EQ(b.palette[i], 0);
  // Has to be an ASSERT: the loops below index the data by this size. It leaves this helper, while
  // the calling test carries on.
  ASSERT_EQ(b.pixels.size(), Stride(b.width, 4) * static_cast<size_t>(b.height));
  // Padding beyond the last pixel of each row is zero.
  const size_t used = (static_cast<size_t>(b.width) * 4 + 7) / 8;
  for (int row = 0; row < b.height; ++row) {
    const size_t base = Stride(b.width, 4) * static_cast<size_t>(row);
    for (size_t k = used; k < Stride(b.width, 4); ++k) ASSERT_EQ(b.pixels[base + k], 0);
    // With an odd width the last byte holds one pixel in its high half; the low half is padding.
    if (b.width % 2 == 1) {
      ASSERT_EQ(b.pixels[base + used - 1] & 0x0F, 0);
    }
  }
}

TEST(uiresBitmaps, SizesAndDepths) {
  struct Case {
    int id, width, height;
  };
  const Case cases[] = {
      {2, 176, 15},  {248, 105, 101}, {260, 41, 135}, {261, 30, 30},  {267, 10, 10},  {268, 10, 10},
      {274, 20, 8},  {275, 15, 15},   {400, 240, 16}, {537, 720, 36}, {586, 396, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const BitmapResource b = LoadBitmap(c.id);
    EXPECT_EQ(b.id, c.id);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.height, c.height);
    ExpectWellFormed(b);
  }
}

TEST(uiresBitmaps, UnknownIdGivesAnEmptyBitmap) {
  const BitmapResource b = LoadBitmap(401);
  EXPECT_EQ(b.width, 0);
  EXPECT_EQ(b.height, 0);
  EXPECT_TRUE(b.pixels.empty());
  EXPECT_EQ(LoadIcon(1).width, 0);
}

TEST(uiresBitmaps, PicturesAreDrawnNotBlank) {
  for (int id : {267, 268, 400, 537}) {
    const BitmapResource b = LoadBitmap(id);
    const uint8_t first = b.pixels[0] >> 4;
    bool varied = false;
    for (int y = 0; y < b.height && !varied; ++y) {
      const uint8_t* row = &b.pixels[Stride(b.width, 4) * static_cast<size_t>(y)];
      for (int x = 0; x < b.width; ++x) {
        // Two pixels share a byte, with the even x in the high half.
        if (((x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F) != first) varied = true;
      }
    }
    EXPECT_TRUE(varied) << id;
  }
  // The up and down arrows differ.
  EXPECT_NE(LoadBitmap(IDB_BUTTON_267).pixels, LoadBitmap(IDB_BUTTON_268).pixels);
}

TEST(uiresBitmaps, ApplicationIcon) {
  const BitmapResource icon = LoadIcon(IDR_MAINFRAME);
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ExpectWellFormed(icon);
}

}  // namespace
