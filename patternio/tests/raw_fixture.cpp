/*
 * Builds raw pattern files in memory from a plain description and writes them to disk, without
 * using the reader under test. Build derives the positions from the row length and the pixel
 * format, sizes the string for the parts present, then fills in header, rows, palette and block.
 * The block with distinct values comes from one field table, which the tests also use for what
 * they expect.
 */
#include "raw_fixture.h"

#include <cstring>

#include "colour_fixture.h"
#include "orv/endian.h"
#include "patternio/patternio.h"
#include "test_home.h"

namespace pubfix {

// An unknown type gives 0 instead of failing, so files with a bad pixel format can still be built.
DWORD PubFile::RowLength() const {
  switch (type) {
    case 0: return 2 * pixels;
    case 1:
    case 2: return pixels;
    case 3: return (pixels + 7) / 8;
    case 4: return 4 * pixels;
    default: return 0;
  }
}

std::string Build(const PubFile& f) {
  // Zero in the header means no block. A position set by the test wins over the accepted one,
  // which is how misplaced blocks are made.
  const DWORD blockPos = f.block.empty() ? 0 : (f.blockPos ? f.blockPos : f.AcceptedBlockPos());
  // Counts the rows supplied, not the rows claimed, so a file can be shorter than its header says.
  // Widened before the product to avoid a 32-bit wrap.
  size_t size = 100 + static_cast<size_t>(f.RowLength()) * f.rowData.size();
  if (!f.palette.empty()) size = std::max<size_t>(size, f.PalettePos() + f.palette.size());
  if (!f.block.empty()) size = std::max<size_t>(size, blockPos + f.block.size());
  std::string b(size, '\0');
  colourfix::Put32(b, 4, f.rows);
  colourfix::Put32(b, 8, f.pixels);
  colourfix::Put32(b, 12, f.drop);
  colourfix::Put32(b, 16, f.resX);
  colourfix::Put32(b, 20, f.resY);
  colourfix::Put32(b, 28, blockPos);
  colourfix::Put32(b, 32, f.type);
  for (size_t r = 0; r < f.rowData.size(); ++r) b.replace(100 + r * f.RowLength(), f.rowData[r].size(), f.rowData[r]);
  if (!f.palette.empty()) b.replace(f.PalettePos(), f.palette.size(), f.palette);
  if (!f.block.empty()) b.replace(blockPos, f.block.size(), f.block);
  return b;
}

void WriteTo(const std::string& path, const PubFile& file) { orvtest::WriteFile(path, Build(file)); }

// Offsets are relative to the block. Every value is kept as a double whatever its stored kind, so
// one comparison serves them all.
const std::vector<BlockField>& DistinctFields() {
  static const std::vector<BlockField> fields = {
      {0, 'd', 11.5, KGV_ENG_REPEAT_WIDTH},   {8, 'd', 22.25, KGV_ENG_REPEAT_HEIGHT},
      {16, 'd', 3.125, KGV_ENG_DROP},         {24, 'd', 12.5, KGV_ENG_RES_X},
      {32, 'd', 14.75, KGV_ENG_RES_Y},        {40, 'i', 7, KGV_ENG_VALID},
      {44, 'u', 3, KGV_ENG_REPEATS},          {48, 'u', 9, KGV_ENG_COUNT},
      {56, 'd', 812.5, KGV_CIRCUMFERENCE},    {64, 'd', 1300.5, -1},
      {72, 'd', 44.5, KGV_ENG_WIDTH},         {80, 'd', 55.5, -1},
      {88, 'd', 6.5, KGV_ENG_BEGIN},          {96, 'd', 1.25, -1},
      {104, 'd', 2.5, -1},                    {112, 'd', 4.4, KGV_ENG_SPEED},
      {120, 'd', 66.5, KGV_ENG_FOCUS},        {128, 'd', 333.0, KGV_ENG_LASER_POWER},
      {136, 'd', 12.0, KGV_ENG_PULSE_EXTENSION}, {144, 'w', 2, KGV_ENG_MODE},
      {146, 'w', 0, KGV_RASTER_TYPE},         {148, 'w', 100, KGV_RASTER_THRESHOLD},
      {152, 'd', 31.5, KGV_RASTER_WIDTH},     {160, 'd', 22.5, KGV_RASTER_ANGLE},
  };
  return fields;
}

const char* DistinctRasterName() { return "dot.pgm"; }
// 7 is odd, so the 256 entries all differ: entry 0 is 3, entry 1 is 10 and entry 255 is 1788 % 256
// = 252.
WORD DistinctGraph(int i) { return static_cast<WORD>((i * 7 + 3) % 256); }

std::string DistinctBlock() {
  std::string b(704, '\0');
  auto* p = reinterpret_cast<BYTE*>(b.data());
  for (const BlockField& f : DistinctFields()) {
    switch (f.kind) {
      case 'd': orv::WriteLEDouble(p + f.offset, f.value); break;
      // Goes through int32_t because converting a negative double straight to an unsigned type is
      // undefined.
      case 'i': orv::WriteLE32(p + f.offset, static_cast<uint32_t>(static_cast<int32_t>(f.value))); break;
      case 'u': orv::WriteLE32(p + f.offset, static_cast<uint32_t>(f.value)); break;
      case 'w': orv::WriteLE16(p + f.offset, static_cast<uint16_t>(f.value)); break;
    }
  }
  // Copied without its terminator; the zero-filled block supplies it.
  std::memcpy(p + 168, DistinctRasterName(), std::strlen(DistinctRasterName()));
  for (int i = 0; i < 256; ++i) orv::WriteLE16(p + 190 + 2 * i, DistinctGraph(i));
  return b;
}

}  // namespace pubfix
