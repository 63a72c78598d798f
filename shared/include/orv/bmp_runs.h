#pragma once

// Expansion of the run-length coded pixels of a .BMP (RLE8, RLE4), which the
// bitmap library and the imaging library both read.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace orv {

// Writes the runs into rows (zeroed by the caller): row y of the file at
// rows + y * stride, so a negative stride stores bottom-up rows top-down.
// An encoded run repeats one byte (RLE8) or alternates two nibbles, high one
// first (RLE4); escape 0 ends the line, 1 the image, 2 is a delta right and
// up; an absolute run copies its pixels, padded to 16 bits. A run may reach
// into the row's padding of the file (writers fill it so for odd widths):
// what lies past the width is dropped. The stream is whole when it ends the
// image or every row; the header's sizes of the runs do not decide it.
enum class BmpRuns {
  Complete,     // to the end of the image, or the data ends after the last row's end of line
  LeavesImage,  // a run or delta past the padded row, the last row or the data
  NoEnd,        // the data ends before the last row is ended: a cut file
};
inline BmpRuns ExpandBmpRuns(const uint8_t* runs, size_t length, bool fourBits, uint32_t width, uint32_t height,
                          uint8_t* rows, ptrdiff_t stride) {
  const int bits = fourBits ? 4 : 8;
  const int64_t padded = static_cast<int64_t>(((uint64_t{width} * bits + 31) >> 5) * 32 / bits);
  int64_t x = 0, y = 0;
  auto put = [&](int64_t px, unsigned value) {
    if (px >= width) return;
    uint8_t* row = rows + y * stride;
    if (fourBits)
      row[px >> 1] |= static_cast<uint8_t>((value & 15) << ((px & 1) ? 0 : 4));
    else
      row[px] = static_cast<uint8_t>(value);
  };
  size_t pos = 0;
  while (pos + 2 <= length) {
    const unsigned count = runs[pos], value = runs[pos + 1];
    pos += 2;
    if (count > 0) {
      if (y >= height || x + count > padded) return BmpRuns::LeavesImage;
      for (unsigned i = 0; i < count; ++i) put(x + i, fourBits ? ((i & 1) ? value & 15 : value >> 4) : value);
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of image
        return BmpRuns::Complete;
      case 2:  // delta
        if (pos + 2 > length) return BmpRuns::NoEnd;
        x += runs[pos];
        y += runs[pos + 1];
        pos += 2;
        if (x > padded || y > height) return BmpRuns::LeavesImage;
        break;
      default: {  // absolute run
        const size_t bytes = fourBits ? (value + 1) / 2 : value;
        const size_t even = (bytes + 1) & ~size_t{1};
        if (pos + bytes > length) return BmpRuns::NoEnd;
        if (y >= height || x + value > padded) return BmpRuns::LeavesImage;
        for (unsigned i = 0; i < value; ++i) {
          const unsigned b = runs[pos + (fourBits ? i / 2 : i)];
          put(x + i, fourBits ? ((i & 1) ? b & 15 : b >> 4) : b);
        }
        x += value;
        pos += std::min(even, length - pos);
        break;
      }
    }
  }
  // Rows not reached would read as colour 0 and pass for pixels.
  return y >= height ? BmpRuns::Complete : BmpRuns::NoEnd;
}

// A run of two bytes codes at most 255 pixels; deltas and an early end of the
// image code more, but no more than this many per byte of runs are believed
// (beyond a first MiB), so that a few bytes cannot claim gigabytes.
constexpr uint64_t kRunPixelsPerByte = 1024;
constexpr uint64_t kRunPixelsFree = uint64_t{1} << 20;

// Divided, not multiplied: a huge width times a huge height wraps round.
inline bool RunsCanFill(size_t length, uint32_t width, uint32_t height) {
  const uint64_t believed = kRunPixelsFree + uint64_t{length} * kRunPixelsPerByte;
  return width == 0 || height <= believed / width;
}

}  // namespace orv
