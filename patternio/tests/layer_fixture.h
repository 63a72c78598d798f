#pragma once

// Layer files written by the test: multi-page 8-bit grey TIFFs with a page
// name and the three layer records laid out here from the record's offsets.

#include <cstdint>
#include <string>
#include <vector>

#include "patternio/patternio.h"

namespace layerfix {

constexpr uint16_t kRecordTag = 43982;
constexpr size_t kRecordBytes = 2032;

// One layer record, field by field at its offsets (little-endian).
struct Record {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kRecordBytes, 0);
  Record& F64(size_t at, double value);
  Record& U32(size_t at, uint32_t value);
  Record& U16(size_t at, uint16_t value);
  Record& Text(size_t at, const std::string& text);
  double GetF64(size_t at) const;
  uint32_t GetU32(size_t at) const;
  uint16_t GetU16(size_t at) const;
};
// The values of a screen without records: flag 1, raster type 1, threshold 127.
Record InitialRecord();
// The records of one page as they lie in its tag, empty when it has none.
std::vector<Record> RecordsOf(const std::vector<uint8_t>& tag);

struct Page {
  std::string name;
  uint32_t width = 20, height = 6;
  std::vector<Record> records;  // none or three (component sets 0, 1, 2)
  uint32_t rowsPerStrip = 4;
  int compression = 1;
};
// Pixel x of a row of a page: every page, row and pixel differ.
uint8_t PixelOf(int page, uint32_t row, uint32_t x);
void WriteLayer(const std::string& path, const std::vector<Page>& pages);
// A one-page 8-bit grey TIFF that declares width x height pixels in strips
// of rowsPerStrip rows, every strip pointing at the same few bytes: the size
// is only claimed, the file stays small.
std::string DeclaredSizeTiff(uint32_t width, uint32_t height, uint32_t rowsPerStrip);
// The records of a page of a written file.
std::vector<Record> ReadRecords(const std::string& path, int page);

// A parameter of an open handle as a number (-1 when it cannot be had) and as its text.
double Param(HORV h, KGVINDEX index);
std::string Text(HORV h, KGVINDEX index);

}  // namespace layerfix
