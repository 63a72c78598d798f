/*
 * Checks the colour reducers from end to end: small synthetic QImages are packed as 24-bit DIBs,
 * run through a reducer, and judged by the bytes of the result or by the image Qt decodes from it.
 * Exact cases compare pixels, header fields and table entries; lossy cases compare mean squared
 * errors, so they prove a ranking rather than fixed values. The fixture records progress output
 * beside the message sink of its base class, and tests of refusals or quiet paths read both
 * records. Byte offsets into a DIB assume a 40-byte info header followed by four-byte colour
 * entries in blue, green, red order.
 */
#include <QImage>
#include <algorithm>
#include <array>
#include <cstdint>

#include "dib_fixture.h"
#include "progressbox/progressbox.h"

namespace {

using bktest::Bytes;
using bktest::Dib;

class ReductionTest : public bktest::BitmapTest {
 protected:
  void SetUp() override {
    BitmapTest::SetUp();
    progressbox::SetProgressSink(&progress_);
  }
  // Detaches the recorder while progress_ is still alive, because the progress code holds only its
  // address. The base fixture is set up first and torn down last.
  void TearDown() override {
    progressbox::SetProgressSink(nullptr);
    BitmapTest::TearDown();
  }
  progressbox::RecordingProgressSink progress_;
};

// A small fixed-seed generator, so that the fixtures are the same everywhere.
struct Lcg {
  uint32_t state;
  // Returns 0 to range - 1; range must be positive. The state wraps modulo 2^32, which unsigned
  // arithmetic defines, and the result comes from the upper 16 bits because the low bits of such a
  // generator repeat after short periods.
  int Next(int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  }
};

// Two hue gradients side by side with mild noise: a limited gamut.
QImage TwoGradients() {
  QImage image(64, 48, QImage::Format_RGB32);
  Lcg noise{12345};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int t = (x % 32) * 8 + y;  // 0 .. 295
      // One offset of -4 to 4 is shared by all three channels, so the noise changes brightness far
      // more than hue. Channels stay between 36 and 223, so nothing wraps inside qRgb: the highest
      // red on the left is 170 + 295 / 6 + 4 = 223.
      const int n = noise.Next(9) - 4;
      QRgb c = x < 32 ? qRgb(170 + t / 6 + n, 40 + t / 4 + n, 40 + t / 10 + n)
                      : qRgb(40 + t / 8 + n, 60 + t / 3 + n, 160 + t / 5 + n);
      image.setPixel(x, y, c);
    }
  return image;
}

QImage Smooth() {
  QImage image(64, 64, QImage::Format_RGB32);
  // Each channel peaks at 63 * 4 = 252 or 126 * 2 = 252, so none overflows. All 4096 pixels differ
  // in colour, which no 256-entry table can hold exactly.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
  return image;
}

// The image a reduced DIB stands for, through its colour table.
QImage Shown(const Dib& reduced) { return bktest::QtDecode(reduced.Content()); }

// Sums the squared differences of red, green and blue and divides by the pixel count, not the
// channel count: a difference of 3 in every channel gives 27. Image b must be at least as large as
// a, since it is read at the coordinates of a.
double MeanSquaredError(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int dr = qRed(p) - qRed(q), dg = qGreen(p) - qGreen(q), db = qBlue(p) - qBlue(q);
      sum += dr * dr + dg * dg + db * db;
    }
  return sum / (a.width() * a.height());
}

// The yardstick for the median cut: a fixed palette with 3 bits of red, 3 of green and 2 of blue.
// The OR moves each value to the middle of its bin, so red 100 becomes 96 + 16 = 112 and blue 100
// becomes 64 + 32 = 96.
QImage Uniform332(const QImage& image) {
  QImage out = image.copy();
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const QRgb c = out.pixel(x, y);
      out.setPixel(x, y, qRgb((qRed(c) & 0xE0) | 16, (qGreen(c) & 0xE0) | 16, (qBlue(c) & 0xC0) | 32));
    }
  return out;
}

// Averages each 4 by 4 window. The result is 3 pixels smaller each way so that no window leaves
// the source: 64 by 64 gives 61 by 61.
QImage BoxBlur4(const QImage& image) {
  QImage out(image.width() - 3, image.height() - 3, QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      int r = 0, g = 0, b = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const QRgb c = image.pixel(x + i, y + j);
          r += qRed(c);
          g += qGreen(c);
          b += qBlue(c);
        }
      out.setPixel(x, y, qRgb(r / 16, g / 16, b / 16));
    }
  return out;
}

// Skips the header and a full table of 256 entries of 4 bytes, so it fits 8-bit results only. Row
// padding, if there is any, stays among the returned bytes.
std::vector<uint8_t> Indices(const Dib& reduced) {
  const Bytes b = reduced.Content();
  return {b.begin() + 40 + 1024, b.end()};
}

// The reducer first goes down to 5 bits per channel, which leaves multiples of 8 unchanged, and 3
// bits give 8 entries for these 5 colours. Nothing has to be approximated, so the match must be
// exact with flags 0 and 2 alike.
TEST_F(ReductionTest, FewColoursComeBackExactly) {
  // Five colours on multiples of 8, each at least twice.
  const QRgb colours[] = {qRgb(8, 16, 24), qRgb(248, 0, 0), qRgb(0, 128, 64), qRgb(200, 200, 200), qRgb(40, 80, 0)};
  QImage image(10, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) image.setPixel(x, y, colours[(x + y) % 5]);
  for (int flags : {0, 2}) {
    SCOPED_TRACE(flags);
    Dib in(bktest::Dib24Of(image)), out(ReduceColors(in.Get(), 3, flags));
    ASSERT_TRUE(out);
    EXPECT_EQ(bktest::Field16(out.Content(), 14), 8);
    EXPECT_TRUE(bktest::SameImage(Shown(out), image));
  }
}

TEST_F(ReductionTest, OneColourFillsTheTableByFrequencyAndOneEntryByMedianCut) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(qRgb(100, 150, 201));
  Dib in(bktest::Dib24Of(image));
  Dib frequent(ReduceColors(in.Get(), 2, 0)), median(ReduceColors(in.Get(), 2, 2));
  const Bytes f = frequent.Content(), m = median.Content();
  // Two bits give four entries, all holding the one colour. Cutting to 5 bits per channel turns
  // 201, 150, 100 into 200, 144, 96, listed here as blue, green, red.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ((Bytes{f[40 + 4 * k], f[41 + 4 * k], f[42 + 4 * k]}), (Bytes{200, 144, 96})) << k;
  }
  EXPECT_EQ((Bytes{m[40], m[41], m[42]}), (Bytes{200, 144, 96}));
  EXPECT_EQ(Bytes(m.begin() + 44, m.begin() + 40 + 1024), Bytes(1020, 0)) << "the rest stays black";
  EXPECT_TRUE(sink_.shown.empty());
}

TEST_F(ReductionTest, MedianCutBeatsAUniformQuantiser) {
  const QImage image = TwoGradients();
  Dib in(bktest::Dib24Of(image)), out(ReduceColors(in.Get(), 8, 2));
  ASSERT_TRUE(out);
  const double median = MeanSquaredError(Shown(out), image);
  const double uniform = MeanSquaredError(Uniform332(image), image);
  EXPECT_LE(median, uniform / 2) << median << " against " << uniform;
}

// Flags 2 and 3 differ only in the bit that turns diffusion on. Diffusion can make single pixels
// worse while it keeps the average of a neighbourhood right, so both results are blurred before
// they are compared with the blurred source.
TEST_F(ReductionTest, DiffusionKeepsTheLocalMeanCloser) {
  const QImage image = Smooth();
  const Bytes source = bktest::Dib24Of(image);
  Dib in(source), plain(ReduceColors(in.Get(), 3, 2)), diffused(ReduceColors(in.Get(), 3, 3));
  ASSERT_TRUE(plain && diffused);
  EXPECT_EQ(in.Content(), source) << "diffusion works on a copy";
  const QImage blurred = BoxBlur4(image);
  const double without = MeanSquaredError(BoxBlur4(Shown(plain)), blurred);
  const double with = MeanSquaredError(BoxBlur4(Shown(diffused)), blurred);
  EXPECT_LT(with, without);
}

TEST_F(ReductionTest, EveryBudgetGivesEightBitsAndUsesOnlyItsEntries) {
  const Bytes source = bktest::Dib24Of(TwoGradients());
  Dib in(source);
  for (UINT bits = 0; bits <= 8; ++bits) {
    SCOPED_TRACE(bits);
    for (int flags : {0, 1, 2, 3}) {
      Dib out(ReduceColors(in.Get(), bits, flags));
      ASSERT_TRUE(out);
      EXPECT_EQ(GetDIBBitPerPixel(out.Get()), 8);
      // The table keeps its full 256 entries even for a small budget; only the indices are
      // limited. With 0 bits just index 0 may occur, with 3 bits 0 to 7.
      EXPECT_EQ(bktest::Field32(out.Content(), 32), 256u);
      const std::vector<uint8_t> indices = Indices(out);
      // Width 64: no padding bytes among the indices.
      EXPECT_LT(*std::max_element(indices.begin(), indices.end()), 1 << bits) << flags;
    }
  }
  EXPECT_EQ(in.Content(), source);
}

TEST_F(ReductionTest, TheDialogShowsTheFourStepsInOrder) {
  Dib in(bktest::Dib24Of(TwoGradients())), out(ReduceColors(in.Get(), 4, 3));
  ASSERT_TRUE(out);
  EXPECT_EQ(progress_.title, "Farbreduzierung von 24 auf 8 Bit");
  EXPECT_EQ(progress_.texts, (std::vector<std::string>{"1.4", "Schritt 1 von 4: Farbreduzierung auf 15 Bit",
                                                        "Schritt 2 von 4: Farbtabelle bestimmen",
                                                        "Schritt 3 von 4: Farbzuordnung",
                                                        "Schritt 4 von 4: DIB anpassen"}));
  ASSERT_FALSE(progress_.positions.empty());
  EXPECT_EQ(progress_.positions.front(), 0);
  for (size_t i = 1; i < progress_.positions.size(); ++i) {
    EXPECT_NE(progress_.positions[i], progress_.positions[i - 1]) << "only changes are shown";
    EXPECT_LE(progress_.positions[i], 100);
  }
  EXPECT_FALSE(progress_.open);

  EXPECT_EQ(DlgConversion(nullptr, WM_INITDIALOG, 0, 0), TRUE);
  EXPECT_EQ(DlgConversion(nullptr, WM_INITDIALOG + 1, 0, 0), FALSE);
  progressbox::ProgressEnd();

  // The recorder still holds the title of the colour run, so it must be emptied before the grey
  // conversion can be shown to set none.
  progress_.title.clear();
  Dib grey(DIB24To8(in.Get(), TRUE));
  ASSERT_TRUE(grey);
  EXPECT_EQ(progress_.title, "") << "the grey path shows no progress";
  EXPECT_EQ(bktest::Field32(grey.Content(), 32), 256u);
}

TEST_F(ReductionTest, OneBitThresholdAndDiffusion) {
  // The first pixel has no error from before: 127 is black, 128 white.
  for (int grey : {127, 128}) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(qRgb(grey, grey, grey));
    Dib in(bktest::Dib24Of(one)), out(DIB24To1(in.Get()));
    ASSERT_TRUE(out);
    // Two table entries take 8 bytes after the header, so this is the first pixel byte; its top
    // bit is the leftmost pixel.
    EXPECT_EQ(out.Content()[40 + 8] >> 7, grey >= 128 ? 1 : 0) << grey;
  }
  QImage mid(64, 64, QImage::Format_RGB32);
  mid.fill(qRgb(128, 128, 128));
  const Bytes source = bktest::Dib24Of(mid);
  Dib in(source), out(DIB24To1(in.Get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(in.Content(), source);
  const Bytes b = out.Content();
  EXPECT_EQ(bktest::Field32(b, 32), 2u);
  EXPECT_EQ((Bytes{b[44], b[45], b[46]}), (Bytes{255, 255, 255}));
  int white = 0;
  // Table entry 1 is white, so a set bit is a white pixel. Rows of 64 pixels fill 8 bytes without
  // padding, hence all bits from byte 48 on are pixels. Grey 128 should give a white share near
  // 128 / 255, about 0.502.
  for (size_t i = 48; i < b.size(); ++i) white += __builtin_popcount(b[i]);
  EXPECT_NEAR(white / 4096.0, 128.0 / 255.0, 0.03);

  Dib eight(bktest::IndexedDib(8, 8, 8, 2)), four(bktest::IndexedDib(8, 8, 4, 2));
  Dib a(DIB8To1(eight.Get())), c(DIB4To1(four.Get()));
  EXPECT_TRUE(a && c);
}

TEST_F(ReductionTest, FourBitsUseTheFixedSixteenColours) {
  QImage image(16, 1, QImage::Format_RGB32);
  const std::array<QRgb, 16> fixed = {qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
                                      qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(128, 128, 128),
                                      qRgb(192, 192, 192), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
                                      qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255)};
  // The palette is laid out backwards, so the expected indices run from 15 down to 0. Two pixels
  // share a byte with the left one in the high half, which gives 0xFE, 0xDC and so on.
  for (int x = 0; x < 16; ++x) image.setPixel(x, 0, fixed[15 - x]);
  Dib in(bktest::Dib24Of(image)), out(DIB24To4(in.Get()));
  ASSERT_TRUE(out);
  const Bytes b = out.Content();
  EXPECT_EQ(bktest::Field32(b, 32), 16u);
  EXPECT_EQ(bktest::Field32(b, 36), 16u);
  EXPECT_EQ(Bytes(b.begin() + 40 + 64, b.end()), (Bytes{0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}));
  EXPECT_TRUE(bktest::SameImage(bktest::QtDecode(b), image));
  Dib eight(bktest::IndexedDib(8, 8, 8, 5)), viaEight(DIB8To4(eight.Get()));
  EXPECT_TRUE(viaEight);
}

TEST_F(ReductionTest, RefusalsNameTheReducer) {
  Dib rgb(bktest::Dib24Of(Smooth())), eight(bktest::IndexedDib(4, 4, 8, 4));
  EXPECT_EQ(ReduceColors(rgb.Get(), 9, 0), nullptr);
  EXPECT_EQ(ReduceColors(eight.Get(), 8, 0), nullptr);
  EXPECT_EQ(ReduceColors(nullptr, 8, 0), nullptr);
  EXPECT_EQ(DIB24To8(eight.Get(), FALSE), nullptr);
  EXPECT_EQ(DIB24To8(nullptr, TRUE), nullptr);
  EXPECT_EQ(DIB24To1(eight.Get()), nullptr);
  EXPECT_EQ(DIB24To4(eight.Get()), nullptr);
  EXPECT_EQ(DIB8To1(nullptr), nullptr);
  // Every refused call above leaves exactly one text, and the list follows the order of the calls,
  // so a new call needs its text at the matching place.
  EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{
                               "ReduceColors: uBPP > 8!", "ReduceColors: Bitmap ist bereits reduziert!",
                               "ReduceColors: Keine DIB vorhanden!", "DIB24to8: Keine 24-Bit-DIB!",
                               "DIB24to8: Keine DIB vorhanden!", "_DIB24To1: Es liegt keine 24-Bit-DIB vor!",
                               "_DIB24To4: Es liegt keine 24-Bit-DIB vor!", "DIB8To1: Keine DIB vorhanden!"}));
  EXPECT_TRUE(progress_.positions.empty()) << "no dialog for a refused reduction";
}

}  // namespace
