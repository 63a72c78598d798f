/*
 * Checks a packed DIB (header, colour table and rows in one block) and unpacks it into 32-bit
 * pixels, top row first. Every size is checked against dibBytes before a row is read; without
 * withPixels only the dimensions are filled in.
 */
#include <new>

#include "gdi_table.h"
#include "orv/endian.h"

namespace winsys {

bool DecodePackedDib(const void* packedDib, size_t dibBytes, bool withPixels, DecodedDib* out) {
  if (!packedDib || dibBytes < 40) return false;
  const auto* p = static_cast<const uint8_t*>(packedDib);
  const uint32_t headerSize = orv::ReadLE32(p);
  const int32_t width = orv::ReadLE32s(p + 4);
  const int32_t height = orv::ReadLE32s(p + 8);
  const uint16_t bpp = orv::ReadLE16(p + 14);
  const uint32_t compression = orv::ReadLE32(p + 16);
  const uint32_t clrUsed = orv::ReadLE32(p + 32);
  if (headerSize != 40 || compression != BI_RGB || width <= 0 || height <= 0) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // Above 8 bits a colour table is optional and not used for decoding, but its length still shifts
  // the start of the rows.
  const uint64_t tableMax = bpp <= 8 ? (1u << bpp) : 256u;
  if (clrUsed > tableMax) return false;
  const uint64_t colours = clrUsed ? clrUsed : (bpp <= 8 ? (1u << bpp) : 0u);
  // Rows are padded to 4 bytes: 3 pixels of 24 bits give (72 + 31) >> 5 = 3 words, or 12 bytes.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) >> 5) * 4;
  const uint64_t bitsOffset = 40 + 4 * colours;
  // Cannot wrap: the largest product is 4 * (2^31 - 1)^2, which leaves room below 2^64 for the
  // offset.
  if (bitsOffset + stride * static_cast<uint64_t>(height) > dibBytes) return false;
  out->width = width;
  out->height = height;
  if (!withPixels) return true;

  uint32_t table[256] = {};
  for (uint64_t i = 0; i < colours && bpp <= 8; ++i) {
    const uint8_t* q = p + 40 + 4 * i;
    table[i] = Rgb32(q[2], q[1], q[0]);
  }
  // An index beyond the stored colours reads as black.
  for (uint64_t i = colours; i < 256; ++i) table[i] = Rgb32(0, 0, 0);
  try {
    out->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t y = 0; y < height; ++y) {
    // Stored rows are bottom-up, so y = 0 reads the last one.
    const uint8_t* row = p + bitsOffset + stride * static_cast<uint64_t>(height - 1 - y);
    uint32_t* dst = out->pixels.data() + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      switch (bpp) {
        case 1: dst[x] = table[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: dst[x] = table[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: dst[x] = table[row[x]]; break;
        case 16: {
          const uint16_t v = orv::ReadLE16(row + 2 * x);
          dst[x] = Rgb32(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
          break;
        }
        case 24: dst[x] = Rgb32(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        default: dst[x] = Rgb32(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
      }
    }
  }
  return true;
}

}  // namespace winsys
