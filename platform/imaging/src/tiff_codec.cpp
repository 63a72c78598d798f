#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "codecs.h"

namespace imaging {

namespace {

TIFFExtendProc g_previousExtender = nullptr;

const TIFFFieldInfo kPrivateFields[] = {
    {kParamsTag, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_UNDEFINED, FIELD_CUSTOM, 1, 1, const_cast<char*>("OrvParams")},
};

void ExtendTags(TIFF* tif) {
  TIFFMergeFieldInfo(tif, kPrivateFields, 1);
  if (g_previousExtender) g_previousExtender(tif);
}

void ErrorToDetail(const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  SetDetail(std::string(module ? module : "tiff") + ": " + text);
}

void IgnoreWarning(const char*, const char*, va_list) {}

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

int FormatOf(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_PACKBITS: return kFormatTiffPackBits;
    case COMPRESSION_LZW: return kFormatTiffLzw;
    case COMPRESSION_CCITTRLE: return kFormatTiffCcittRle;
    case COMPRESSION_CCITTFAX3: return kFormatTiffCcittG3;
    case COMPRESSION_CCITTFAX4: return kFormatTiffCcittG4;
    case COMPRESSION_JPEG: case COMPRESSION_OJPEG: return kFormatTiffJpeg;
    case COMPRESSION_ADOBE_DEFLATE: case COMPRESSION_DEFLATE: return kFormatTiffDeflate;
  }
  return kFormatTiff;
}

int Open(const std::string& path, const char* mode, TiffPtr& out) {
  Initialise();
  if (!std::filesystem::exists(path)) return kErrNotFound;
  SetDetail("");
  out.reset(TIFFOpen(path.c_str(), mode));
  return out ? kSuccess : Damaged("cannot be opened as TIFF");
}

double Dpi(TIFF* tif, uint16_t tag) {
  float value = 0;
  uint16_t unit = RESUNIT_INCH;
  if (!TIFFGetField(tif, tag, &value) || !(value > 0)) return 0;
  TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  return unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
}

// A colour map entry scaled as libtiff's own readers do: a writer's value is
// not always a multiple of 257, and the top byte alone can be one too high.
uint8_t Eight(uint16_t v) { return static_cast<uint8_t>(uint32_t{v} * 255 / 65535); }

// Pixels that the native path reads as they are stored.
bool NativeLayout(uint16_t spp, uint16_t bps, uint16_t photometric, uint16_t planar) {
  if (planar != PLANARCONFIG_CONTIG) return spp == 1 && (bps == 1 || bps == 2 || bps == 4 || bps == 8 || bps == 16);
  if (spp == 1)
    return (bps == 1 || bps == 2 || bps == 4 || bps == 8 || bps == 16) &&
           (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
            (photometric == PHOTOMETRIC_PALETTE && bps <= 8));
  return spp == 3 && bps == 8 && photometric == PHOTOMETRIC_RGB;
}

int ReadNative(TIFF* tif, Image& image) {
  const size_t stride = image.stride;
  if (TIFFIsTiled(tif)) {
    uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    const tmsize_t tileBytes = TIFFTileSize(tif);
    const uint64_t tileStride = (uint64_t{tw} * static_cast<uint64_t>(image.bpp) + 7) / 8;
    if (tw == 0 || th == 0 || tileBytes <= 0 || th > static_cast<uint64_t>(tileBytes) / std::max<uint64_t>(tileStride, 1) ||
        (image.bpp < 8 && (uint64_t{tw} * image.bpp) % 8 != 0))
      return Damaged("the tiles cannot be read");
    std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
    for (uint32_t y = 0; y < image.height; y += th)
      for (uint32_t x = 0; x < image.width; x += tw) {
        if (TIFFReadTile(tif, tile.data(), x, y, 0, 0) < 0) return Damaged("a tile cannot be read");
        const size_t offset = static_cast<size_t>(uint64_t{x} * image.bpp / 8);
        const size_t bytes = std::min<size_t>(static_cast<size_t>(tileStride), stride - offset);
        for (uint32_t r = 0; r < th && y + r < image.height; ++r)
          std::memcpy(image.pixels.data() + (y + r) * stride + offset, tile.data() + r * tileStride, bytes);
      }
    return kSuccess;
  }
  if (static_cast<uint64_t>(TIFFScanlineSize(tif)) < stride) return Damaged("the rows are shorter than the width");
  uint32_t rowsPerStrip = image.height;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  if (rowsPerStrip == 0 || rowsPerStrip > image.height) rowsPerStrip = image.height;
  const tstrip_t strips = TIFFNumberOfStrips(tif);
  for (tstrip_t s = 0; s < strips; ++s) {
    const uint64_t firstRow = uint64_t{s} * rowsPerStrip;
    if (firstRow >= image.height) break;
    const uint64_t rows = std::min<uint64_t>(rowsPerStrip, image.height - firstRow);
    if (TIFFReadEncodedStrip(tif, s, image.pixels.data() + firstRow * stride, static_cast<tmsize_t>(rows * stride)) < 0)
      return Damaged("strip " + std::to_string(s) + " cannot be read");
  }
  return kSuccess;
}

int ReadAsRgb(TIFF* tif, Image& image) {
  std::vector<uint32_t> rgba;
  // The library's reader wants four bytes a pixel.
  if (uint64_t{image.width} * image.height > kMaxImageBytes / 4) return kErrTooLarge;
  try {
    rgba.resize(size_t{image.width} * image.height);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  if (!TIFFReadRGBAImageOriented(tif, image.width, image.height, rgba.data(), ORIENTATION_TOPLEFT, 0))
    return Damaged("the pixels cannot be read");
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* out = image.pixels.data() + y * image.stride;
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint32_t p = rgba[size_t{y} * image.width + x];
      out[3 * x] = static_cast<uint8_t>(TIFFGetR(p));
      out[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(p));
      out[3 * x + 2] = static_cast<uint8_t>(TIFFGetB(p));
    }
  }
  return kSuccess;
}

}  // namespace

void Initialise() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(ErrorToDetail);
    TIFFSetWarningHandler(IgnoreWarning);
    g_previousExtender = TIFFSetTagExtender(ExtendTags);
  });
}

int LoadTiff(const std::string& path, Image& image, bool infoOnly, int* format) {
  TiffPtr tif;
  if (int r = Open(path, "r", tif); r != kSuccess) return r;
  uint32_t width = 0, height = 0;
  uint16_t spp = 1, bps = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG, compression = 1;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
  if (format) *format = FormatOf(compression);
  const bool native = NativeLayout(spp, bps, photometric, planar) && compression != COMPRESSION_OJPEG;
  if (!native && uint64_t{spp} * bps > 32) return kErrUnsupported;
  const int bpp = native ? spp * bps : 24;
  image.xdpi = Dpi(tif.get(), TIFFTAG_XRESOLUTION);
  image.ydpi = Dpi(tif.get(), TIFFTAG_YRESOLUTION);
  image.grey = kNotGrey;
  if (native && spp == 1 && photometric != PHOTOMETRIC_PALETTE)
    image.grey = photometric == PHOTOMETRIC_MINISWHITE ? kGreyReversed : kGreyOrdered;
  if (infoOnly) {
    if (width == 0 || height == 0) return Damaged("the image has no pixels");
    image.width = width;
    image.height = height;
    image.bpp = bpp;
    return kSuccess;
  }
  if (int r = AllocatePixels(image, width, height, bpp); r != kSuccess) return r;
  if (native && photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &red, &green, &blue)) return Damaged("the palette is missing");
    const size_t entries = size_t{1} << bps;
    image.palette.resize(entries * 3);
    for (size_t i = 0; i < entries; ++i) {
      image.palette[3 * i] = Eight(red[i]);
      image.palette[3 * i + 1] = Eight(green[i]);
      image.palette[3 * i + 2] = Eight(blue[i]);
    }
  }
  return native ? ReadNative(tif.get(), image) : ReadAsRgb(tif.get(), image);
}

int ReadTag(const std::string& path, uint16_t tag, std::vector<uint8_t>& data) {
  data.clear();
  TiffPtr tif;
  if (int r = Open(path, "r", tif); r != kSuccess) return r;
  uint32_t count = 0;
  const uint8_t* bytes = nullptr;
  if (TIFFGetField(tif.get(), tag, &count, &bytes) && bytes && count > 0) data.assign(bytes, bytes + count);
  return kSuccess;
}

bool ReadTiffNumber(const std::string& path, uint16_t tag, double& value) {
  TiffPtr tif;
  if (Open(path, "r", tif) != kSuccess) return false;
  if (tag == TIFFTAG_RESOLUTIONUNIT) {
    uint16_t unit = 0;
    if (!TIFFGetField(tif.get(), tag, &unit) || unit == 0) return false;
    value = unit;
    return true;
  }
  float number = 0;
  if (!TIFFGetField(tif.get(), tag, &number) || !(number > 0)) return false;
  value = number;
  return true;
}

int WriteTag(const std::string& path, uint16_t tag, const uint8_t* data, uint32_t count) {
  namespace fs = std::filesystem;
  Initialise();
  if (!fs::exists(path)) return kErrNotFound;
  const std::string temporary = path + ".tagtmp";
  std::error_code ec;
  fs::copy_file(path, temporary, fs::copy_options::overwrite_existing, ec);
  if (ec) return Damaged("cannot copy the file: " + ec.message());
  int result = kSuccess;
  {
    TiffPtr tif;
    result = Open(temporary, "r+", tif);
    if (result == kSuccess && (!TIFFSetField(tif.get(), tag, count, data) || !TIFFRewriteDirectory(tif.get())))
      result = Damaged("the tag cannot be written");
  }
  if (result == kSuccess) {
    const int fd = ::open(temporary.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) result = Damaged("the copy cannot be synced");
    if (fd >= 0) ::close(fd);
  }
  if (result == kSuccess) {
    fs::rename(temporary, path, ec);
    if (ec) result = Damaged("cannot rename the copy: " + ec.message());
  }
  if (result != kSuccess) fs::remove(temporary, ec);
  return result;
}

}  // namespace imaging
