#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <memory>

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

void JpegSilent(j_common_ptr) {}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

int Decode(jpeg_decompress_struct& cinfo, Image& image, bool infoOnly) {
  jpeg_read_header(&cinfo, TRUE);
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) return kErrUnsupported;
  cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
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
  if (int r = AllocatePixels(image, cinfo.image_width, cinfo.image_height, bpp); r != kSuccess) return r;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width * static_cast<size_t>(cinfo.output_components) != image.stride)
    return Damaged("jpeg: unexpected row length");
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = image.pixels.data() + size_t{cinfo.output_scanline} * image.stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  return kSuccess;
}

}  // namespace

int LoadJpeg(const std::string& path, Image& image, bool infoOnly) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return kErrNotFound;
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JpegExit;
  errors.base.output_message = JpegSilent;
  volatile int result = kErrDamaged;
  if (setjmp(errors.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file.get());
    result = Decode(cinfo, image, infoOnly);
  } else {
    image.pixels.clear();
  }
  jpeg_destroy_decompress(&cinfo);
  return result;
}

}  // namespace imaging
