// The picture the other programs' writers are given: odd sizes, so every
// format pads its rows, and neighbouring pixels that differ in every channel;
// and the loaded rows as the writers' own decoders give them, RGB triples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/imaging.h"

namespace imagingtest {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kWidth = 37, kHeight = 23;

inline std::string SourcePpm() {
  std::string ppm = "P6 " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 255\n";
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      ppm += static_cast<char>((x * 7 + y * 3) & 0xFF);
      ppm += static_cast<char>((x * y * 5 + 40) & 0xFF);
      ppm += static_cast<char>((255 - x * 6) & 0xFF);
    }
  return ppm;
}

// The loaded rows as RGB triples: palettes looked up, grey spread, 1-bit
// pixels by the image's polarity.
inline Bytes LoadedRgb(const imaging::Bitmap& bitmap, const Bytes& palette) {
  Bytes rgb;
  const int bpp = bitmap.BitsPerPixel();
  for (uint32_t y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.Row(y);
    for (uint32_t x = 0; x < bitmap.Width(); ++x) {
      if (bpp == 24) {
        rgb.insert(rgb.end(), row + 3 * x, row + 3 * x + 3);
        continue;
      }
      const unsigned v = bpp == 8 ? row[x] : (row[x * bpp / 8] >> (8 - bpp - x * bpp % 8)) & ((1u << bpp) - 1);
      if (!palette.empty()) {
        rgb.insert(rgb.end(), palette.begin() + 3 * v, palette.begin() + 3 * v + 3);
        continue;
      }
      unsigned grey = v * 255 / ((1u << bpp) - 1);
      if (bitmap.IsGrayScale() == imaging::kGreyReversed) grey = 255 - grey;
      rgb.insert(rgb.end(), 3, static_cast<uint8_t>(grey));
    }
  }
  return rgb;
}

}  // namespace imagingtest
