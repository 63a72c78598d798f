#pragma once

// Test-side writer of colour files, from the byte layout alone: the 256-byte
// header (or the old 100-byte one), overview, palette, information text, the
// rows at the data start, and raster or separation blocks at given positions.

#include <cstdint>
#include <string>
#include <vector>

#include "orv/wintypes.h"

namespace colourfix {

void Put16(std::string& b, size_t off, uint16_t v);
void Put32(std::string& b, size_t off, uint32_t v);
void PutF(std::string& b, size_t off, float v);
uint16_t Get16(const std::string& b, size_t off);
uint32_t Get32(const std::string& b, size_t off);
float GetF(const std::string& b, size_t off);

struct Block {
  DWORD position = 0;
  std::string bytes;  // 256
};

struct ColourFile {
  DWORD bytesPerPixel = 1;
  DWORD overviewBytes = 22500;
  bool fullHeader = true;
  DWORD rows = 0;
  DWORD pixels = 0;
  DWORD drop = 0;
  DWORD resX = 10000;  // thousandths of pixels per mm
  DWORD resY = 10000;
  WORD colours = 256;
  DWORD dataStart = 0;  // 0: 22500 + 2048 + 100 (full) or 24392 + 100 (old)
  int16_t w[3] = {1000, -200, 30};
  std::string overview;  // as many bytes as given, at the overview position
  std::string palette;   // 768 bytes when given
  std::vector<std::string> rowData;
  Block raster;  // flag and position written when bytes are given
  Block sep;

  DWORD DataStart() const;
  DWORD OverviewPos() const { return fullHeader ? 256 : 100; }
  DWORD PalettePos() const { return fullHeader ? overviewBytes + 256 : 22600; }
};

std::string Build(const ColourFile& file);
void WriteTo(const std::string& path, const ColourFile& file);

// Raster block: type - 1, threshold, width, angle, resolutions, 101 graph
// points and the 22-byte name field.
std::string RasterBlock(int16_t typeMinusOne, int16_t threshold, float width, float angle, float resX, float resY,
                        const std::vector<WORD>& graph, const std::string& name);

// A separation block that passes the check: resolutions 10, no groups valid.
std::string PlainSepBlock(DWORD rows, DWORD pixels);

// Row i of pixels pixels of the given width, a pattern that differs per row.
std::string PatternRow(DWORD i, DWORD bytes);

}  // namespace colourfix
