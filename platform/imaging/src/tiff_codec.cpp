#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "codecs.h"
#include "tiff_tag_place.h"
#include "winsys/file_update.h"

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

// What the library says about one open file. A warning while the pixels
// decode tells of damaged data (a cut-off strip, a bad code) that the decoder
// filled in; it fails the load.
struct TiffMessages {
  bool decoding = false;
  std::string warning;
};

int OnError(TIFF*, void*, const char* module, const char* format, va_list args) {
  ErrorToDetail(module, format, args);
  return 1;
}

int OnWarning(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* messages = static_cast<TiffMessages*>(user);
  if (messages && messages->decoding && messages->warning.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    messages->warning = std::string(module ? module : "tiff") + ": " + text;
  }
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// A TIFF opened on a regular file, with its own messages.
struct TiffFile {
  TiffMessages messages;
  TiffPtr tif;
  TIFF* get() const { return tif.get(); }
};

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

int Open(ImageFile& file, const std::string& path, const char* mode, TiffFile& out) {
  Initialise();
  ClearDetail();
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return kErrNoMemory;
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &out.messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &out.messages);
  out.tif.reset(TIFFFdOpenExt(file.Fd(), path.c_str(), mode, options));
  TIFFOpenOptionsFree(options);
  if (!out.tif) return Damaged("cannot be opened as TIFF");
  file.Release();  // the library closes it
  return kSuccess;
}

int Open(const std::string& path, const char* mode, TiffFile& out) {
  ImageFile file;
  if (int r = file.Open(path, std::strchr(mode, '+') ? O_RDWR : O_RDONLY); r != kSuccess) return r;
  return Open(file, path, mode, out);
}

double Dpi(TIFF* tif, uint16_t tag) {
  float value = 0;
  uint16_t unit = RESUNIT_INCH;
  if (!TIFFGetField(tif, tag, &value) || !(value > 0)) return 0;
  TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  return unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
}

// Colour map entries as libtiff's own readers take them: the top byte (a
// writer that stores v x 256 means v), or, from writers that put 8-bit
// values into the 16-bit entries, the values themselves.
struct ColourMap {
  bool eightBit = false;
  uint8_t operator()(uint16_t v) const { return static_cast<uint8_t>(eightBit ? v : v >> 8); }
};

// Pixels that the native path reads as they are stored.
bool NativeLayout(uint16_t spp, uint16_t bps, uint16_t photometric, uint16_t planar) {
  if (planar != PLANARCONFIG_CONTIG) return spp == 1 && (bps == 1 || bps == 2 || bps == 4 || bps == 8 || bps == 16);
  if (spp == 1)
    return (bps == 1 || bps == 2 || bps == 4 || bps == 8 || bps == 16) &&
           (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
            (photometric == PHOTOMETRIC_PALETTE && bps <= 8));
  return spp == 3 && bps == 8 && photometric == PHOTOMETRIC_RGB;
}

// 8-bit RGB and 8- or 16-bit grey with extra samples (alpha), and 8-bit RGB
// in planes, read as stored and the extra samples dropped: libtiff's RGBA
// reader would multiply unassociated alpha into the colour, which the writer
// kept apart.
bool WithExtraSamples(uint16_t spp, uint16_t bps, uint16_t photometric, uint16_t planar) {
  if (photometric == PHOTOMETRIC_RGB) return bps == 8 && (spp == 4 || (spp == 3 && planar == PLANARCONFIG_SEPARATE));
  return (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && (bps == 8 || bps == 16) &&
         spp >= 2 && spp <= 4;
}

// 16-bit RGB and CMYK, either with alpha, in either layout: read to 8 bits
// here (the RGBA reader takes no more than 32 bits a pixel), alpha dropped
// as from 8-bit RGBA.
bool DeepColour(uint16_t spp, uint16_t bps, uint16_t photometric, uint16_t inkSet) {
  if (bps != 16) return false;
  if (photometric == PHOTOMETRIC_RGB) return spp == 3 || spp == 4;
  return photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK && (spp == 4 || spp == 5);
}

// Samples of another kind than unsigned integers would read as if they were.
const char* SampleKind(uint16_t sampleFormat) {
  switch (sampleFormat) {
    case SAMPLEFORMAT_UINT: case SAMPLEFORMAT_VOID: return nullptr;
    case SAMPLEFORMAT_INT: return "signed integer";
    case SAMPLEFORMAT_IEEEFP: return "floating-point";
    case SAMPLEFORMAT_COMPLEXINT: case SAMPLEFORMAT_COMPLEXIEEEFP: return "complex";
  }
  return "unknown";
}

// The most decoded bytes one stored byte gives under a compression.
uint64_t MaxRatio(uint16_t compression, uint64_t rowBytes) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;            // two bytes for a run of 128
    case COMPRESSION_LZW: return 4096;               // a code of 9 bits or more for at most 4096 bytes
    case COMPRESSION_ADOBE_DEFLATE: case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_CCITTRLE: case COMPRESSION_CCITTRLEW: case COMPRESSION_CCITTFAX3: case COMPRESSION_CCITTFAX4:
      return 8 * std::max<uint64_t>(rowBytes, 1);    // a row costs at least a bit
    case COMPRESSION_JPEG: case COMPRESSION_OJPEG: return 8 * 64 * 4;  // a block of samples costs a bit
  }
  return uint64_t{1} << 16;
}

// The strips or tiles the directory declares must lie in the file and be
// able to hold the pixels they stand for, before memory is taken for them.
int CheckDeclaredSize(TIFF* tif, uint64_t fileSize, uint32_t width, uint32_t height, uint16_t compression) {
  const bool tiled = TIFFIsTiled(tif);
  const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  const uint64_t rowBytes = static_cast<uint64_t>(std::max<int64_t>(TIFFScanlineSize64(tif), 0));
  uint32_t rowsPerStrip = height;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  if (rowsPerStrip == 0 || rowsPerStrip > height) rowsPerStrip = height;
  const uint64_t stripsPerPlane = (uint64_t{height} + rowsPerStrip - 1) / rowsPerStrip;
  const uint64_t ratio = MaxRatio(compression, rowBytes);
  const auto tooSmall = [&] {
    return Damaged(std::to_string(fileSize) + " bytes cannot hold " + std::to_string(width) + " x " +
                   std::to_string(height) + " pixels");
  };
  if (count == 0) return tooSmall();
  for (uint32_t s = 0; s < count; ++s) {
    const uint64_t offset = TIFFGetStrileOffset(tif, s), bytes = TIFFGetStrileByteCount(tif, s);
    if (offset > fileSize || bytes > fileSize - offset)
      return Damaged((tiled ? "tile " : "strip ") + std::to_string(s) + " lies beyond the end of the file");
    uint64_t decoded = 0;
    if (tiled) {
      decoded = static_cast<uint64_t>(std::max<int64_t>(TIFFTileSize64(tif), 0));
    } else {
      const uint64_t first = (s % stripsPerPlane) * rowsPerStrip;
      const uint64_t rows = first < height ? std::min<uint64_t>(rowsPerStrip, height - first) : 0;
      decoded = static_cast<uint64_t>(std::max<int64_t>(TIFFVStripSize64(tif, static_cast<uint32_t>(rows)), 0));
    }
    if (bytes * ratio < decoded) return tooSmall();
  }
  return kSuccess;
}

// The pixels as stored; of planes, the one given.
int ReadNative(TIFF* tif, Image& image, uint16_t plane = 0) {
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
        if (TIFFReadTile(tif, tile.data(), x, y, 0, plane) < 0) return Damaged("a tile cannot be read");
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
  // Planes follow each other, each of the same strips.
  const auto strips = static_cast<tstrip_t>((uint64_t{image.height} + rowsPerStrip - 1) / rowsPerStrip);
  if (uint64_t{plane + 1u} * strips > TIFFNumberOfStrips(tif)) return Damaged("a plane is missing");
  for (tstrip_t s = 0; s < strips; ++s) {
    const uint64_t firstRow = uint64_t{s} * rowsPerStrip;
    if (firstRow >= image.height) break;
    const uint64_t rows = std::min<uint64_t>(rowsPerStrip, image.height - firstRow);
    if (TIFFReadEncodedStrip(tif, plane * strips + s, image.pixels.data() + firstRow * stride,
                             static_cast<tmsize_t>(rows * stride)) < 0)
      return Damaged("strip " + std::to_string(plane * strips + s) + " cannot be read");
  }
  return kSuccess;
}

// The first `colours` samples of every pixel as stored (bps / 8 bytes, 16
// bits in the host's order), in either layout, each handed to
// keep(y, x, sample, bytes) in order of the samples; the rest dropped.
template <typename Keep>
int ReadColourSamples(TIFF* tif, uint16_t spp, uint16_t bps, uint16_t planar, const Image& image, size_t colours,
                      Keep keep) {
  const size_t sample = bps / 8;
  Image stored;
  if (planar == PLANARCONFIG_SEPARATE) {
    if (int r = AllocatePixels(stored, image.width, image.height, bps); r != kSuccess) return r;
    for (size_t c = 0; c < colours; ++c) {
      if (int r = ReadNative(tif, stored, static_cast<uint16_t>(c)); r != kSuccess) return r;
      for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* in = stored.pixels.data() + y * stored.stride;
        for (uint32_t x = 0; x < image.width; ++x) keep(y, x, c, in + x * sample);
      }
    }
    return kSuccess;
  }
  if (int r = AllocatePixels(stored, image.width, image.height, spp * bps); r != kSuccess) return r;
  if (int r = ReadNative(tif, stored); r != kSuccess) return r;
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* in = stored.pixels.data() + y * stored.stride;
    for (uint32_t x = 0; x < image.width; ++x)
      for (size_t c = 0; c < colours; ++c) keep(y, x, c, in + (size_t{x} * spp + c) * sample);
  }
  return kSuccess;
}

// The colour samples of each pixel (the image's bits per pixel) as stored.
int ReadDroppingExtras(TIFF* tif, uint16_t spp, uint16_t bps, uint16_t planar, Image& image) {
  const size_t sample = bps / 8, colours = static_cast<size_t>(image.bpp) / bps;
  return ReadColourSamples(tif, spp, bps, planar, image, colours,
                           [&](uint32_t y, uint32_t x, size_t c, const uint8_t* bytes) {
                             std::memcpy(image.pixels.data() + y * image.stride + (x * colours + c) * sample, bytes,
                                         sample);
                           });
}

// 16-bit colour to 24-bit RGB by the top byte of each sample, as 16-bit PNG
// and grey are read; inks as the RGBA reader turns 8-bit CMYK: each colour
// (255 - ink) x (255 - black) / 255.
int ReadDeepColour(TIFF* tif, uint16_t spp, uint16_t planar, bool inks, Image& image) {
  return ReadColourSamples(tif, spp, 16, planar, image, inks ? 4 : 3,
                           [&](uint32_t y, uint32_t x, size_t c, const uint8_t* bytes) {
                             uint16_t value = 0;
                             std::memcpy(&value, bytes, 2);
                             const auto top = static_cast<uint8_t>(value >> 8);
                             uint8_t* rgb = image.pixels.data() + y * image.stride + 3 * size_t{x};
                             if (!inks) {
                               rgb[c] = top;
                             } else if (c < 3) {
                               rgb[c] = static_cast<uint8_t>(255 - top);
                             } else {  // black comes after the three inks of its pixel
                               for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(rgb[i] * (255u - top) / 255);
                             }
                           });
}

bool RgbaReaderTakes(TIFF* tif) {
  TIFFRGBAImage reader{};
  char why[1024] = {};
  if (!TIFFRGBAImageBegin(&reader, tif, 0, why)) return false;
  TIFFRGBAImageEnd(&reader);
  return true;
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

int LoadTiff(ImageFile& file, const std::string& path, Image& image, bool infoOnly, int* format) {
  const uint64_t fileSize = file.Size();
  TiffFile tif;
  // Strips are read straight into the pixels, not copied out of a mapping
  // (which costs a page fault per page and a bus error when the file is cut).
  if (int r = Open(file, path, "rm", tif); r != kSuccess) return r;
  uint32_t width = 0, height = 0;
  uint16_t spp = 1, bps = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG, compression = 1;
  uint16_t sampleFormat = SAMPLEFORMAT_UINT, inkSet = INKSET_CMYK;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &sampleFormat);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_INKSET, &inkSet);
  if (format) *format = FormatOf(compression);
  if (const char* kind = SampleKind(sampleFormat)) return Unsupported(std::string("tiff: ") + kind + " samples");
  const bool native = NativeLayout(spp, bps, photometric, planar) && compression != COMPRESSION_OJPEG;
  const bool extras = !native && WithExtraSamples(spp, bps, photometric, planar) && compression != COMPRESSION_OJPEG;
  const bool deep = !native && !extras && DeepColour(spp, bps, photometric, inkSet) && compression != COMPRESSION_OJPEG;
  const bool rgba = !native && !extras && !deep;
  if (rgba && uint64_t{spp} * bps > 32) return kErrUnsupported;
  // A layout that the RGBA reader cannot take either (4-bit RGB, say) is
  // not supported; it is no damage.
  if (rgba && !RgbaReaderTakes(tif.get())) return kErrUnsupported;
  const bool greyExtras = extras && photometric != PHOTOMETRIC_RGB;
  const int bpp = native ? spp * bps : greyExtras ? bps : 24;
  image.xdpi = Dpi(tif.get(), TIFFTAG_XRESOLUTION);
  image.ydpi = Dpi(tif.get(), TIFFTAG_YRESOLUTION);
  image.grey = kNotGrey;
  if ((native && spp == 1 && photometric != PHOTOMETRIC_PALETTE) || greyExtras)
    image.grey = photometric == PHOTOMETRIC_MINISWHITE ? kGreyReversed : kGreyOrdered;
  if (infoOnly) {
    if (width == 0 || height == 0) return Damaged("the image has no pixels");
    image.width = width;
    image.height = height;
    image.bpp = bpp;
    return kSuccess;
  }
  if (int r = CheckDeclaredSize(tif.get(), fileSize, width, height, compression); r != kSuccess) return r;
  if (int r = AllocatePixels(image, width, height, bpp); r != kSuccess) return r;
  if (native && photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &red, &green, &blue)) return Damaged("the palette is missing");
    const size_t entries = size_t{1} << bps;
    ColourMap eight{true};
    for (size_t i = 0; i < entries; ++i)
      if (red[i] >= 256 || green[i] >= 256 || blue[i] >= 256) eight.eightBit = false;
    image.palette.resize(entries * 3);
    for (size_t i = 0; i < entries; ++i) {
      image.palette[3 * i] = eight(red[i]);
      image.palette[3 * i + 1] = eight(green[i]);
      image.palette[3 * i + 2] = eight(blue[i]);
    }
  }
  tif.messages.decoding = true;
  const int result = native   ? ReadNative(tif.get(), image)
                     : extras ? ReadDroppingExtras(tif.get(), spp, bps, planar, image)
                     : deep   ? ReadDeepColour(tif.get(), spp, planar, photometric == PHOTOMETRIC_SEPARATED, image)
                              : ReadAsRgb(tif.get(), image);
  if (result == kSuccess && !tif.messages.warning.empty()) return Damaged(tif.messages.warning);
  // libtiff hands 16-bit samples over in the host's order; the image keeps
  // them high byte first, as its pixels are read.
  if (result == kSuccess && (native || extras) && bps == 16 && std::endian::native == std::endian::little)
    for (size_t i = 0; i + 1 < image.pixels.size(); i += 2) std::swap(image.pixels[i], image.pixels[i + 1]);
  return result;
}

int ReadTag(const std::string& path, uint16_t tag, std::vector<uint8_t>& data) {
  data.clear();
  TiffFile tif;
  if (int r = Open(path, "r", tif); r != kSuccess) return r;
  uint32_t count = 0;
  const uint8_t* bytes = nullptr;
  if (TIFFGetField(tif.get(), tag, &count, &bytes) && bytes && count > 0) data.assign(bytes, bytes + count);
  return kSuccess;
}

bool ReadTiffNumber(const std::string& path, uint16_t tag, double& value) {
  TiffFile tif;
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

namespace {

enum class InPlace { kWritten, kNoPlace, kFailed };

// A tag already stored with this many bytes gets the new ones in its place
// in the copy: the directory and the rows stay as they are.
InPlace WriteInPlace(winsys::ReplacementCopy& copy, uint16_t tag, const uint8_t* data, uint32_t count) {
  const int fd = winsys::OpenRegularFile(copy.Path(), O_RDWR);
  if (fd < 0) {
    copy.Fail("cannot open the copy " + copy.Path());
    return InPlace::kFailed;
  }
  const std::optional<uint64_t> place = TagDataPlace(fd, tag, count);
  if (!place) {
    ::close(fd);
    return InPlace::kNoPlace;
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(fd, data + done, count - done, static_cast<off_t>(*place + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      const int saved = errno;
      ::close(fd);
      errno = saved;
      copy.Fail("the tag cannot be written into the copy " + copy.Path());
      return InPlace::kFailed;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    copy.Fail("the tag cannot be written into the copy " + copy.Path());
    return InPlace::kFailed;
  }
  return InPlace::kWritten;
}

}  // namespace

int WriteTag(const std::string& path, uint16_t tag, const uint8_t* data, uint32_t count) {
  Initialise();
  ClearDetail();
  {
    // A name that is no regular file is refused before the copy reads it.
    ImageFile file;
    if (int r = file.Open(path, O_RDONLY); r != kSuccess) return r;
  }
  winsys::ReplacementCopy copy;
  const auto failed = [&copy] {
    SetDetail(copy.Error());
    return copy.DiskFull() ? kErrDiskFull : kErrWrite;
  };
  if (!copy.Make(path)) return failed();
  switch (WriteInPlace(copy, tag, data, count)) {
    case InPlace::kWritten: return copy.Commit() ? kSuccess : failed();
    case InPlace::kFailed: return failed();
    case InPlace::kNoPlace: break;
  }
  {
    // A new directory at the end: the file grows by it once, the next
    // saves of a value of this length take its place.
    TiffFile tif;
    if (int r = Open(copy.Path(), "r+", tif); r != kSuccess) {
      copy.Discard();
      return r;
    }
    errno = 0;
    if (!TIFFSetField(tif.get(), tag, count, data) || !TIFFRewriteDirectory(tif.get()) || !TIFFFlush(tif.get())) {
      const std::string library = ErrorText(kErrDamaged);
      if (errno == 0) errno = EIO;
      copy.Fail("the tag cannot be written into the copy " + copy.Path() + " (" + library + ")");
      return failed();
    }
  }
  if (!copy.Commit()) return failed();
  return kSuccess;
}

}  // namespace imaging
