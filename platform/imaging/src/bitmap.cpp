/*
 * Recognises an image file by its first bytes, passes it to the decoder for that format and turns,
 * mirrors or greys the loaded pixels in memory. Queries and loading share one path, Decode, and
 * differ in whether it is asked for the pixels. Quarter turns and left-to-right mirroring move
 * values through Pixel and SetPixel, so packed bits and whole bytes share the same loops. The
 * transforms need a loaded image and report progress to the status callback, whose answer ends
 * them unless it is kSuccess.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "codecs.h"

namespace imaging {

namespace {

enum class Kind { Tiff, Png, Jpeg, Bmp, Other };

// pread leaves the file position alone, so a decoder still starts at byte 0. In a file shorter
// than 8 bytes the rest of the buffer stays zero and simply fails to match.
Kind Sniff(const ImageFile& file) {
  uint8_t m[8] = {};
  if (::pread(file.Fd(), m, sizeof m, 0) < 0) return Kind::Other;
  // Both byte orders are accepted, each with 42 for classic TIFF or 43 for BigTIFF.
  if ((m[0] == 'I' && m[1] == 'I' && (m[2] == 42 || m[2] == 43) && m[3] == 0) ||
      (m[0] == 'M' && m[1] == 'M' && m[2] == 0 && (m[3] == 42 || m[3] == 43)))
    return Kind::Tiff;
  if (std::memcmp(m, "\x89PNG\r\n\x1a\n", 8) == 0) return Kind::Png;
  if (m[0] == 0xFF && m[1] == 0xD8) return Kind::Jpeg;
  if (m[0] == 'B' && m[1] == 'M') return Kind::Bmp;
  return Kind::Other;
}

int LoadBmp(const ImageFile& file, Image& image, bool infoOnly) {
  const uint64_t size = file.Size();
  if (size > kMaxImageBytes) return kErrTooLarge;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  size_t done = 0;
  // pread may deliver less than asked, so the loop goes on from what has arrived. A signal is
  // retried; an end before the size taken at opening counts as damage.
  while (done < bytes.size()) {
    const ssize_t got = ::pread(file.Fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Damaged("bmp: cannot be read");
    done += static_cast<size_t>(got);
  }
  return DecodeBmp(bytes.data(), bytes.size(), image, infoOnly);
}

int Decode(const std::string& path, Image& image, bool infoOnly, int* format) {
  Initialise();
  // Without this a failure here could carry the message of an earlier one.
  ClearDetail();
  ImageFile file;
  if (int r = file.Open(path, O_RDONLY); r != kSuccess) return r;
  switch (Sniff(file)) {
    case Kind::Tiff: return LoadTiff(file, path, image, infoOnly, format);
    case Kind::Png: *format = kFormatPng; return LoadPng(file, image, infoOnly);
    case Kind::Jpeg: *format = kFormatJpeg; return LoadJpeg(file, image, infoOnly);
    case Kind::Bmp: *format = kFormatBmp; return LoadBmp(file, image, infoOnly);
    case Kind::Other: break;
  }
  return kErrUnsupported;
}

}  // namespace

int GetInfo(const std::string& path, FileInfo& info) {
  Image image;
  int format = 0;
  // info is written only after success, so a failed query leaves the caller's values as they were.
  const int result = Decode(path, image, true, &format);
  if (result != kSuccess) return result;
  info.format = format;
  info.width = image.width;
  info.height = image.height;
  info.bitsPerPixel = image.bpp;
  info.colourOrder = 0;
  info.xdpi = image.xdpi;
  info.ydpi = image.ydpi;
  return kSuccess;
}

int Bitmap::Load(const std::string& path) {
  Image image;
  int format = 0;
  const int result = Decode(path, image, false, &format);
  if (result != kSuccess) return result;
  // The old image is dropped only once the new one has decoded; a failed load keeps it.
  Free();
  // Grey with 0 as white is turned at every depth; 1 bit keeps its
  // polarity, which its readers follow bit by bit.
  if (image.bpp > 1 && image.grey == kGreyReversed) {
    // Inverting whole bytes works at every depth: a 2-bit 0 becomes 3, a 16-bit 0 becomes 65535.
    for (uint8_t& b : image.pixels) b = static_cast<uint8_t>(~b);
    image.grey = kGreyOrdered;
  }
  m_width = image.width;
  m_height = image.height;
  m_bpp = image.bpp;
  m_grey = image.grey;
  m_palette = std::move(image.palette);
  m_pixels = std::move(image.pixels);
  m_stride = image.stride;
  m_xdpi = image.xdpi;
  m_ydpi = image.ydpi;
  return kSuccess;
}

void Bitmap::Free() {
  m_pixels.clear();
  // clear alone would keep the buffer's capacity.
  m_pixels.shrink_to_fit();
  m_palette.clear();
  m_width = m_height = 0;
  m_stride = 0;
  m_bpp = 0;
}

// An 8-bit palette image also counts as grey when entry i is the colour (i, i, i) for all 256
// entries.
Grey Bitmap::IsGrayScale() const {
  if (m_grey != kNotGrey || m_bpp != 8 || m_palette.size() < 256 * 3) return m_grey;
  for (int i = 0; i < 256; ++i)
    if (m_palette[3 * i] != i || m_palette[3 * i + 1] != i || m_palette[3 * i + 2] != i) return kNotGrey;
  return kGreyOrdered;
}

// Pixels are packed from the high bits down: at 4 bits, x = 3 starts at bit 12, so it is the low
// half of byte 1 with shift 0. From 8 bits up the bytes are joined first byte highest, giving
// 0xRRGGBB at 24 bits.
uint32_t Bitmap::Pixel(const uint8_t* row, uint32_t x) const {
  if (m_bpp < 8) {
    const uint64_t bit = uint64_t{x} * m_bpp;
    const int shift = 8 - m_bpp - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << m_bpp) - 1);
  }
  const int bytes = m_bpp / 8;
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | row[size_t{x} * bytes + i];
  return value;
}

void Bitmap::SetPixel(uint8_t* row, uint32_t x, uint32_t value) const {
  if (m_bpp < 8) {
    const uint64_t bit = uint64_t{x} * m_bpp;
    const int shift = 8 - m_bpp - static_cast<int>(bit % 8);
    const uint8_t mask = static_cast<uint8_t>(((1u << m_bpp) - 1) << shift);
    // The mask keeps the neighbouring pixels in the same byte.
    row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
    return;
  }
  const int bytes = m_bpp / 8;
  for (int i = bytes - 1; i >= 0; --i, value >>= 8) row[size_t{x} * bytes + i] = static_cast<uint8_t>(value);
}

int Bitmap::Rotate(int angle) {
  if (angle % 90 != 0) return kErrBadAngle;
  if (!IsAllocated()) return Damaged("no image to rotate");
  // Brings any multiple into 0 to 3, negative ones too: -90 gives -1, then 3; 450 gives 5, then 1.
  const int quarter = ((angle / 90) % 4 + 4) % 4;
  if (quarter == 0) return kSuccess;
  // A half turn is both mirrorings in place, without a second image; the callback sees progress
  // run through twice.
  if (quarter == 2) {
    if (int r = Flip(); r != kSuccess) return r;
    return Reverse();
  }
  const uint32_t newWidth = m_height, newHeight = m_width;
  Image turned;
  if (int r = AllocatePixels(turned, newWidth, newHeight, m_bpp); r != kSuccess) return r;
  for (uint32_t y = 0; y < newHeight; ++y) {
    if (y % 256 == 0)
      if (int r = Status(static_cast<int>(uint64_t{y} * 100 / newHeight)); r != kSuccess) return r;
    uint8_t* out = turned.pixels.data() + y * turned.stride;
    for (uint32_t x = 0; x < newWidth; ++x) {
      // Clockwise: new (x, y) comes from old (y, H-1-x); counter-clockwise
      // from old (W-1-y, x).
      const uint32_t sx = quarter == 1 ? y : m_width - 1 - y;
      const uint32_t sy = quarter == 1 ? m_height - 1 - x : x;
      SetPixel(out, x, Pixel(Row(sy), sx));
    }
  }
  // The image stays untouched until every row is turned, so stopping in the loop leaves it whole.
  m_pixels = std::move(turned.pixels);
  m_stride = turned.stride;
  m_width = newWidth;
  m_height = newHeight;
  // The axes trade places, and their resolutions with them.
  std::swap(m_xdpi, m_ydpi);
  return Status(100);
}

int Bitmap::Flip() {
  if (!IsAllocated()) return Damaged("no image to flip");
  std::vector<uint8_t> swap(m_stride);
  // Rows swap in pairs, so half the height is enough and an odd middle row stays. Hence the factor
  // 200: at height 1000, row 256 reports 51 percent.
  for (uint32_t y = 0; y < m_height / 2; ++y) {
    if (y % 256 == 0)
      if (int r = Status(static_cast<int>(uint64_t{y} * 200 / m_height)); r != kSuccess) return r;
    uint8_t* a = m_pixels.data() + y * m_stride;
    uint8_t* b = m_pixels.data() + (m_height - 1 - y) * m_stride;
    std::memcpy(swap.data(), a, m_stride);
    std::memcpy(a, b, m_stride);
    std::memcpy(b, swap.data(), m_stride);
  }
  return Status(100);
}

int Bitmap::Reverse() {
  if (!IsAllocated()) return Damaged("no image to reverse");
  // Pixels are read from a copy because writing the left half would destroy values the right half
  // still needs.
  std::vector<uint8_t> copy(m_stride);
  for (uint32_t y = 0; y < m_height; ++y) {
    if (y % 256 == 0)
      if (int r = Status(static_cast<int>(uint64_t{y} * 100 / m_height)); r != kSuccess) return r;
    uint8_t* row = m_pixels.data() + y * m_stride;
    std::memcpy(copy.data(), row, m_stride);
    for (uint32_t x = 0; x < m_width; ++x) SetPixel(row, x, Pixel(copy.data(), m_width - 1 - x));
  }
  return Status(100);
}

int Bitmap::GrayScale() {
  if (!IsAllocated()) return Damaged("no image to reduce");
  Image grey;
  if (int r = AllocatePixels(grey, m_width, m_height, 8); r != kSuccess) return r;
  // The highest value at this depth, which scales to 255: at 2 bits it is 3, so a value of 2
  // becomes 170.
  const uint32_t levels = m_bpp < 8 ? (1u << m_bpp) - 1 : 255;
  for (uint32_t y = 0; y < m_height; ++y) {
    if (y % 256 == 0)
      if (int r = Status(static_cast<int>(uint64_t{y} * 100 / m_height)); r != kSuccess) return r;
    const uint8_t* in = Row(y);
    uint8_t* out = grey.pixels.data() + y * grey.stride;
    for (uint32_t x = 0; x < m_width; ++x) {
      const uint32_t v = Pixel(in, x);
      uint32_t level;
      if (m_bpp == 24) {
        // The weights add up to 1000, so white stays 255; pure red becomes 76.
        level = ((v >> 16) * 299 + ((v >> 8) & 0xFF) * 587 + (v & 0xFF) * 114) / 1000;
      } else if (!m_palette.empty() && m_grey == kNotGrey) {
        // An index beyond the palette takes its last entry instead of reading past the end.
        const uint8_t* p = &m_palette[std::min<size_t>(v, m_palette.size() / 3 - 1) * 3];
        level = (p[0] * 299u + p[1] * 587u + p[2] * 114u) / 1000;
      } else if (m_bpp == 16) {
        level = v >> 8;
      } else {
        level = v * 255 / levels;
      }
      // Needed for 1-bit images, which keep 0 as white when loaded: 0 scales to 0 and becomes 255.
      if (m_grey == kGreyReversed) level = 255 - level;
      out[x] = static_cast<uint8_t>(level);
    }
  }
  m_pixels = std::move(grey.pixels);
  m_stride = grey.stride;
  m_bpp = 8;
  m_grey = kGreyOrdered;
  m_palette.clear();
  return Status(100);
}

}  // namespace imaging
