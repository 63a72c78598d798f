/*
 * Builds grey layer TIFFs for the tests and reads their records back. A Record is a plain byte
 * buffer that the setters fill at given offsets, low byte first. WriteLayer joins the records of a
 * page into one tag and paints pixels that PixelOf can recompute, and ReadRecords cuts such a tag
 * up again. DeclaredSizeTiff bypasses the image writer and lays out the bytes by hand, so the
 * declared size need not match the data.
 */
#include "layer_fixture.h"

#include <cstring>

#include "image_fixture.h"
#include "patternio/parameter_api.h"

namespace layerfix {

// The indexing is unchecked, here and in the other accessors: the whole value must fit below
// kRecordBytes.
Record& Record::F64(size_t at, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(bits >> (8 * i));
  return *this;
}

Record& Record::U32(size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  return *this;
}

Record& Record::U16(size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
  return *this;
}

// Writes no terminator; the zeros of a fresh record end the text. A shorter text set later leaves
// the tail of the longer one.
Record& Record::Text(size_t at, const std::string& text) {
  std::memcpy(bytes.data() + at, text.data(), text.size());
  return *this;
}

double Record::GetF64(size_t at) const {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t{bytes[at + i]} << (8 * i);
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

uint32_t Record::GetU32(size_t at) const {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t{bytes[at + i]} << (8 * i);
  return v;
}

uint16_t Record::GetU16(size_t at) const { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }

Record InitialRecord() {
  Record r;
  r.bytes[32] = 1;
  r.U16(180, 1).U16(182, 127);
  return r;
}

std::vector<Record> RecordsOf(const std::vector<uint8_t>& tag) {
  std::vector<Record> out;
  // A trailing piece shorter than a record is dropped.
  for (size_t at = 0; at + kRecordBytes <= tag.size(); at += kRecordBytes) {
    Record r;
    std::memcpy(r.bytes.data(), tag.data() + at, kRecordBytes);
    out.push_back(r);
  }
  return out;
}

// The sum wraps at 256. Row 8, pixel 19 of page 0 gives 56 + 57 + 1 = 114.
uint8_t PixelOf(int page, uint32_t row, uint32_t x) { return static_cast<uint8_t>(page * 101 + row * 7 + x * 3 + 1); }

void WriteLayer(const std::string& path, const std::vector<Page>& pages) {
  std::vector<imagefix::TiffPage> tiff;
  for (size_t i = 0; i < pages.size(); ++i) {
    const Page& page = pages[i];
    imagefix::Picture picture{page.width, page.height, 8, {}};
    for (uint32_t y = 0; y < page.height; ++y)
      for (uint32_t x = 0; x < page.width; ++x) picture.pixels.push_back(PixelOf(static_cast<int>(i), y, x));
    imagefix::TiffPage t(picture, 1);
    for (const Record& r : page.records) t.tag.insert(t.tag.end(), r.bytes.begin(), r.bytes.end());
    t.tagNumber = kRecordTag;
    t.pageName = page.name;
    t.rowsPerStrip = page.rowsPerStrip;
    t.compression = page.compression;
    tiff.push_back(std::move(t));
  }
  imagefix::WriteTiff(path, tiff);
}

std::vector<Record> ReadRecords(const std::string& path, int page) {
  return RecordsOf(imagefix::ReadTiffTag(path, page, kRecordTag));
}

double Param(HORV h, KGVINDEX index) {
  double value = -1;
  ORVFILE_GetParameter(h, index, value);
  return value;
}

std::string Text(HORV h, KGVINDEX index) {
  char text[1024] = {};
  ORVFILE_GetParameter(h, index, text);
  return text;
}

std::string DeclaredSizeTiff(uint32_t width, uint32_t height, uint32_t rowsPerStrip) {
  // Rounds up: 65537 rows at 4096 make 17 strips, the last with one row.
  const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
  std::string b = std::string("II*\0", 4);
  auto u16 = [&b](uint32_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8 & 0xFF));
  };
  auto u32 = [&u16](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  constexpr uint32_t kEntries = 9;
  // With 17 strips the offsets start at 122, the counts at 190 and the data at 258. At least two
  // strips are needed, since TIFF keeps a single value in the entry itself.
  const uint32_t offsets = 8 + 2 + 12 * kEntries + 4, counts = offsets + 4 * strips, data = counts + 4 * strips;
  u32(8);
  u16(kEntries);
  // A 16-bit value may go out as 32 bits because its low half comes first. The number of calls
  // must equal kEntries, and the tags must ascend.
  auto entry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
    u16(tag);
    u16(type);
    u32(count);
    u32(value);
  };
  entry(256, 4, 1, width);
  entry(257, 4, 1, height);
  entry(258, 3, 1, 8);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 1);
  entry(273, 4, strips, offsets);
  entry(277, 3, 1, 1);
  entry(278, 4, 1, rowsPerStrip);
  entry(279, 4, strips, counts);
  // A next-directory offset of zero ends the file's page list.
  u32(0);
  for (uint32_t i = 0; i < strips; ++i) u32(data);
  for (uint32_t i = 0; i < strips; ++i) u32(16);
  b.append(16, '\x40');
  return b;
}

}  // namespace layerfix
