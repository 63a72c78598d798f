// Any bytes as a BMP file for the imaging library's own codec: the header
// read alone, then the whole picture. Traps when the two disagree (only the
// runs of a run-length file can be found damaged by the whole read) or the
// pixels do not fill the rows they claim.

#include <cstddef>
#include <cstdint>

#include "imaging/imaging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  imaging::Bitmap::Image info, image;
  const int header = imaging::DecodeBmp(data, size, info, true);
  const int full = imaging::DecodeBmp(data, size, image, false);
  const bool runLength = size >= 34 && (data[30] == 1 || data[30] == 2) && !data[31] && !data[32] && !data[33];
  if (header != full && !(runLength && header == imaging::kSuccess && full == imaging::kErrDamaged)) __builtin_trap();
  if (full != imaging::kSuccess) return 0;
  if (image.width != info.width || image.height != info.height || image.bpp != info.bpp) __builtin_trap();
  if (image.stride != (uint64_t{image.width} * image.bpp + 7) / 8) __builtin_trap();
  if (image.pixels.size() != image.stride * image.height) __builtin_trap();
  return 0;
}
