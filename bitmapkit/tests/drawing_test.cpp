/*
 * Draws DIBs and device bitmaps onto a small memory canvas and compares the canvas, pixel by
 * pixel, with a picture assembled from Qt's reading of the same bytes. The tests cover plain and
 * run-length sources, stretching, clipping, palette handling and the way back from device bitmap
 * to DIB. They share one context and canvas per test, so a test that draws repeatedly has to blank
 * the canvas in between. Refusals are checked by return value and by the texts the sink recorded.
 */
#include <QImage>

#include "dib_fixture.h"

namespace {

using bktest::Bytes;
using bktest::Dib;

// A memory context with a black canvas selected.
class DrawingTest : public bktest::BitmapTest {
 protected:
  // The base SetUp must run first: it counts the live objects before the context and canvas exist,
  // so both have to be gone again when the base TearDown compares.
  void SetUp() override {
    BitmapTest::SetUp();
    dc_ = winsys::CreateCompatibleDC(nullptr);
    canvas_ = winsys::CreateCompatibleBitmap(dc_, 24, 16);
    previous_ = winsys::SelectObject(dc_, canvas_);
  }
  void TearDown() override {
    // The canvas is deselected before it is deleted, since GDI does not delete a bitmap that is
    // still selected into a context. The base TearDown comes last because it counts what is left.
    winsys::SelectObject(dc_, previous_);
    winsys::DeleteObject(canvas_);
    winsys::DeleteDC(dc_);
    BitmapTest::TearDown();
  }
  QImage Canvas() const {
    int w = 0, h = 0;
    const uint32_t* px = winsys::BitmapSurface(canvas_, &w, &h);
    // QImage only wraps the surface memory; copy() detaches the result, so later drawing does not
    // change a picture already taken.
    return QImage(reinterpret_cast<const uchar*>(px), w, h, w * 4, QImage::Format_RGB32).copy();
  }
  // The canvas as it should be: black with the image drawn at x, y, each
  // pixel repeated scale times.
  static QImage Expected(const QImage& image, int x, int y, int scale) {
    QImage out(24, 16, QImage::Format_RGB32);
    out.fill(qRgb(0, 0, 0));
    for (int j = 0; j < image.height() * scale; ++j)
      for (int i = 0; i < image.width() * scale; ++i)
        if (x + i < 24 && y + j < 16) out.setPixel(x + i, y + j, image.pixel(i / scale, j / scale));
    return out;
  }
  HDC dc_ = nullptr;
  HBITMAP canvas_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

TEST_F(DrawingTest, DrawDibPutsEveryPixelInPlace) {
  for (int bitCount : {1, 4, 8}) {
    SCOPED_TRACE(bitCount);
    // One bit can hold only indices 0 and 1, hence 2 colours there.
    const Bytes source = bktest::IndexedDib(7, 5, bitCount, bitCount == 1 ? 2 : 13);
    Dib dib(source);
    QImage blank(24, 16, QImage::Format_RGB32);
    blank.fill(qRgb(0, 0, 0));
    // At 13 colours the 4-bit and 8-bit sources show the same picture, so without this blanking a
    // draw that did nothing at 8 bits would still match the pixels left from 4 bits.
    winsys::StretchDIBits(dc_, 0, 0, 24, 16, bktest::Dib24Of(blank).data(), bktest::Dib24Of(blank).size(),
                          DIB_RGB_COLORS, SRCCOPY);
    ASSERT_EQ(DrawDIB(dc_, dib.Get(), nullptr, 3, 2), 1);
    EXPECT_TRUE(bktest::SameImage(Canvas(), Expected(bktest::QtDecode(source), 3, 2, 1)));
  }
  // A 24-bit image drawn at the canvas edge is clipped.
  const Bytes rgb = bktest::Dib24Of(bktest::QtDecode(bktest::IndexedDib(6, 4, 8, 200)));
  Dib dib(rgb);
  ASSERT_EQ(DrawDIB(dc_, dib.Get(), nullptr, 20, 14), 1);
  // The last canvas pixel lies 23 - 20 = 3 columns and 15 - 14 = 1 row into the image; image
  // columns 4 and 5 and rows 2 and 3 fall outside.
  EXPECT_EQ(Canvas().pixel(23, 15), bktest::QtDecode(rgb).pixel(3, 1));
}

TEST_F(DrawingTest, StretchAtTwiceTheSizeDuplicatesPixels) {
  const Bytes source = bktest::IndexedDib(5, 4, 8, 17);
  Dib dib(source);
  ASSERT_EQ(StretchDIB(dc_, dib.Get(), nullptr, 1, 2, 10, 8), 1);
  EXPECT_TRUE(bktest::SameImage(Canvas(), Expected(bktest::QtDecode(source), 1, 2, 2)));

  // The same through a device-dependent bitmap.
  HBITMAP bitmap = DIBtoDDB(dib.Get(), nullptr);
  ASSERT_NE(bitmap, nullptr);
  HBITMAP other = winsys::CreateCompatibleBitmap(dc_, 24, 16);
  HGDIOBJ before = winsys::SelectObject(dc_, other);
  ASSERT_EQ(StretchDDB(dc_, bitmap, nullptr, 1, 2, 10, 8), 1);
  int w = 0, h = 0;
  // The pointer refers to the live pixels of the second bitmap, so the image built from it after
  // DrawDDB sees the new drawing without asking for the surface again.
  const uint32_t* px = winsys::BitmapSurface(other, &w, &h);
  EXPECT_TRUE(bktest::SameImage(QImage(reinterpret_cast<const uchar*>(px), w, h, w * 4, QImage::Format_RGB32),
                                Expected(bktest::QtDecode(source), 1, 2, 2)));
  ASSERT_EQ(DrawDDB(dc_, bitmap, nullptr, 0, 0), 1);
  // Drawn unscaled at 0,0, the 5 x 4 picture has its last pixel at 4,3. The stretched copy had
  // another source pixel there, so the check tells the two draws apart.
  EXPECT_EQ(QImage(reinterpret_cast<const uchar*>(px), w, h, w * 4, QImage::Format_RGB32).pixel(4, 3),
            bktest::QtDecode(source).pixel(4, 3));
  // This selects the canvas again, which frees the second bitmap for deletion and leaves the
  // context as TearDown expects it.
  winsys::SelectObject(dc_, before);
  winsys::DeleteObject(other);
  winsys::DeleteObject(bitmap);
}

// The stored rows of an indexed DIB as runs of one pixel each (RLE4: each
// run's high nibble), every row ended, the image ended unless cut.
Bytes Runs(const Bytes& dib, int width, int height, int bitCount, bool ended) {
  // Pixel rows follow the header and the table, so 13 colours put them at 40 + 52 = 92; a count of
  // 0 means the full table for the depth.
  const size_t rows = 40 + 4 * size_t{bktest::Field32(dib, 32) ? bktest::Field32(dib, 32) : 1u << bitCount};
  const size_t stride = bktest::StrideOf(width, bitCount);
  Bytes runs;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t b = dib[rows + y * stride + (bitCount == 8 ? x : x / 2)];
      // Multiplying by 0x11 puts the index into both nibbles, so 0xC becomes 0xCC. Even x reads
      // the high nibble of the plain row, odd x the low one.
      const uint8_t v = bitCount == 8 ? b : static_cast<uint8_t>((x % 2 ? b & 15 : b >> 4) * 0x11);
      runs.insert(runs.end(), {1, v});
    }
    // A zero count followed by 0 ends the row, and followed by 1 it ends the image.
    runs.insert(runs.end(), {0, 0});
  }
  if (ended) runs.insert(runs.end(), {0, 1});
  return runs;
}

TEST_F(DrawingTest, RunLengthDibsDrawAsTheirPlainRows) {
  for (int bitCount : {4, 8}) {
    SCOPED_TRACE(bitCount);
    const Bytes plain = bktest::IndexedDib(7, 5, bitCount, 13);
    std::vector<uint32_t> table;
    // Read as a little-endian number, a stored entry is 0x00RRGGBB again, the form PackDib takes.
    for (uint32_t i = 0; i < 13; ++i) table.push_back(bktest::Field32(plain, 40 + 4 * i));
    const uint32_t compression = bitCount == 8 ? BI_RLE8 : BI_RLE4;
    Dib rle(bktest::PackDib({7, 5, static_cast<uint16_t>(bitCount), compression, 13}, table,
                            Runs(plain, 7, 5, bitCount, true)));
    const QImage want = bktest::QtDecode(plain);
    QImage black(24, 16, QImage::Format_RGB32);
    black.fill(qRgb(0, 0, 0));
    const Bytes blank = bktest::Dib24Of(black);
    // Each comparison covers the whole canvas, and the draws differ in place and size, so the
    // remains of a 14 x 10 stretch would spoil the next 7 x 5 check.
    const auto clear = [&] {
      winsys::StretchDIBits(dc_, 0, 0, 24, 16, blank.data(), blank.size(), DIB_RGB_COLORS, SRCCOPY);
    };
    clear();
    ASSERT_EQ(DrawDIB(dc_, rle.Get(), nullptr, 3, 2), 1);
    EXPECT_TRUE(bktest::SameImage(Canvas(), Expected(want, 3, 2, 1)));
    clear();
    ASSERT_EQ(StretchDIB(dc_, rle.Get(), nullptr, 1, 2, 14, 10), 1);
    EXPECT_TRUE(bktest::SameImage(Canvas(), Expected(want, 1, 2, 2)));
    HBITMAP bitmap = DIBtoDDB(rle.Get(), nullptr);
    ASSERT_NE(bitmap, nullptr);
    clear();
    ASSERT_EQ(DrawDDB(dc_, bitmap, nullptr, 3, 2), 1);
    EXPECT_TRUE(bktest::SameImage(Canvas(), Expected(want, 3, 2, 1)));
    winsys::DeleteObject(bitmap);
    EXPECT_TRUE(sink_.Texts().empty());

    // A cut stream is refused, not drawn with its missing rows as colour 0.
    Dib cut(bktest::PackDib({7, 5, static_cast<uint16_t>(bitCount), compression, 13}, table,
                            Runs(plain, 7, 3, bitCount, false)));
    EXPECT_EQ(DrawDIB(dc_, cut.Get(), nullptr, 0, 0), 0);
    EXPECT_EQ(DIBtoDDB(cut.Get(), nullptr), nullptr);
    // Both calls report under the name of RLEtoDIB, since the refusal comes from the expansion
    // step and not from drawing.
    EXPECT_EQ(sink_.Texts(), (std::vector<std::string>(2, "RLEtoDIB: Keine DIB vorhanden!")));
    // The next depth expects an empty list after its successful draws.
    sink_.shown.clear();
  }
}

// A few bytes of runs that claim a huge image, an early end of it leaving the
// rest empty (a fuzzing find: 138 bytes of file for 8 x 33,554,436 pixels),
// are refused before anything is expanded; the same runs draw at the height
// they fill, and at a size just within what runs of their length are believed.
TEST_F(DrawingTest, RunLengthSizesTheRunsCannotFillAreRefused) {
  // Row 0 is 5 pixels alternating 1 and 2, then the literal 3, 4, 5. In row 1 a delta skips 3
  // pixels before 6 and 7, row 2 is 8 pixels of D and E, and the end of image comes with the
  // fourth row untouched.
  const Bytes runs = {5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 3, 0, 2, 0x67, 0, 0, 8, 0xDE, 0, 1};
  const std::vector<uint32_t> table(16, 0x808080);
  struct Case {
    const char* name;
    int32_t width, height;
    bool drawn;
  } cases[] = {
      {"the runs' own height", 8, 4, true},
      {"8 x 33,554,436", 8, 33554436, false},
      // A MiB of pixels and 1024 for each of the 20 bytes of runs: 1044 rows of 1024.
      {"as many pixels as believed", 1024, 1044, true},
      {"a row more", 1024, 1045, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.shown.clear();
    Dib rle(bktest::PackDib({c.width, c.height, 4, BI_RLE4, 16}, table, runs));
    // The temporary Dib frees the expanded copy at the end of the statement and is false for a
    // null handle.
    EXPECT_EQ(static_cast<bool>(Dib(RLEtoDIB(rle.Get()))), c.drawn);
    EXPECT_EQ(DrawDIB(dc_, rle.Get(), nullptr, 0, 0), c.drawn ? 1 : 0);
    EXPECT_EQ(StretchDIB(dc_, rle.Get(), nullptr, 0, 0, 24, 16), c.drawn ? 1 : 0);
    HBITMAP bitmap = DIBtoDDB(rle.Get(), nullptr);
    EXPECT_EQ(bitmap != nullptr, c.drawn);
    if (bitmap) winsys::DeleteObject(bitmap);
    // The four calls above each report a refusal once, with the same text.
    EXPECT_EQ(sink_.Texts(), std::vector<std::string>(c.drawn ? 0 : 4, "RLEtoDIB: Keine DIB vorhanden!"));
  }
}

TEST_F(DrawingTest, TheContextsPaletteComesBack) {
  const PALETTEENTRY one[1] = {{1, 2, 3, 0}};
  // Both palettes hold the same entry, so only comparing handles can show which one is selected.
  HPALETTE mine = winsys::CreatePalette(0x300, one, 1);
  HPALETTE theirs = winsys::CreatePalette(0x300, one, 1);
  winsys::SelectPalette(dc_, mine, FALSE);
  Dib dib(bktest::IndexedDib(3, 3, 8, 5));
  HBITMAP bitmap = DIBtoDDB(dib.Get(), theirs);
  EXPECT_EQ(DrawDIB(dc_, dib.Get(), theirs, 0, 0), 1);
  EXPECT_EQ(winsys::CurrentPalette(dc_), mine);
  EXPECT_EQ(StretchDDB(dc_, bitmap, theirs, 0, 0, 6, 6), 1);
  EXPECT_EQ(winsys::CurrentPalette(dc_), mine);
  // The test's own palette has to leave the context before it is deleted below.
  winsys::SelectPalette(dc_, static_cast<HPALETTE>(winsys::GetStockObject(DEFAULT_PALETTE)), FALSE);
  winsys::DeleteObject(bitmap);
  winsys::DeleteObject(mine);
  winsys::DeleteObject(theirs);

  EXPECT_EQ(DrawDDB(dc_, nullptr, nullptr, 0, 0), 0);
  // A memory handle passed as a bitmap must be recognised as no bitmap and refused like null.
  EXPECT_EQ(StretchDDB(dc_, reinterpret_cast<HBITMAP>(dib.Get()), nullptr, 0, 0, 1, 1), 0);
  EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{"DrawDDB: Keine DDB vorhanden!", "StretchDDB: Keine DDB vorhanden!"}));
}

TEST_F(DrawingTest, DeviceBitmapsComeBackAsDibsOfAnyDepth) {
  const Bytes rgb = bktest::Dib24Of(bktest::QtDecode(bktest::IndexedDib(9, 4, 8, 200)));
  Dib dib(rgb);
  HBITMAP bitmap = DIBtoDDB(dib.Get(), nullptr);
  ASSERT_NE(bitmap, nullptr);

  // A depth of 0 is expected to give 32 bits.
  for (WORD bits : {WORD{24}, WORD{0}, WORD{16}}) {
    Dib back(DDBtoDIB(bitmap, nullptr, bits, BI_RGB));
    ASSERT_TRUE(back) << bits;
    const Bytes out = back.Content();
    EXPECT_EQ(bktest::Field16(out, 14), bits ? bits : 32);
    // Nine pixels at 24 bits take 27 bytes, padded to 28, so four rows give 112.
    EXPECT_EQ(bktest::Field32(out, 20), bktest::StrideOf(9, bits ? bits : 32) * 4) << "image size filled in";
    // The source header holds 3780, so this value comes from the conversion and is not carried
    // over.
    EXPECT_EQ(bktest::Field32(out, 24), 2953u);
    // Sixteen bits keep only 5 bits per channel, so an exact match cannot be expected.
    if (bits != 16) {
      EXPECT_TRUE(bktest::SameImage(bktest::QtDecode(out), bktest::QtDecode(rgb)));
    }
  }

  // Palette depths take the nearest palette colour.
  const PALETTEENTRY two[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  HPALETTE bw = winsys::CreatePalette(0x300, two, 2);
  Dib mono(DDBtoDIB(bitmap, bw, 1, BI_RGB));
  ASSERT_TRUE(mono);
  const QImage original = bktest::QtDecode(rgb), reduced = bktest::QtDecode(mono.Content());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) {
      const QRgb c = original.pixel(x, y);
      const int dark = qRed(c) * qRed(c) + qGreen(c) * qGreen(c) + qBlue(c) * qBlue(c);
      const int light = (255 - qRed(c)) * (255 - qRed(c)) + (255 - qGreen(c)) * (255 - qGreen(c)) +
                        (255 - qBlue(c)) * (255 - qBlue(c));
      // Comparing the squared distances amounts to asking whether red + green + blue exceeds
      // 382.5, so whole channel values never tie. Grey 128 sums to 384 and becomes white.
      EXPECT_EQ(reduced.pixel(x, y) & 0xFFFFFF, light < dark ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  Dib stock(DDBtoDIB(bitmap, nullptr, 8, BI_RGB));
  EXPECT_EQ(bktest::Field32(stock.Content(), 32), 256u);
  // Entry 19 starts at byte 40 + 76 = 116, and its first byte is the blue part.
  EXPECT_EQ(stock.Content()[40 + 4 * 19], 255) << "the 20 stock colours end in white";

  EXPECT_EQ(DDBtoDIB(bitmap, nullptr, 8, BI_RLE8), nullptr);
  EXPECT_EQ(DDBtoDIB(nullptr, nullptr, 8, BI_RGB), nullptr);
  EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{"DDBtoDIB: Fehler in GetDIBits bei RLE-DIBs!",
                                                      "DDBtoDIB: Keine DDB vorhanden!"}));
  winsys::DeleteObject(bw);
  winsys::DeleteObject(bitmap);
}

}  // namespace
