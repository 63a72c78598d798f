/*
 * Keeps the text behind a failure, turns result codes into messages, and gives the codecs their
 * pixel allocation and TIFF format test. Damaged and Unsupported store a text and return its code
 * in one step; ErrorText joins the two later. The texts are per thread, so it must run on the
 * thread that failed, before another failure replaces them.
 */
#include <new>

#include "codecs.h"

namespace imaging {

namespace {
thread_local std::string t_detail;
thread_local std::string t_unsupported;
}  // namespace

void SetDetail(const std::string& text) { t_detail = text; }

// Without this, a bare kErrUnsupported would be reported with the text of an earlier failure.
void ClearDetail() {
  t_detail.clear();
  t_unsupported.clear();
}

int Damaged(const std::string& text) {
  SetDetail(text);
  return kErrDamaged;
}

int Unsupported(const std::string& what) {
  t_unsupported = what;
  return kErrUnsupported;
}

std::string ErrorText(int result) {
  switch (result) {
    case kSuccess: return "no error";
    case kCancelled: return "the operation was cancelled";
    case kErrNotFound: return "the image file was not found";
    case kErrUnsupported:
      return std::string("the image file's format is not supported") + (t_unsupported.empty() ? "" : ": ") +
             t_unsupported;
    case kErrDamaged: return "the image file is damaged: " + (t_detail.empty() ? std::string("no detail") : t_detail);
    case kErrTooLarge: return "the image is too large to load";
    case kErrNoMemory: return "not enough memory for the image";
    case kErrBadAngle: return "the rotation angle is not a multiple of 90 degrees";
    case kErrNotRegular: return "the image file is not a regular file";
    case kErrDiskFull: return t_detail.empty() ? std::string("the disk is full") : t_detail;
    case kErrWrite: return "the image file cannot be written: " + (t_detail.empty() ? std::string("no detail") : t_detail);
  }
  return "unknown imaging error " + std::to_string(result);
}

bool IsTiffFormat(int format) {
  // Covers each value FormatOf in the TIFF codec returns; a new one there needs a case here.
  switch (format) {
    case kFormatTiff: case kFormatTiffPackBits: case kFormatTiffLzw: case kFormatTiffCcittRle:
    case kFormatTiffCcittG3: case kFormatTiffCcittG4: case kFormatTiffJpeg: case kFormatTiffDeflate:
      return true;
  }
  return false;
}

int AllocatePixels(Image& image, uint32_t width, uint32_t height, int bpp) {
  if (width == 0 || height == 0) return Damaged("the image has no pixels");
  // Rounds up to whole bytes: 10 pixels of 1 bit take 2. It is at least 1 for a positive depth, so
  // the next line can divide by it, which avoids an overflowing product.
  const uint64_t stride = (uint64_t{width} * static_cast<uint64_t>(bpp) + 7) / 8;
  if (stride > kMaxImageBytes || height > kMaxImageBytes / stride) return kErrTooLarge;
  try {
    image.pixels.assign(static_cast<size_t>(stride * height), 0);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  // Set only once the memory is there, so a failed call leaves the old dimensions.
  image.width = width;
  image.height = height;
  image.bpp = bpp;
  image.stride = static_cast<size_t>(stride);
  return kSuccess;
}

}  // namespace imaging
