/*
 * Turns an uncompressed bitmap of 1, 4, 8 or 24 bits per pixel into a 32-bit image, and can make
 * its grey face colour transparent. Unsupported depths, sizes out of range and short pixel data
 * give a null image.
 */
#include "framework/bitmap_image.h"

#include <cstdint>

namespace framework {

namespace {

QRgb PaletteEntry(const std::vector<uint8_t>& palette, size_t index) {
  // Entries are four bytes in the order blue, green, red, unused; an index beyond a short palette
  // gives black.
  if (index * 4 + 2 >= palette.size()) return qRgb(0, 0, 0);
  return qRgb(palette[index * 4 + 2], palette[index * 4 + 1], palette[index * 4]);
}

}  // namespace

QImage BitmapToImage(const uires::BitmapResource& bitmap) {
  const int bpp = bitmap.bitsPerPixel;
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > 16384 || bitmap.height > 16384)
    return {};
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return {};
  // Rows are padded to whole 32-bit words: 10 pixels at 4 bits are 40 bits, so (40 + 31) / 32 = 2
  // words, or 8 bytes.
  const size_t stride = ((static_cast<size_t>(bitmap.width) * bpp + 31) / 32) * 4;
  if (bitmap.pixels.size() < stride * static_cast<size_t>(bitmap.height)) return {};
  if (bpp <= 8 && bitmap.palette.size() < 4) return {};

  QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.height; ++y) {
    // Rows are stored bottom-up.
    const uint8_t* row = bitmap.pixels.data() + stride * static_cast<size_t>(bitmap.height - 1 - y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.width; ++x) {
      size_t index = 0;
      switch (bpp) {
        case 24:
          out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
          continue;
        case 8: index = row[x]; break;
        // The left pixel of each pair is in the high four bits.
        case 4: index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F; break;
        case 1: index = (row[x / 8] >> (7 - x % 8)) & 0x01; break;
      }
      out[x] = PaletteEntry(bitmap.palette, index);
    }
  }
  return image;
}

QImage WithFaceTransparent(const QImage& image) {
  QImage result = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb face = qRgb(192, 192, 192);
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x)
      if (line[x] == face) line[x] = qRgba(0, 0, 0, 0);
  }
  return result;
}

}  // namespace framework
