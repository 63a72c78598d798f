#include "job_fixture.h"

#include "orv/endian.h"

namespace jobtest {

std::string JobTest::MakeBmp(const std::string& name, int width, int height, int bits) {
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
  const std::string path = Folder() + name;
  orvtest::WriteFile(path, data);
  return path;
}

}  // namespace jobtest
