#include "picture_files.h"

#include <cstdint>
#include <fstream>

namespace jobtest {

namespace {
bool WriteAll(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}
}  // namespace

bool WriteBmp(const std::string& path, int width, int height, int bits) {
  const int stride = ((width * bits + 31) / 32) * 4;
  const int colours = 1 << bits;
  const uint32_t offset = 54 + 4 * colours;
  std::string data(offset + stride * height, '\0');
  auto put16 = [&data](size_t at, uint16_t v) {
    data[at] = static_cast<char>(v & 0xFF);
    data[at + 1] = static_cast<char>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, static_cast<uint16_t>(v & 0xFFFF));
    put16(at + 2, static_cast<uint16_t>(v >> 16));
  };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, static_cast<uint32_t>(data.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  put16(26, 1);
  put16(28, static_cast<uint16_t>(bits));
  put32(34, static_cast<uint32_t>(stride * height));
  put32(38, 11811);  // 300 dpi in pixels per metre
  put32(42, 11811);
  put32(46, static_cast<uint32_t>(colours));
  for (int i = 0; i < colours; ++i) {
    const int grey = colours == 2 ? i * 255 : i;
    for (int c = 0; c < 3; ++c) data[54 + 4 * i + c] = static_cast<char>(grey);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < stride; ++x) data[offset + y * stride + x] = static_cast<char>((x + y) & 0xFF);
  return WriteAll(path, data);
}

bool WriteGreyTiff(const std::string& path, int width, int height) {
  // One 8-bit grey strip, 300 dpi: header, one directory of 12 entries, the
  // two resolutions, the pixels.
  std::string data;
  auto u16 = [&data](uint32_t v) {
    data.push_back(static_cast<char>(v & 0xFF));
    data.push_back(static_cast<char>(v >> 8 & 0xFF));
  };
  auto u32 = [&u16](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  constexpr uint32_t kResolutions = 8 + 2 + 12 * 12 + 4;
  constexpr uint32_t kPixels = kResolutions + 16;
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  data = "II";
  u16(42);
  u32(8);
  u16(12);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    u16(tag);
    u16(type);
    u32(1);
    if (type == 3) {
      u16(value);
      u16(0);
    } else {
      u32(value);
    }
  };
  entry(256, 4, w);
  entry(257, 4, h);
  entry(258, 3, 8);
  entry(259, 3, 1);
  entry(262, 3, 1);
  entry(273, 4, kPixels);
  entry(277, 3, 1);
  entry(278, 4, h);
  entry(279, 4, w * h);
  entry(282, 5, kResolutions);
  entry(283, 5, kResolutions + 8);
  entry(296, 3, 2);
  u32(0);
  for (int i = 0; i < 2; ++i) {
    u32(300);
    u32(1);
  }
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) data.push_back(static_cast<char>((x * 7 + y * 3) & 0xFF));
  return WriteAll(path, data);
}

}  // namespace jobtest
