/*
 * Tests reading, writing and recognising BMP files and expanding run-length ones. Qt and
 * ImageMagick act as independent references: they write or decode the same files, and the results
 * are compared by bytes or by pixels. Other cases assemble files by hand to reach headers and
 * offsets an ordinary writer would not produce. Files live in the fixture's home folder, and the
 * messages the library shows are collected in sink_, so silence can be tested as well as text.
 */
#include <QBuffer>
#include <QImage>
#include <optional>

#include "dib_fixture.h"
#include "orv/endian.h"
#include "run_program.h"

namespace {

using bktest::Bytes;
using bktest::Dib;

// Resolves names inside the test's home folder, so the tests can reuse short file names.
class BmpFileTest : public bktest::BitmapTest {
 protected:
  std::string Path(const std::string& name) const { return home_.File(name); }
  void WriteBytes(const std::string& name, const Bytes& bytes) const {
    orvtest::WriteFile(Path(name), std::string(bytes.begin(), bytes.end()));
  }
};

// Pixels that exercise every palette index and the row padding (odd width).
QImage Pattern(QImage::Format format, int colours) {
  // At 13 pixels a row needs padding at each tested depth: 2 bytes grow to 4 at 1 bit, 7 to 8 at 4
  // bits, 13 to 16 at 8 bits and 39 to 40 at 24 bits.
  QImage image(13, 7, format);
  if (colours) {
    image.setColorCount(colours);
    // Red and green wrap at 256, but blue falls by one per entry and keeps the colours distinct.
    for (int i = 0; i < colours; ++i) image.setColor(i, qRgb((i * 37) & 0xFF, (i * 91) & 0xFF, 255 - i));
  }
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (colours)
        image.setPixel(x, y, static_cast<uint>((x * 3 + y * 5) % colours));
      else
        image.setPixel(x, y, qRgb(x * 19, y * 31, (x * y * 7) & 0xFF));
    }
  return image;
}

// Lets Qt write an image at each depth, sends it through ReadDIB and WriteDIB, and expects the
// same file back. Comparing the decoded image as well shows that the pixels survive.
TEST_F(BmpFileTest, QtWrittenFilesComeBackByteForByteAndWithTheirPixels) {
  struct Case {
    QImage::Format format;
    int colours;
    int bitCount;
  } cases[] = {{QImage::Format_Mono, 2, 1},
               {QImage::Format_Indexed8, 16, 4},
               {QImage::Format_Indexed8, 200, 8},
               {QImage::Format_RGB32, 0, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitCount);
    const QImage image = Pattern(c.format, c.colours);
    ASSERT_TRUE(image.save(QString::fromStdString(Path("in.bmp")), "BMP"));
    const std::string original = orvtest::ReadFile(Path("in.bmp"));
    // Byte 28 is the bit count: 14 bytes of file header, then 14 into the info header. Qt chooses
    // the depth from the number of colours, so this makes sure the intended one is under test.
    ASSERT_EQ(orv::ReadLE16(reinterpret_cast<const uint8_t*>(original.data()) + 28), c.bitCount);

    ASSERT_EQ(IsBMPFile(Path("in.bmp").c_str()), 1);
    Dib dib(ReadDIB(Path("in.bmp").c_str()));
    ASSERT_TRUE(dib);
    ASSERT_EQ(WriteDIB(Path("out.bmp").c_str(), dib.Get()), 1);
    EXPECT_EQ(orvtest::ReadFile(Path("out.bmp")), original);
    QImage back(QString::fromStdString(Path("out.bmp")));
    EXPECT_TRUE(bktest::SameImage(back, image));
  }
  EXPECT_TRUE(sink_.shown.empty());
}

// Inserts six filler bytes between colour table and pixels and moves the offset field at byte 10
// along with them. A reader that assumed the pixels follow the table would pick up 0xEE values;
// both files must give the same DIB.
TEST_F(BmpFileTest, TheRowsAreTakenFromTheFileHeadersOffset) {
  const QImage image = Pattern(QImage::Format_Indexed8, 16);
  QByteArray saved;
  QBuffer buffer(&saved);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "BMP"));
  Bytes plain(saved.begin(), saved.end());
  const uint32_t offset = orv::ReadLE32(plain.data() + 10);
  Bytes gapped(plain.begin(), plain.begin() + offset);
  gapped.insert(gapped.end(), 6, 0xEE);
  gapped.insert(gapped.end(), plain.begin() + offset, plain.end());
  orv::WriteLE32(gapped.data() + 10, offset + 6);
  WriteBytes("plain.bmp", plain);
  WriteBytes("gapped.bmp", gapped);

  Dib a(ReadDIB(Path("plain.bmp").c_str())), b(ReadDIB(Path("gapped.bmp").c_str()));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a.Content(), b.Content());
  EXPECT_TRUE(bktest::SameImage(bktest::QtDecode(b.Content()), image));

  // An offset inside the colour table or past the end leaves nothing sound.
  for (uint32_t bad : {offset - 4, static_cast<uint32_t>(gapped.size()) + 1}) {
    orv::WriteLE32(gapped.data() + 10, bad);
    WriteBytes("bad.bmp", gapped);
    EXPECT_EQ(ReadDIB(Path("bad.bmp").c_str()), nullptr) << bad;
  }
  EXPECT_TRUE(sink_.shown.empty()) << "ReadDIB is silent";
}

// Probes the signature, the size field of the info header at byte 14 and the minimum length of 54
// bytes, the two headers together. One byte less is refused. Sizes of 40 and 12 are accepted, 64
// is not.
TEST_F(BmpFileTest, IsBmpFileWantsTheSignatureAndAWholeInfoHeader) {
  auto file = [](const char* signature, uint32_t infoSize, size_t length) {
    Bytes bytes(length, 0);
    // The length checks keep the helper inside short buffers; the two-byte case has a signature
    // and no size field.
    if (length >= 2) std::memcpy(bytes.data(), signature, 2);
    if (length >= 18) orv::WriteLE32(bytes.data() + 14, infoSize);
    return bytes;
  };
  struct Case {
    Bytes bytes;
    int expected;
  } cases[] = {
      {file("BM", 40, 54), 1}, {file("BM", 12, 54), 1}, {file("BM", 40, 53), 0},
      {file("BM", 64, 54), 0}, {file("MB", 40, 54), 0}, {file("BM", 40, 2), 0},
  };
  for (const Case& c : cases) {
    WriteBytes("x.bmp", c.bytes);
    EXPECT_EQ(IsBMPFile(Path("x.bmp").c_str()), c.expected) << c.bytes.size();
  }
  EXPECT_EQ(IsBMPFile(nullptr), 0);
  EXPECT_EQ(IsBMPFile(Path("missing.bmp").c_str()), 0);
  EXPECT_EQ(ReadDIB(Path("missing.bmp").c_str()), nullptr);
  // A 12-byte header passes the recognition above but is still refused when reading.
  WriteBytes("os2.bmp", file("BM", 12, 80));
  EXPECT_EQ(ReadDIB(Path("os2.bmp").c_str()), nullptr) << "only 40-byte headers are read";
  EXPECT_TRUE(sink_.shown.empty());
}

// Checks the 14-byte file header field by field, then the three refusals and their messages.
TEST_F(BmpFileTest, WriteDibWritesTheFileHeaderFromTheBlock) {
  Dib dib(bktest::PackDib({3, 2, 8}, std::vector<uint32_t>(256, 0x102030), Bytes(8, 7)));
  ASSERT_EQ(WriteDIB(Path("eight.bmp").c_str(), dib.Get()), 1);
  const std::string file = orvtest::ReadFile(Path("eight.bmp"));
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  EXPECT_EQ(orv::ReadLE16(p), 0x4D42);
  // The file is the memory block with the 14-byte header in front.
  EXPECT_EQ(orv::ReadLE32(p + 2), winsys::GlobalSize(dib.Get()) + 14);
  EXPECT_EQ(orv::ReadLE32(p + 6), 0u);
  // The pixels start after both headers and 256 table entries: 14 + 40 + 1024 = 1078.
  EXPECT_EQ(orv::ReadLE32(p + 10), 1078u);

  EXPECT_EQ(WriteDIB(nullptr, dib.Get()), 0);
  EXPECT_EQ(WriteDIB(Path("no/such/folder/x.bmp").c_str(), dib.Get()), 0);
  EXPECT_EQ(WriteDIB(Path("none.bmp").c_str(), nullptr), 0);
  // The texts are expected in the order of the three failing calls above.
  EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{"WriteDIB: Keine Dateiname vorhanden!",
                                                      "WriteDIB: Fehler beim Erzeugen der Datei!",
                                                      "WriteDIB: Keine DIB vorhanden!"}));
  for (const bktest::Shown& s : sink_.shown) {
    EXPECT_EQ(s.caption, "BITMAPKIT.DLL");
    EXPECT_EQ(s.kind, faultbook::MessageKind::Warning);
    EXPECT_EQ(s.buttons, MB_OK);
  }
}

// A BMP file of a run-length DIB, for Qt to decode.
Bytes RleFile(int width, int height, int bitCount, const std::vector<uint32_t>& table, const Bytes& stream) {
  // The table size decides both the colour count in the header and the pixel offset of 54 + 4 *
  // entries written below, so the two always agree.
  bktest::Layout layout{width, height, static_cast<uint16_t>(bitCount), bitCount == 8 ? BI_RLE8 : BI_RLE4,
                        static_cast<uint32_t>(table.size())};
  Bytes dib = bktest::PackDib(layout, table, stream);
  Bytes file(14, 0);
  orv::WriteLE16(file.data(), 0x4D42);
  orv::WriteLE32(file.data() + 2, static_cast<uint32_t>(14 + dib.size()));
  orv::WriteLE32(file.data() + 10, static_cast<uint32_t>(54 + 4 * table.size()));
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

// Expands hand-written RLE8 and RLE4 streams and compares them with Qt's decoding of the same
// file. The streams mix encoded runs, absolute runs with and without padding, line ends and a
// delta.
TEST_F(BmpFileTest, RunLengthExpansionMatchesQtsDecoding) {
  std::vector<uint32_t> table;
  // Index 15 becomes 0xFFF0F0, so the sum stays within 24 bits.
  for (uint32_t i = 0; i < 16; ++i) table.push_back(0x101010 * i + (i ? 0x0F0000 : 0));  // index 0 black: what a delta skips
  struct Case {
    const char* name;
    int width, height, bitCount;
    Bytes stream;
    // Rows are stored bottom-up while these points count from the top. In the 8-bit case the first
    // line end leads to y = 2; the delta of two right and one up then skips all seven pixels there
    // and the first two of y = 1.
    std::vector<QPoint> skipped;  // left by a delta: Qt leaves them undefined, here index 0
  } cases[] = {
      {"rle8", 7, 4, 8,
       {4, 5, 0, 3, 1, 2, 3, 0, 0, 0,  // run, padded absolute run of 3, end of line
        0, 2, 2, 1,                    // delta: 2 right, 1 up
        5, 7, 0, 0,                    // run, end of line
        0, 4, 9, 10, 11, 12, 3, 13,    // absolute run of 4, run
        0, 1},                         // end of image
       {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {0, 1}, {1, 1}}},
      {"rle4", 10, 3, 4,
       {5, 0x12, 0, 3, 0x34, 0x50, 2, 0x9A, 0, 0,      // run of alternating nibbles, absolute run of 3, run
        0, 2, 3, 0,                                     // delta: 3 right
        2, 0x67, 0, 5, 0x89, 0xAB, 0xC0, 0, 0, 0,       // run, absolute run of 5 (padded), end of line
        10, 0xDE, 0, 1},
       {{0, 1}, {1, 1}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = RleFile(c.width, c.height, c.bitCount, table, c.stream);
    WriteBytes("rle.bmp", file);
    // Converted to 32 bits so that the skipped pixels can be set to a colour rather than an index.
    QImage qt = QImage(QString::fromStdString(Path("rle.bmp"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(qt.isNull());
    for (const QPoint& p : c.skipped) qt.setPixel(p, qRgb(0, 0, 0));
    Dib rle(ReadDIB(Path("rle.bmp").c_str()));
    ASSERT_TRUE(rle);
    Dib flat(RLEtoDIB(rle.Get()));
    ASSERT_TRUE(flat);
    const Bytes out = flat.Content();
    // Offset 16 holds the compression and offset 14 the bit count, both counted from the start of
    // the DIB.
    EXPECT_EQ(bktest::Field32(out, 16), 0u) << "uncompressed";
    EXPECT_EQ(bktest::Field16(out, 14), c.bitCount);
    EXPECT_TRUE(bktest::SameImage(bktest::QtDecode(out), qt));
  }
  EXPECT_TRUE(sink_.shown.empty());
}

}  // namespace

namespace {

// ImageMagick writes its 8-bit BMPs run-length coded, and for an odd width
// its runs fill the row padding: expanded, it reads as ImageMagick reads it.
// (Its default header is of 124 bytes, which the library refuses by design:
// the 40-byte form is asked for.)
TEST_F(BmpFileTest, ImageMagicksRunLengthFilesExpandAsItDecodesThem) {
  // ImageMagick writes the file and also decodes it to raw RGB, which is compared with the
  // library's expansion. At a width of 37 the rows are padded to 40 bytes, which brings in the
  // runs that reach into the padding.
  const std::string rle = Path("magick.bmp");
  ASSERT_TRUE(orvtest::RunProgram({"convert", "-size", "37x11", "gradient:red-blue", "-colors", "40", "-compress", "RLE",
                                 "BMP3:" + rle}))
      << "ImageMagick is missing: scripts/setup installs it";
  const std::optional<std::string> raw = orvtest::RunProgram({"convert", rle, "-depth", "8", "rgb:-"});
  ASSERT_TRUE(raw.has_value());
  ASSERT_EQ(raw->size(), 37u * 11 * 3);
  Dib dib(ReadDIB(rle.c_str()));
  ASSERT_TRUE(dib);
  // Without this check an uncompressed file would leave the run decoder untested.
  ASSERT_EQ(bktest::Field32(dib.Content(), 16), static_cast<uint32_t>(BI_RLE8));
  Dib flat(RLEtoDIB(dib.Get()));
  ASSERT_TRUE(flat);
  const QImage image = bktest::QtDecode(flat.Content());
  ASSERT_EQ(image.size(), QSize(37, 11));
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 37; ++x) {
      // The raw data has three bytes per pixel, rows from the top and no padding, so pixel (2, 1)
      // starts at byte 117.
      const auto* p = reinterpret_cast<const uint8_t*>(raw->data()) + (y * 37 + x) * 3;
      ASSERT_EQ(image.pixel(x, y), qRgb(p[0], p[1], p[2])) << x << ", " << y;
    }
  EXPECT_TRUE(sink_.shown.empty());
}

}  // namespace
