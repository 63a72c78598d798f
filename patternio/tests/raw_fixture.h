#pragma once

// Test-side writer of raw patterns, from the byte layout alone: the 100-byte
// header, the rows, a palette and a 704-byte parameter block at given
// positions.

#include <string>
#include <vector>

#include "orv/wintypes.h"

namespace pubfix {

struct PubFile {
  DWORD rows = 10;
  DWORD pixels = 100;
  DWORD drop = 0;
  DWORD resX = 5000;
  DWORD resY = 5000;
  DWORD type = 1;
  std::vector<std::string> rowData;  // RowLength() bytes each, from row 0
  std::string palette;               // 768 bytes right behind the rows when given
  std::string block;                 // 704 bytes at blockPos when given
  DWORD blockPos = 0;                // 0: right behind the rows and palette

  DWORD RowLength() const;
  DWORD PalettePos() const { return 100 + rows * RowLength(); }
  DWORD AcceptedBlockPos() const { return PalettePos() + (type == 2 ? 768 : 0); }
};

std::string Build(const PubFile& file);
void WriteTo(const std::string& path, const PubFile& file);

// A block with a distinct value in every field, and what each field holds.
struct BlockField {
  size_t offset;
  char kind;  // 'd' double, 'i' int32, 'u' uint32, 'w' uint16
  double value;
  int engraver;  // parameter index, -1 when the engraver column has none
};
const std::vector<BlockField>& DistinctFields();
std::string DistinctBlock();
// Its raster name and raster graph entry i.
const char* DistinctRasterName();
WORD DistinctGraph(int i);

}  // namespace pubfix
