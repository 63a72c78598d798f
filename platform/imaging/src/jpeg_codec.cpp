#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <string>
#include <vector>

#include "codecs.h"

namespace imaging {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void JpegExit(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  SetDetail(std::string("jpeg: ") + text);
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// A warning means damaged data (a cut-off file, a bad Huffman code): the
// decoder would go on and fill the rest with grey, so it ends the load.
void JpegMessage(j_common_ptr info, int level) {
  if (level < 0) JpegExit(info);
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Every 8 x 8 block costs at least one bit of Huffman code; arithmetic
// coding can go below that, and gets a ratio of its own.
constexpr uint64_t kBlocksPerByteHuffman = 8;
constexpr uint64_t kBlocksPerByteArithmetic = 8 * 64;

bool FitsTheFile(const jpeg_decompress_struct& cinfo, uint64_t fileSize) {
  uint64_t blocks = 0;
  for (int c = 0; c < cinfo.num_components; ++c)
    blocks += uint64_t{cinfo.comp_info[c].width_in_blocks} * cinfo.comp_info[c].height_in_blocks;
  return blocks <= fileSize * (cinfo.arith_code ? kBlocksPerByteArithmetic : kBlocksPerByteHuffman);
}

// As libtiff's RGBA reader turns a CMYK TIFF: each colour is
// (255 - ink) x (255 - black) / 255.
void InksToRgb(const uint8_t* inks, uint8_t* rgb, uint32_t width, bool inverted) {
  for (uint32_t x = 0; x < width; ++x, inks += 4, rgb += 3) {
    const auto clear = [inverted](uint8_t ink) { return inverted ? uint32_t{ink} : 255u - ink; };
    const uint32_t k = clear(inks[3]);
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(clear(inks[c]) * k / 255);
  }
}

int Decode(jpeg_decompress_struct& cinfo, Image& image, bool infoOnly, uint64_t fileSize) {
  jpeg_read_header(&cinfo, TRUE);
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  if (cinfo.density_unit == 1 || cinfo.density_unit == 2) {
    const double factor = cinfo.density_unit == 2 ? 2.54 : 1.0;
    image.xdpi = cinfo.X_density * factor;
    image.ydpi = cinfo.Y_density * factor;
  }
  image.grey = grey ? kGreyOrdered : kNotGrey;
  const int bpp = grey ? 8 : 24;
  if (infoOnly) {
    image.width = cinfo.image_width;
    image.height = cinfo.image_height;
    image.bpp = bpp;
    return kSuccess;
  }
  if (!FitsTheFile(cinfo, fileSize))
    return Damaged("jpeg: " + std::to_string(fileSize) + " bytes cannot hold " + std::to_string(cinfo.image_width) +
                   " x " + std::to_string(cinfo.image_height) + " pixels");
  if (int r = AllocatePixels(image, cinfo.image_width, cinfo.image_height, bpp); r != kSuccess) return r;
  // A progressive picture keeps its coefficients, two bytes a sample, and
  // may take no more than the picture itself twice over.
  cinfo.mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(image.pixels.size() * 2 + (64u << 20), kMaxImageBytes));
  jpeg_start_decompress(&cinfo);
  const size_t rowBytes = cinfo.output_width * static_cast<size_t>(cinfo.output_components);
  if (rowBytes != (cmyk ? image.stride / 3 * 4 : image.stride)) return Damaged("jpeg: unexpected row length");
  std::vector<uint8_t> inks(cmyk ? rowBytes : 0);
  // Writers that mark the file as Adobe's store the inks inverted (0 = full ink).
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    uint8_t* out = image.pixels.data() + size_t{cinfo.output_scanline} * image.stride;
    JSAMPROW row = cmyk ? inks.data() : out;
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (cmyk) InksToRgb(inks.data(), out, cinfo.output_width, inverted);
  }
  jpeg_finish_decompress(&cinfo);
  return kSuccess;
}

}  // namespace

int LoadJpeg(ImageFile& source, Image& image, bool infoOnly) {
  const uint64_t fileSize = source.Size();
  std::unique_ptr<FILE, FileCloser> file(source.ReleaseAsStream());
  if (!file) return Damaged("jpeg: cannot be read");
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JpegExit;
  errors.base.emit_message = JpegMessage;
  volatile int result = kErrDamaged;
  if (setjmp(errors.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file.get());
    result = Decode(cinfo, image, infoOnly, fileSize);
  } else {
    image.pixels.clear();
  }
  jpeg_destroy_decompress(&cinfo);
  return result;
}

}  // namespace imaging
