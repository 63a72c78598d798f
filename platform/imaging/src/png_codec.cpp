/*
 * Decodes a PNG through libpng into packed rows of 1, 8 or 24 bits a pixel. LoadPng owns the
 * stream and the libpng structures and runs Decode under a setjmp, to which a libpng error jumps
 * back. Decode takes resolution and grey kind from the header, then either reports the size alone
 * or checks it against the file length, allocates, requests the conversions and reads the rows in
 * place.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

#include "codecs.h"

namespace imaging {

namespace {

void PngError(png_structp png, png_const_charp message) {
  SetDetail(std::string("png: ") + (message ? message : "error"));
  std::longjmp(png_jmpbuf(png), 1);
}

// Handed to libpng because its default handler would print warnings to stderr; the load goes on.
void PngWarning(png_structp, png_const_charp) {}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Depth as loaded: 1-bit grey stays, other grey and palettes become 8 bits,
// colour 24 bits; alpha and the low byte of 16-bit samples are dropped.
int LoadedDepth(int colourType, int bitDepth) {
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth == 1) return 1;
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
      colourType == PNG_COLOR_TYPE_PALETTE)
    return 8;
  return 24;
}

// Deflate turns one byte into at most 1032.
constexpr uint64_t kMaxDeflateRatio = 1032;

int Decode(png_structp png, png_infop info, Image& image, bool infoOnly, uint64_t fileSize) {
  png_read_info(png, info);
  const uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int colourType = png_get_color_type(png, info), bitDepth = png_get_bit_depth(png, info);
  const int bpp = LoadedDepth(colourType, bitDepth);
  png_uint_32 xppu = 0, yppu = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &xppu, &yppu, &unit) && unit == PNG_RESOLUTION_METER) {
    // pHYs counts pixels per metre and an inch is 0.0254 m: 3780 becomes about 96 dpi.
    image.xdpi = xppu * 0.0254;
    image.ydpi = yppu * 0.0254;
  }
  image.grey = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? kGreyOrdered : kNotGrey;
  if (infoOnly) {
    image.width = width;
    image.height = height;
    image.bpp = bpp;
    return kSuccess;
  }
  // The rows as stored, each behind its filter byte, come out of the
  // compressed data of a file no longer than this one.
  if ((uint64_t{png_get_rowbytes(png, info)} + 1) * height > fileSize * kMaxDeflateRatio)
    return Damaged("png: " + std::to_string(fileSize) + " bytes cannot hold " + std::to_string(width) + " x " +
                   std::to_string(height) + " pixels");
  if (int r = AllocatePixels(image, width, height, bpp); r != kSuccess) return r;
  // These calls only request conversions, which png_read_update_info puts into effect; together
  // they must give the depth LoadedDepth promised.
  if (bitDepth == 16) png_set_strip_16(png);
  if (colourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
  // Expanding scales the value (2-bit 2 becomes 170), while the packing below only spreads palette
  // indices, so index 2 stays 2.
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth > 1 && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(png);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) && palette) {
      // Always 256 entries, the unused ones black, so every 8-bit index finds a colour.
      image.palette.assign(256 * 3, 0);
      for (int i = 0; i < entries && i < 256; ++i) {
        image.palette[3 * i] = palette[i].red;
        image.palette[3 * i + 1] = palette[i].green;
        image.palette[3 * i + 2] = palette[i].blue;
      }
    }
  }
  // Seven passes for an interlaced file, otherwise one; each pass adds its pixels to the rows left
  // by the earlier ones.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // png_read_row writes a full converted row, so any other length than the stride would spill over
  // or leave gaps.
  if (png_get_rowbytes(png, info) != image.stride) return Damaged("png: unexpected row length");
  for (int pass = 0; pass < passes; ++pass)
    for (uint32_t y = 0; y < height; ++y) png_read_row(png, image.pixels.data() + y * image.stride, nullptr);
  return kSuccess;
}

}  // namespace

int LoadPng(ImageFile& source, Image& image, bool infoOnly) {
  const uint64_t fileSize = source.Size();
  std::unique_ptr<FILE, FileCloser> file(source.ReleaseAsStream());
  if (!file) return Damaged("png: cannot be read");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return kErrNoMemory;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return kErrNoMemory;
  }
  // Volatile because a plain local changed after setjmp is indeterminate after the jump; the
  // initial value is what a libpng error returns.
  volatile int result = kErrDamaged;
  // Nothing with a destructor lives between here and the longjmp.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file.get());
    result = Decode(png, info, image, infoOnly, fileSize);
  } else {
    image.pixels.clear();
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

}  // namespace imaging
