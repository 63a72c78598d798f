#pragma once

// The imaging library for foreign images: reads TIFF (1 to 24 bits, strips or
// tiles), PNG, JPEG and BMP into memory, turns, mirrors and greys them, and
// writes only the private parameter tag into a TIFF file. No call prints or
// exits; every failure is a result code with an English text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "orv/export.h"

namespace imaging {

constexpr int kSuccess = 1;
constexpr int kCancelled = -1059;
constexpr int kErrNotFound = -2001;
constexpr int kErrUnsupported = -2002;
constexpr int kErrDamaged = -2003;
constexpr int kErrTooLarge = -2004;
constexpr int kErrNoMemory = -2005;
constexpr int kErrBadAngle = -2006;
constexpr int kErrNotRegular = -2007;  // a folder, FIFO, device or socket
constexpr int kErrDiskFull = -2008;
constexpr int kErrWrite = -2009;

// Format numbers. The TIFF variants are the ones that carry the private tag.
constexpr int kFormatTiff = 2;          // uncompressed or any other compression
constexpr int kFormatTiffPackBits = 3;
constexpr int kFormatTiffLzw = 17;
constexpr int kFormatTiffCcittRle = 85;
constexpr int kFormatTiffCcittG3 = 86;
constexpr int kFormatTiffCcittG4 = 87;
constexpr int kFormatTiffJpeg = 88;
constexpr int kFormatTiffDeflate = 96;
constexpr int kFormatBmp = 6;
constexpr int kFormatJpeg = 10;
constexpr int kFormatPng = 75;

constexpr uint16_t kParamsTag = 43981;
// Decoded images above this are refused.
constexpr uint64_t kMaxImageBytes = 4ull << 30;

ORV_EXPORT bool IsTiffFormat(int format);

// Registers the private tags and silences the libraries. Once per process;
// later calls do nothing.
ORV_EXPORT void Initialise();

// English text of a result; a damaged file's text carries the decoder's
// message of the last failure on this thread, an unsupported one's what of
// its format is not supported where the decoder names it.
ORV_EXPORT std::string ErrorText(int result);

struct FileInfo {
  int format = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  int bitsPerPixel = 0;  // as the image is loaded
  int colourOrder = 0;   // 0: RGB
  double xdpi = 0, ydpi = 0;  // 0 when the file gives none
};

ORV_EXPORT int GetInfo(const std::string& path, FileInfo& info);
// The private tag of the first page: kSuccess with its bytes, kSuccess with
// none when absent; TIFF only.
ORV_EXPORT int ReadTag(const std::string& path, uint16_t tag, std::vector<uint8_t>& data);
// A numeric tag of the first page; false when absent or 0.
ORV_EXPORT bool ReadTiffNumber(const std::string& path, uint16_t tag, double& value);
// Sets the tag of the first page without touching the pixels or other pages:
// on a copy beside the file a link names, which then replaces that file
// (kErrDiskFull or kErrWrite with the reason when that fails; nothing of the
// copy is left behind).
ORV_EXPORT int WriteTag(const std::string& path, uint16_t tag, const uint8_t* data, uint32_t count);

// Answers kSuccess to go on; anything else stops the running operation with it.
using StatusCallback = std::function<int(int percent)>;

// Greyness of the loaded image.
enum Grey { kNotGrey = 0, kGreyOrdered = 1, kGreyReversed = 2 };

class ORV_EXPORT Bitmap {
 public:
  // The first page, as stored: 1, 2, 4, 8 (grey or palette), 16 (grey) or
  // 24 bits (RGB). Grey of 2 bits or more with 0 as white is turned to 0 as
  // black.
  int Load(const std::string& path);
  void Free();
  bool IsAllocated() const { return !m_pixels.empty(); }

  // Multiples of 90 degrees, positive clockwise.
  int Rotate(int angle);
  int GrayScale();
  int Reverse();  // left to right
  int Flip();     // top to bottom
  Grey IsGrayScale() const;

  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }
  int BitsPerPixel() const { return m_bpp; }
  size_t Stride() const { return m_stride; }
  const uint8_t* Row(uint32_t row) const { return m_pixels.data() + row * m_stride; }
  // RGB triples of a palette image; empty for grey and colour.
  const std::vector<uint8_t>& Palette() const { return m_palette; }
  // Dots per inch as the file gives them, 0 when it gives none.
  double XResolution() const { return m_xdpi; }
  double YResolution() const { return m_ydpi; }

  void SetStatusCallback(StatusCallback callback) { m_status = std::move(callback); }

  // What the decoders fill in.
  struct Image {
    uint32_t width = 0, height = 0;
    int bpp = 0;
    Grey grey = kNotGrey;
    std::vector<uint8_t> palette;  // RGB triples
    std::vector<uint8_t> pixels;
    size_t stride = 0;
    double xdpi = 0, ydpi = 0;
  };

 private:
  int Status(int percent) const { return m_status ? m_status(percent) : kSuccess; }
  uint32_t Pixel(const uint8_t* row, uint32_t x) const;
  void SetPixel(uint8_t* row, uint32_t x, uint32_t value) const;

  uint32_t m_width = 0, m_height = 0;
  int m_bpp = 0;
  Grey m_grey = kNotGrey;
  std::vector<uint8_t> m_palette;
  std::vector<uint8_t> m_pixels;
  size_t m_stride = 0;
  double m_xdpi = 0, m_ydpi = 0;
  StatusCallback m_status;
};

// The BMP codec on its own, for bytes already in memory.
ORV_EXPORT int DecodeBmp(const uint8_t* data, size_t size, Bitmap::Image& image, bool infoOnly);

}  // namespace imaging
