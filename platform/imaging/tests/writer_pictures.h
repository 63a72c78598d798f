// The picture the other programs' writers are given: odd sizes, so every
// format pads its rows, and neighbouring pixels that differ in every channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace imagingtest
