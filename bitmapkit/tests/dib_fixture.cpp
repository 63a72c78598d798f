/*
 * Builds packed DIBs byte by byte, reads them back and compares images, so that expected results
 * come from code other than the library's own. IndexedDib and Dib24Of lay out pixel rows and hand
 * them to PackDib, ToHandle and FromHandle carry the bytes into and out of global memory, and
 * QtDecode lets Qt supply the reference picture for SameImage. The fixture brackets each test with
 * a count of live objects and a recording message sink.
 */
#include "dib_fixture.h"

#include <cstring>

#include "orv/endian.h"

namespace bktest {

Bytes PackDib(const Layout& layout, const std::vector<uint32_t>& table, const Bytes& rows) {
  // The header always takes 40 bytes here, even when layout.headerSize claims another size, and
  // nothing checks the fields against the rows. That lets a test pack a header that contradicts
  // its block.
  Bytes out(40 + 4 * table.size() + rows.size(), 0);
  uint8_t* p = out.data();
  orv::WriteLE32(p, layout.headerSize);
  orv::WriteLE32(p + 4, static_cast<uint32_t>(layout.width));
  orv::WriteLE32(p + 8, static_cast<uint32_t>(layout.height));
  orv::WriteLE16(p + 12, 1);
  orv::WriteLE16(p + 14, layout.bitCount);
  orv::WriteLE32(p + 16, layout.compression);
  orv::WriteLE32(p + 20, static_cast<uint32_t>(rows.size()));
  orv::WriteLE32(p + 24, static_cast<uint32_t>(layout.pelsPerMeter));
  orv::WriteLE32(p + 28, static_cast<uint32_t>(layout.pelsPerMeter));
  orv::WriteLE32(p + 32, layout.clrUsed);
  for (size_t i = 0; i < table.size(); ++i) {
    // Entries are stored blue, green, red and a zero byte, so 0x358DFE becomes FE 8D 35 00.
    p[40 + 4 * i] = table[i] & 0xFF;
    p[41 + 4 * i] = (table[i] >> 8) & 0xFF;
    p[42 + 4 * i] = (table[i] >> 16) & 0xFF;
  }
  if (!rows.empty()) std::memcpy(p + 40 + 4 * table.size(), rows.data(), rows.size());
  return out;
}

// For i up to 255 the blue part 255 - i alone keeps all colours distinct, so a wrong index shows
// as a wrong pixel. Colour 1 is 0x358DFE.
uint32_t TableColour(uint32_t i) { return ((i * 53) & 0xFF) << 16 | ((i * 101 + 40) & 0xFF) << 8 | (255 - i); }

Bytes IndexedDib(int width, int height, int bitCount, uint32_t colours) {
  const size_t stride = StrideOf(width, bitCount);
  Bytes rows(stride * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // With 13 colours, pixel 2,1 gets (6 + 5 + 1) % 13 = 12. The colour count must fit the
      // depth, or the shifts below spill into neighbouring pixels.
      const unsigned index = (3 * x + 5 * y + 1) % colours;
      uint8_t* row = rows.data() + stride * y;
      if (bitCount == 8) row[x] = static_cast<uint8_t>(index);
      // The left pixel of a pair sits in the high nibble; at 1 bit the leftmost pixel is bit 7.
      if (bitCount == 4) row[x / 2] |= static_cast<uint8_t>(index << ((x % 2) ? 0 : 4));
      if (bitCount == 1) row[x / 8] |= static_cast<uint8_t>(index << (7 - x % 8));
    }
  std::vector<uint32_t> table;
  for (uint32_t i = 0; i < colours; ++i) table.push_back(TableColour(i));
  return PackDib({width, height, static_cast<uint16_t>(bitCount), 0, colours}, table, rows);
}

// The caller owns the returned block; a Dib object frees it.
HGLOBAL ToHandle(const Bytes& bytes) {
  HGLOBAL h = winsys::GlobalAlloc(GHND, bytes.size());
  std::memcpy(winsys::GlobalLock(h), bytes.data(), bytes.size());
  winsys::GlobalUnlock(h);
  return h;
}

Bytes FromHandle(HGLOBAL dib) {
  if (!dib) return {};
  const auto* p = static_cast<const uint8_t*>(winsys::GlobalLock(dib));
  Bytes out(p, p + winsys::GlobalSize(dib));
  winsys::GlobalUnlock(dib);
  return out;
}

Bytes Dib24Of(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const size_t stride = StrideOf(rgb.width(), 24);
  Bytes rows(stride * rgb.height(), 0);
  for (int y = 0; y < rgb.height(); ++y) {
    // A positive height means the bottom row is stored first, so image row 0 goes into the last
    // stored row.
    uint8_t* row = rows.data() + stride * (rgb.height() - 1 - y);
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb c = rgb.pixel(x, y);
      row[3 * x] = static_cast<uint8_t>(qBlue(c));
      row[3 * x + 1] = static_cast<uint8_t>(qGreen(c));
      row[3 * x + 2] = static_cast<uint8_t>(qRed(c));
    }
  }
  return PackDib({rgb.width(), rgb.height(), 24}, {}, rows);
}

QImage QtDecode(const Bytes& dib) {
  const uint32_t colours = [&] {
    const uint32_t used = Field32(dib, 32);
    const uint16_t bpp = Field16(dib, 14);
    // A count of 0 stands for the full table of a palette depth, and for no table above 8 bits.
    return used ? used : (bpp <= 8 ? 1u << bpp : 0u);
  }();
  Bytes file(14 + dib.size(), 0);
  orv::WriteLE16(file.data(), 0x4D42);
  orv::WriteLE32(file.data() + 2, static_cast<uint32_t>(file.size()));
  // Pixels start after 14 + 40 header bytes and the table: 13 colours give 54 + 52 = 106.
  orv::WriteLE32(file.data() + 10, 54 + 4 * colours);
  std::memcpy(file.data() + 14, dib.data(), dib.size());
  QImage image;
  image.loadFromData(file.data(), static_cast<int>(file.size()), "BMP");
  return image.convertToFormat(QImage::Format_RGB32);
}

::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected) {
  // Sizes come first because the loops read both images at the same coordinates.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << " instead of "
                                         << expected.width() << "x" << expected.height();
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      if ((actual.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                             << (actual.pixel(x, y) & 0xFFFFFF) << " instead of "
                                             << (expected.pixel(x, y) & 0xFFFFFF);
  return ::testing::AssertionSuccess();
}

uint32_t Field32(const Bytes& dib, size_t offset) { return orv::ReadLE32(dib.data() + offset); }
uint16_t Field16(const Bytes& dib, size_t offset) { return orv::ReadLE16(dib.data() + offset); }

void BitmapTest::SetUp() {
  faultbook::SetMessageSink(&sink_);
  before_ = winsys::LiveObjects();
}

void BitmapTest::TearDown() {
  // Handles held by Dib objects local to the test body are already freed by now.
  const winsys::ObjectCounts after = winsys::LiveObjects();
  EXPECT_EQ(after.blocks, before_.blocks) << "DIBs left over";
  EXPECT_EQ(after.palettes, before_.palettes) << "palettes left over";
  EXPECT_EQ(after.bitmaps, before_.bitmaps) << "bitmaps left over";
  EXPECT_EQ(after.contexts, before_.contexts) << "device contexts left over";
  // The sink is a member of the fixture and must not stay installed after it is destroyed.
  faultbook::SetMessageSink(nullptr);
}

}  // namespace bktest
