#pragma once

// Private to winsys: what the drawing objects share with global memory and the
// packed-DIB reader.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "winsys/gdi.h"

namespace winsys {

size_t LiveBlockCount();

// A packed DIB decoded to top-down 0xFFRRGGBB words.
struct DecodedDib {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// False when the DIB is not an uncompressed 1, 4, 8, 16, 24 or 32-bit one with
// a 40-byte header, positive sizes and everything inside dibBytes. With
// withPixels false only the sizes are filled in.
bool DecodePackedDib(const void* packedDib, size_t dibBytes, bool withPixels, DecodedDib* out);

inline uint32_t Rgb32(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

}  // namespace winsys
