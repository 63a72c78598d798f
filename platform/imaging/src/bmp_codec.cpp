#include <cstring>

#include "codecs.h"

namespace imaging {

namespace {

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;

}  // namespace

// Uncompressed BMP with a 40-byte or longer info header: 1, 4, 8 bits with a
// palette, 24 bits, and 32 bits loaded as 24.
int DecodeBmp(const uint8_t* data, size_t size, Image& image, bool infoOnly) {
  if (size < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M') return Damaged("bmp: no BMP header");
  const uint32_t offset = U32(data + 10), headerSize = U32(data + 14);
  if (headerSize < kInfoHeader || headerSize > size - kFileHeader) return Damaged("bmp: bad info header size");
  const int32_t width = static_cast<int32_t>(U32(data + 18));
  const int32_t rawHeight = static_cast<int32_t>(U32(data + 22));
  const uint16_t bits = U16(data + 28);
  const uint32_t compression = U32(data + 30);
  if (compression != 0) return kErrUnsupported;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return kErrUnsupported;
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return Damaged("bmp: bad image size");
  const bool topDown = rawHeight < 0;
  const uint32_t height = static_cast<uint32_t>(topDown ? -int64_t{rawHeight} : rawHeight);
  const int bpp = bits == 32 ? 24 : bits;
  image.xdpi = static_cast<int32_t>(U32(data + 38)) > 0 ? static_cast<int32_t>(U32(data + 38)) * 0.0254 : 0;
  image.ydpi = static_cast<int32_t>(U32(data + 42)) > 0 ? static_cast<int32_t>(U32(data + 42)) * 0.0254 : 0;

  std::vector<uint8_t> palette;
  if (bits <= 8) {
    uint64_t entries = U32(data + 46);
    if (entries == 0 || entries > (1u << bits)) entries = 1u << bits;
    const uint64_t start = kFileHeader + uint64_t{headerSize};
    if (start + entries * 4 > size) return Damaged("bmp: the palette is cut off");
    palette.assign((size_t{1} << bits) * 3, 0);
    for (uint64_t i = 0; i < entries; ++i) {
      const uint8_t* q = data + start + i * 4;
      palette[3 * i] = q[2];
      palette[3 * i + 1] = q[1];
      palette[3 * i + 2] = q[0];
    }
  }
  image.grey = kNotGrey;
  if (bits == 1) {
    const bool black0 = palette[0] == 0 && palette[1] == 0 && palette[2] == 0;
    const bool white1 = palette[3] == 255 && palette[4] == 255 && palette[5] == 255;
    const bool white0 = palette[0] == 255 && palette[1] == 255 && palette[2] == 255;
    const bool black1 = palette[3] == 0 && palette[4] == 0 && palette[5] == 0;
    if (black0 && white1) image.grey = kGreyOrdered;
    if (white0 && black1) image.grey = kGreyReversed;
  }
  const uint64_t fileStride = ((uint64_t{static_cast<uint32_t>(width)} * bits + 31) / 32) * 4;
  // Divided, not multiplied: a huge width times a huge height wraps round.
  if (offset > size || height > (size - offset) / fileStride) return Damaged("bmp: the pixels are cut off");
  if (infoOnly) {
    image.width = static_cast<uint32_t>(width);
    image.height = height;
    image.bpp = bpp;
    return kSuccess;
  }
  if (int r = AllocatePixels(image, static_cast<uint32_t>(width), height, bpp); r != kSuccess) return r;
  image.palette = std::move(palette);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = data + offset + fileStride * (topDown ? y : height - 1 - y);
    uint8_t* out = image.pixels.data() + y * image.stride;
    if (bits <= 8) {
      std::memcpy(out, in, image.stride);
    } else {
      const int step = bits / 8;
      for (uint32_t x = 0; x < image.width; ++x) {
        out[3 * x] = in[step * x + 2];
        out[3 * x + 1] = in[step * x + 1];
        out[3 * x + 2] = in[step * x];
      }
    }
  }
  return kSuccess;
}

}  // namespace imaging
