/*
 * Builds small grey test pictures in memory and writes each to disk in one go. The BMP path sizes
 * its buffer first and fills fields at fixed offsets. The TIFF path appends, so the offsets in a
 * page's directory are worked out before the bytes they point to exist, and the appending order
 * has to match those sums. The single-page TIFF call is the multi-page one without names. Pixel
 * values follow from their position, so equal arguments give equal files.
 */
#include "picture_files.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace jobtest {

namespace {
bool WriteAll(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}
}  // namespace

bool WriteBmp(const std::string& path, int width, int height, int bits) {
  // Rows are padded to whole 32-bit words: 10 pixels take 12 bytes at 8 bits and 4 bytes at 1 bit.
  const int stride = ((width * bits + 31) / 32) * 4;
  const int colours = 1 << bits;
  const uint32_t offset = 54 + 4 * colours;
  // The zero fill supplies the fields not set below, such as compression (0, none) and the fourth
  // byte of a palette entry.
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
  return WriteGreyTiffPages(path, width, height, {});
}

bool WriteGreyTiffPages(const std::string& path, int width, int height, const std::vector<std::string>& pageNames) {
  // Each page: its directory, the two resolutions, its name, its pixels (one
  // uncompressed strip); the directories are chained in page order.
  std::string data = "II";
  auto u16 = [&data](uint32_t v) {
    data.push_back(static_cast<char>(v & 0xFF));
    data.push_back(static_cast<char>(v >> 8 & 0xFF));
  };
  auto u32 = [&u16](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  u16(42);
  u32(8);
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  const size_t pages = pageNames.empty() ? 1 : pageNames.size();
  for (size_t page = 0; page < pages; ++page) {
    const bool named = !pageNames.empty();
    const std::string name = named ? pageNames[page] : std::string();
    const uint16_t entries = named ? 13 : 12;
    const uint32_t directory = static_cast<uint32_t>(data.size());
    // The directory is a 2-byte count, 12 bytes per entry and the 4-byte link. A named first page
    // starts at 8, so its resolutions are at 8 + 2 + 156 + 4 = 170 and its name or pixels at 186.
    const uint32_t resolutions = directory + 2 + 12u * entries + 4;
    const uint32_t nameAt = resolutions + 16;
    // A name of up to 3 characters fits the entry itself.
    const bool inlineName = name.size() + 1 <= 4;
    const uint32_t nameBytes = static_cast<uint32_t>(name.size() + 1 + (name.size() + 1) % 2);
    const uint32_t pixels = nameAt + (named && !inlineName ? nameBytes : 0);
    // The link must equal the size of data when the next page begins, hence the same rounding to
    // even as the padding at the loop's end; 0 ends the chain.
    const uint32_t next = page + 1 < pages ? pixels + ((w * h + 1) & ~1u) : 0;
    u16(entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
      u16(tag);
      u16(type);
      u32(count);
      if (type == 3) {
        u16(value);
        u16(0);
      } else {
        u32(value);
      }
    };
    // Tags have to ascend, which puts the name (285) between 283 and 296, and their number must
    // equal entries.
    entry(256, 4, 1, w);
    entry(257, 4, 1, h);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 1);
    entry(273, 4, 1, pixels);
    entry(277, 3, 1, 1);
    entry(278, 4, 1, h);
    entry(279, 4, 1, w * h);
    entry(282, 5, 1, resolutions);
    entry(283, 5, 1, resolutions + 8);
    // A short name is stored in the value field in place of an offset, its characters in order and
    // padded with zeros: "Red" fills it with its terminator.
    if (named && inlineName) {
      u16(285);
      u16(2);
      u32(static_cast<uint32_t>(name.size() + 1));
      std::string field = name;
      field.resize(4, '\0');
      data += field;
    } else if (named) {
      entry(285, 2, static_cast<uint32_t>(name.size() + 1), nameAt);
    }
    entry(296, 3, 1, 2);
    u32(next);
    for (int i = 0; i < 2; ++i) {
      u32(300);
      u32(1);
    }
    if (named && !inlineName) {
      data += name;
      data.append(nameBytes - name.size(), '\0');
    }
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) data.push_back(static_cast<char>((x * 7 + y * 3 + page * 40) & 0xFF));
    if (data.size() % 2) data.push_back('\0');
  }
  return WriteAll(path, data);
}

}  // namespace jobtest
