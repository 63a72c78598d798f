#include <bit>
#include <cstring>
#include <string>

#include "codecs.h"
#include "orv/bmp_runs.h"

namespace imaging {

namespace {

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40, kCoreHeader = 12;
constexpr uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3;

// One colour of a 16- or 32-bit pixel: its bits by their mask, widened to 8
// by repeating them (5 bits abcde give abcdeabc), narrowed by their top 8.
class Channel {
 public:
  explicit Channel(uint32_t mask)
      : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), bits_(std::popcount(mask)) {}
  // Masks of separate bits are no format anyone writes.
  bool Contiguous() const { return !mask_ || std::has_single_bit((uint64_t{mask_} >> shift_) + 1); }
  uint8_t Of(uint32_t pixel) const {
    if (!bits_) return 0;
    const uint64_t v = (pixel & mask_) >> shift_;
    if (bits_ >= 8) return static_cast<uint8_t>(v >> (bits_ - 8));
    uint64_t out = 0;
    int filled = 0;
    for (; filled < 8; filled += bits_) out = out << bits_ | v;
    return static_cast<uint8_t>(out >> (filled - 8));
  }

 private:
  uint32_t mask_;
  int shift_;
  int bits_;
};

}  // namespace

// BMP with a 40-byte or longer info header: 1, 4, 8 bits with a palette
// (4 and 8 also run-length coded), 24 bits, and 16 and 32 bits (5-5-5 and
// 8-8-8 or the masks of bit fields) loaded as 24; and the 12-byte header of
// OS/2 1.x, uncompressed, with 3-byte palette entries.
int DecodeBmp(const uint8_t* data, size_t size, Image& image, bool infoOnly) {
  if (size < kFileHeader + kCoreHeader || data[0] != 'B' || data[1] != 'M') return Damaged("bmp: no BMP header");
  const uint32_t offset = U32(data + 10), headerSize = U32(data + 14);
  const bool core = headerSize == kCoreHeader;
  if ((!core && headerSize < kInfoHeader) || headerSize > size - kFileHeader)
    return Damaged("bmp: bad info header size");
  const int32_t width = core ? U16(data + 18) : static_cast<int32_t>(U32(data + 18));
  const int32_t rawHeight = core ? U16(data + 20) : static_cast<int32_t>(U32(data + 22));
  const uint16_t bits = core ? U16(data + 24) : U16(data + 28);
  const uint32_t compression = core ? 0 : U32(data + 30);
  const bool runs = (compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4);
  const bool fields = compression == kBitFields && (bits == 16 || bits == 32);
  if (compression != 0 && !runs && !fields) return kErrUnsupported;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return kErrUnsupported;
  if (core && bits != 1 && bits != 4 && bits != 8 && bits != 24) return kErrUnsupported;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  // Behind a 40-byte header or inside a longer one: the same place.
  if (fields) {
    if (size < kFileHeader + kInfoHeader + 12) return Damaged("bmp: the bit fields are cut off");
    for (int i = 0; i < 3; ++i) masks[i] = U32(data + kFileHeader + kInfoHeader + 4 * i);
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  if (!red.Contiguous() || !green.Contiguous() || !blue.Contiguous()) return kErrUnsupported;
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return Damaged("bmp: bad image size");
  const bool topDown = rawHeight < 0;
  const uint32_t height = static_cast<uint32_t>(topDown ? -int64_t{rawHeight} : rawHeight);
  const int bpp = bits == 16 || bits == 32 ? 24 : bits;
  const auto dpi = [&](size_t at) {
    if (core) return 0.0;
    const auto perMetre = static_cast<int32_t>(U32(data + at));
    return perMetre > 0 ? perMetre * 0.0254 : 0.0;
  };
  image.xdpi = dpi(38);
  image.ydpi = dpi(42);

  std::vector<uint8_t> palette;
  if (bits <= 8) {
    uint64_t entries = core ? 0 : U32(data + 46);
    if (entries == 0 || entries > (1u << bits)) entries = 1u << bits;
    const uint64_t start = kFileHeader + uint64_t{headerSize}, entryBytes = core ? 3 : 4;
    // An OS/2 palette may be shorter than the depth allows: up to the pixels.
    if (core && offset > start && (offset - start) / entryBytes < entries) entries = (offset - start) / entryBytes;
    if (start + entries * entryBytes > size) return Damaged("bmp: the palette is cut off");
    palette.assign((size_t{1} << bits) * 3, 0);
    for (uint64_t i = 0; i < entries; ++i) {
      const uint8_t* q = data + start + i * entryBytes;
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
  if (offset > size) return Damaged("bmp: the pixels are cut off");
  // Divided, not multiplied: a huge width times a huge height wraps round.
  if (runs) {
    if (topDown) return Damaged("bmp: run-length rows are bottom-up only");
    if (!orv::RunsCanFill(size - offset, static_cast<uint32_t>(width), height))
      return Damaged("bmp: the runs are too short for the image size");
  } else if (height > (size - offset) / fileStride) {
    return Damaged("bmp: the pixels are cut off");
  }
  // Writers that leave the file size 0 are common; one larger than the file
  // tells of a cut file. Runs tell a cut by their rows, whatever the sizes
  // in the headers say.
  const uint32_t declared = U32(data + 2);
  if (!runs && declared > size)
    return Damaged("bmp: the file is cut off (" + std::to_string(size) + " of " + std::to_string(declared) +
                   " bytes)");
  if (infoOnly) {
    image.width = static_cast<uint32_t>(width);
    image.height = height;
    image.bpp = bpp;
    return kSuccess;
  }
  if (int r = AllocatePixels(image, static_cast<uint32_t>(width), height, bpp); r != kSuccess) return r;
  image.palette = std::move(palette);
  if (runs) {
    // Stored bottom-up: the file's first row is the image's last.
    const auto stride = static_cast<ptrdiff_t>(image.stride);
    const orv::BmpRuns expanded =
        orv::ExpandBmpRuns(data + offset, size - offset, bits == 4, static_cast<uint32_t>(width), height,
                           image.pixels.data() + (height - 1) * image.stride, -stride);
    if (expanded == orv::BmpRuns::Complete) return kSuccess;
    image.pixels.clear();
    return Damaged(expanded == orv::BmpRuns::NoEnd ? "bmp: the runs end before the end of the image (a cut file)"
                                                   : "bmp: a run leaves the image");
  }
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = data + offset + fileStride * (topDown ? y : height - 1 - y);
    uint8_t* out = image.pixels.data() + y * image.stride;
    if (bits <= 8) {
      std::memcpy(out, in, image.stride);
    } else if (bits == 24) {
      for (uint32_t x = 0; x < image.width; ++x) {
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
      }
    } else {
      for (uint32_t x = 0; x < image.width; ++x) {
        const uint32_t pixel = bits == 16 ? U16(in + 2 * x) : U32(in + 4 * x);
        out[3 * x] = red.Of(pixel);
        out[3 * x + 1] = green.Of(pixel);
        out[3 * x + 2] = blue.Of(pixel);
      }
    }
  }
  return kSuccess;
}

}  // namespace imaging
