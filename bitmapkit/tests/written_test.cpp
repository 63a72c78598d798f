/*
 * Sends the results of the bitmap operations through a real file: each operation runs on a small
 * DIB, WriteDIB stores its result, and Qt loads that file. The loaded pixels must equal those
 * decoded from the DIB in memory, so a wrong file header or pixel offset shows up even when the
 * conversion is right. A last part checks how 16-bit colours widen.
 */
#include <QImage>

#include "dib_fixture.h"

namespace {

using bktest::Bytes;
using bktest::Dib;

class WrittenTest : public bktest::BitmapTest {};

// What every operation makes, written as a file, is what Qt loads from it.
TEST_F(WrittenTest, QtLoadsEveryWrittenResultWithItsPixels) {
  // Width 11 makes padding necessary at each depth: rows of 2, 6 and 11 bytes grow to 4, 8 and 12.
  Dib one(bktest::IndexedDib(11, 5, 1, 2)), four(bktest::IndexedDib(11, 5, 4, 16)),
      eight(bktest::IndexedDib(11, 5, 8, 256));
  Dib rgb(bktest::Dib24Of(bktest::QtDecode(eight.Content())));
  // Words are little-endian and rows run bottom-up: the first eight bytes are blue, green, red and
  // two bytes of padding for y = 1, and the white pixel starts y = 0.
  Dib high(bktest::PackDib({3, 2, 16}, {}, {0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0, 0, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0}));
  // Two runs of two pixels, of index 1 and index 3, fill the row; 0, 1 ends the bitmap.
  Dib rle(bktest::PackDib({4, 1, 8, BI_RLE8, 4}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {2, 1, 2, 3, 0, 1}));
  const BYTE rows[] = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* name;
    HGLOBAL made;
  } cases[] = {
      {"DIB1To4", DIB1To4(one.Get())},
      {"DIB4To8", DIB4To8(four.Get())},
      {"DIB8To24", DIB8To24(eight.Get())},
      {"DIB16to24", DIB16to24(high.Get())},
      {"GrayDIB", GrayDIB(rgb.Get())},
      {"CropDIB", CropDIB(four.Get(), 3, 1, 5, 3)},
      {"SmallSizeDIB", SmallSizeDIB(rgb.Get())},
      {"RLEtoDIB", RLEtoDIB(rle.Get())},
      {"Create256ColDIB", Create256ColDIB(rows, 3, 2, nullptr)},
      {"ReduceColors", ReduceColors(rgb.Get(), 5, 3)},
      {"DIB24To1", DIB24To1(rgb.Get())},
      {"DIB24To4", DIB24To4(rgb.Get())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib made(c.made);
    ASSERT_TRUE(made);
    const std::string path = home_.File(std::string(c.name) + ".bmp");
    ASSERT_EQ(WriteDIB(path.c_str(), made.Get()), 1);
    const QImage loaded(QString::fromStdString(path));
    ASSERT_FALSE(loaded.isNull());
    EXPECT_TRUE(bktest::SameImage(loaded, bktest::QtDecode(made.Content())));
    EXPECT_EQ(loaded.width(), GetDIBWidth(made.Get()));
  }
  // 5-5-5 blue, green, red, white.
  Dib wide(DIB16to24(high.Get()));
  const QImage w = bktest::QtDecode(wide.Content());
  // Five bits widen by a shift of 3, so full intensity 31 becomes 248 (0xF8), not 255. The mask
  // drops Qt's alpha byte.
  EXPECT_EQ(w.pixel(0, 1) & 0xFFFFFF, 0x0000F8u);
  EXPECT_EQ(w.pixel(1, 1) & 0xFFFFFF, 0x00F800u);
  EXPECT_EQ(w.pixel(2, 1) & 0xFFFFFF, 0xF80000u);
  EXPECT_EQ(w.pixel(0, 0) & 0xFFFFFF, 0xF8F8F8u);
  EXPECT_TRUE(sink_.shown.empty());
}

}  // namespace
