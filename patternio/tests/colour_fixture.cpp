/*
 * Builds complete colour file images in memory as byte strings, so that tests can feed readers
 * known bytes. Build sizes a zero-filled string once, fills in the header fields through the
 * little-endian Put helpers, and then lays the parts over it in a fixed order, where a later part
 * overwrites an earlier one. The block builders return 256-byte strings meant for the raster and
 * sep members, and WriteTo puts the finished image on disk. The Put and Get helpers index the
 * string directly, so it must already reach past the offset.
 */
#include "colour_fixture.h"

#include <cstring>
#include <fstream>

namespace colourfix {

void Put16(std::string& b, size_t off, uint16_t v) {
  b[off] = static_cast<char>(v & 0xFF);
  b[off + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutF(std::string& b, size_t off, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  Put32(b, off, bits);
}
uint16_t Get16(const std::string& b, size_t off) {
  // The BYTE casts stop a char of 0x80 or more from being sign-extended into the other byte.
  return static_cast<uint16_t>(static_cast<BYTE>(b[off]) | (static_cast<BYTE>(b[off + 1]) << 8));
}
uint32_t Get32(const std::string& b, size_t off) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<BYTE>(b[off + i])) << (8 * i);
  return v;
}
float GetF(const std::string& b, size_t off) {
  uint32_t bits = Get32(b, off);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

DWORD ColourFile::DataStart() const {
  if (dataStart) return dataStart;
  // 2048 covers the header (256), palette (768) and information text (1024), then 100 spare bytes
  // follow: 22500 + 2148 = 24648 by default.
  return fullHeader ? overviewBytes + 2048 + 100 : 24392 + 100;
}

std::string Build(const ColourFile& f) {
  const DWORD start = f.DataStart();
  const DWORD rowBytes = f.bytesPerPixel * f.pixels;
  size_t size = start + static_cast<size_t>(rowBytes) * f.rowData.size();
  if (!f.raster.bytes.empty()) size = std::max<size_t>(size, f.raster.position + f.raster.bytes.size());
  if (!f.sep.bytes.empty()) size = std::max<size_t>(size, f.sep.position + f.sep.bytes.size());
  std::string b(size, '\0');

  WORD flags = f.fullHeader ? 1 : 0;
  if (!f.sep.bytes.empty()) flags |= 4;
  const int32_t words = f.fullHeader ? f.w[0] + f.w[1] + f.w[2] : 0;
  // Readers add the three words back, so the field holds 24648 - 830 = 23818 by default; a
  // negative difference wraps modulo 2^32.
  Put32(b, 0, static_cast<uint32_t>(static_cast<int64_t>(start) - words));
  Put32(b, 4, f.rows);
  Put32(b, 8, f.pixels);
  Put32(b, 12, f.drop);
  Put32(b, 16, f.resX);
  Put32(b, 20, f.resY);
  Put16(b, 28, f.colours);
  Put16(b, 30, flags);
  Put16(b, 34, f.raster.bytes.empty() ? 0 : 2);
  // In the old layout byte 100 already belongs to the overview, so nothing may be written here.
  if (f.fullHeader) {
    for (int i = 0; i < 3; ++i) Put16(b, 100 + 2 * i, static_cast<uint16_t>(f.w[i]));
    Put32(b, 108, f.raster.bytes.empty() ? 0 : f.raster.position);
    Put32(b, 112, f.sep.bytes.empty() ? 0 : f.sep.position);
  }
  b.replace(f.OverviewPos(), f.overview.size(), f.overview);
  if (!f.palette.empty()) b.replace(f.PalettePos(), f.palette.size(), f.palette);
  // Each row must be exactly rowBytes long, because replace with another length would shift
  // everything behind it.
  for (size_t r = 0; r < f.rowData.size(); ++r) b.replace(start + r * rowBytes, rowBytes, f.rowData[r]);
  if (!f.raster.bytes.empty()) b.replace(f.raster.position, f.raster.bytes.size(), f.raster.bytes);
  if (!f.sep.bytes.empty()) b.replace(f.sep.position, f.sep.bytes.size(), f.sep.bytes);
  return b;
}

void WriteTo(const std::string& path, const ColourFile& file) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string bytes = Build(file);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string RasterBlock(int16_t typeMinusOne, int16_t threshold, float width, float angle, float resX, float resY,
                        const std::vector<WORD>& graph, const std::string& name) {
  std::string b(256, '\0');
  std::memcpy(b.data(), "RSTDATEN", 9);
  Put16(b, 12, static_cast<uint16_t>(typeMinusOne));
  Put16(b, 14, static_cast<uint16_t>(threshold));
  PutF(b, 16, width);
  PutF(b, 20, angle);
  PutF(b, 24, resX);
  PutF(b, 28, resY);
  // 101 points end at 32 + 202 = 234, where the name begins; a shorter graph leaves zeros.
  for (size_t i = 0; i < 101 && i < graph.size(); ++i) Put16(b, 32 + 2 * i, graph[i]);
  std::memcpy(b.data() + 234, name.data(), std::min<size_t>(name.size(), 22));
  return b;
}

std::string PlainSepBlock(DWORD rows, DWORD pixels) {
  std::string b(256, '\0');
  PutF(b, 4, 4.0f);
  Put32(b, 48, rows);
  Put32(b, 52, pixels);
  PutF(b, 60, 10.0f);
  PutF(b, 64, 10.0f);
  return b;
}

std::string PatternRow(DWORD i, DWORD bytes) {
  std::string row(bytes, '\0');
  // Row 0 starts 5, 16, 27 and row 1 starts 42, 53; rows 256 apart are equal.
  for (DWORD j = 0; j < bytes; ++j) row[j] = static_cast<char>((i * 37 + j * 11 + 5) & 0xFF);
  return row;
}

}  // namespace colourfix
