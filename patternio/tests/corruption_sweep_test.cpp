// Small valid files of every format, each byte of the header and a sample of
// the tables, overview, palette, blocks and rows overwritten in turn. Every
// corrupted file goes through open, header, all rows (with and without the
// read cache), overview and close: each step may succeed or fail with a
// recorded error, and a file opened read-only is never changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "colour_fixture.h"
#include "layer_fixture.h"
#include "multipart_fixture.h"
#include "tagged_fixture.h"
#include "faultbook/faultbook.h"
#include "orv/endian.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"

namespace {

// A further file of the pattern, swept in the same way.
struct Part {
  std::string path;
  std::string bytes;
  std::vector<size_t> offsets;
};

struct Sample {
  std::string bytes;
  DWORD rows = 0;
  std::vector<size_t> offsets;  // bytes to corrupt
  std::vector<Part> companions;
};

// Every offset of [begin, end) that is a multiple of step from begin, and the last.
void AddRange(std::vector<size_t>& offsets, size_t begin, size_t end, size_t step) {
  for (size_t at = begin; at < end; at += step) offsets.push_back(at);
  if (end > begin) offsets.push_back(end - 1);
}

std::string Plain(DWORD row, DWORD bytes) {
  std::string out(bytes, '\0');
  for (DWORD j = 0; j < bytes; ++j) out[j] = static_cast<char>(j % 3 == 0 ? 0xFF : (row * 31 + j * 7) & 0xFF);
  return out;
}

// PackBits literals only: what a writer may store, and enough for a sweep.
std::string Literals(const std::string& plain) {
  std::string out;
  for (size_t at = 0; at < plain.size(); at += 128) {
    const size_t n = std::min<size_t>(128, plain.size() - at);
    out += static_cast<char>(n - 1);
    out += plain.substr(at, n);
  }
  return out;
}

// Written through the handle API and closed with its parameters written back.
std::string Write(const std::string& path, DWORD rows, DWORD pixels, WORD flags, DWORD rowBytes, bool packBits,
                  PUBTYPE pubType = PUB_GREY8) {
  HORV h = ORVFILE_CreateORVEx(path.c_str(), rows, pixels, flags, pubType);
  EXPECT_NE(h, 0u) << path;
  if (!h) return {};
  CBuffer row(2 * rowBytes + 16);
  for (DWORD r = 0; r < rows; ++r) {
    const std::string stored = packBits ? Literals(Plain(r, rowBytes)) : Plain(r, rowBytes);
    const DWORD length = static_cast<DWORD>(stored.size());
    std::copy(stored.begin(), stored.end(), row.GetData());
    EXPECT_EQ(ORVFILE_WriteRow(h, r, row, length), 1) << path << " row " << r;
  }
  EXPECT_EQ(ORVFILE_CloseORVEx(h), 1) << path;
  return orvtest::ReadFile(path);
}

Sample SepSample(const std::string& path, bool packed) {
  constexpr DWORD kRows = 6, kPixels = 40;
  Sample s;
  s.rows = kRows;
  s.bytes = Write(path, kRows, kPixels, packed ? 1 : 0, (kPixels + 7) / 8, packed);
  const size_t table = 256, overview = table + 2 * kRows, data = overview + 150 * 150;
  AddRange(s.offsets, 0, table, 1);
  AddRange(s.offsets, table, overview, 1);
  AddRange(s.offsets, overview, data, 2503);
  AddRange(s.offsets, std::min(data, s.bytes.size()), s.bytes.size(), 1);
  return s;
}

// The data start is the sum of the stored base and three words (as written).
size_t ColourDataStart(const std::string& b) {
  return static_cast<DWORD>(orv::ReadLE32(reinterpret_cast<const BYTE*>(b.data())) +
                            static_cast<DWORD>(orv::ReadLE16s(reinterpret_cast<const BYTE*>(b.data()) + 100)) +
                            static_cast<DWORD>(orv::ReadLE16s(reinterpret_cast<const BYTE*>(b.data()) + 102)) +
                            static_cast<DWORD>(orv::ReadLE16s(reinterpret_cast<const BYTE*>(b.data()) + 104)));
}

void AddColourOffsets(Sample& s, DWORD overviewBytes) {
  const size_t palette = 256 + overviewBytes, info = palette + 768, infoEnd = info + 1024;
  const size_t data = std::min(ColourDataStart(s.bytes), s.bytes.size());
  AddRange(s.offsets, 0, 256, 1);
  AddRange(s.offsets, 256, palette, 4999);
  AddRange(s.offsets, palette, info, 37);
  AddRange(s.offsets, info, infoEnd, 211);
  AddRange(s.offsets, data, s.bytes.size(), 5);
}

Sample ColourSample(const std::string& path, DWORD bytesPerPixel, DWORD overviewBytes) {
  constexpr DWORD kRows = 4, kPixels = 6;
  Sample s;
  s.rows = kRows;
  s.bytes = Write(path, kRows, kPixels, 0, kPixels * bytesPerPixel, false);
  AddColourOffsets(s, overviewBytes);
  return s;
}

// A grey file with a raster and a separation block behind its rows, from the
// test-side writer (the library places them only for complete parameter groups).
Sample GreyWithBlocks(const std::string& path) {
  colourfix::ColourFile file;
  file.rows = 4;
  file.pixels = 6;
  for (DWORD r = 0; r < file.rows; ++r) file.rowData.push_back(colourfix::PatternRow(r, file.pixels));
  const DWORD end = file.DataStart() + file.rows * file.pixels;
  file.raster = {end, colourfix::RasterBlock(0, 127, 1.5f, 45.0f, 10.0f, 10.0f, std::vector<WORD>(101, 128), "")};
  file.sep = {end + 256, colourfix::PlainSepBlock(file.rows, file.pixels)};
  colourfix::WriteTo(path, file);
  Sample s;
  s.rows = file.rows;
  s.bytes = orvtest::ReadFile(path);
  AddColourOffsets(s, 22500);
  AddRange(s.offsets, end, end + 512, 3);
  return s;
}

// Header, rows, palette and parameter block, as the library writes them.
Sample RawSample(const std::string& path, PUBTYPE type, DWORD rowBytes) {
  constexpr DWORD kRows = 4, kPixels = 6;
  Sample s;
  s.rows = kRows;
  s.bytes = Write(path, kRows, kPixels, 0, rowBytes, false, type);
  const size_t rowsEnd = 100 + kRows * rowBytes, blockPos = rowsEnd + (type == PUB_PAL8 ? 768 : 0);
  AddRange(s.offsets, 0, rowsEnd, 1);
  AddRange(s.offsets, rowsEnd, blockPos, 37);
  AddRange(s.offsets, blockPos, s.bytes.size(), 3);
  return s;
}

// Every byte of the records but the long parameter records (sampled) and the
// overview's header and side, whose loss leaves a file without an overview.
Sample TaggedSample(const std::string& path, WORD bits, bool compressed, bool big) {
  tagfix::TaggedFile f;
  f.big = big;
  f.bitsPerPixel = bits;
  f.compressed = compressed;
  f.rows = tagfix::RandomPicture(6, 20, 7, 9);
  Sample s;
  s.rows = 6;
  s.bytes = tagfix::Build(f);
  orvtest::WriteFile(path, s.bytes);
  AddRange(s.offsets, 0, f.overviewPos, 1);
  AddRange(s.offsets, f.overviewPos + 14, f.engraverPos + 130, 1);
  AddRange(s.offsets, f.engraverPos + 130, f.imagePos, 29);
  AddRange(s.offsets, f.imagePos, s.bytes.size(), compressed ? 1 : 5);
  return s;
}

// Every byte of the rows, the header and the run list.
Sample MultiPartSample(const std::string& path) {
  mstfix::MstFiles files;
  files.bytesPerRow = 5;
  files.runs = {{3, 2}, {1, 0}};
  mstfix::WriteTo(path, files);
  Sample s;
  s.rows = 6;
  s.bytes = orvtest::ReadFile(path);
  AddRange(s.offsets, 0, s.bytes.size(), 1);
  for (const char* extension : {".HD2", ".HD1"}) {
    Part part{mstfix::Companion(path, extension), {}, {}};
    part.bytes = orvtest::ReadFile(part.path);
    AddRange(part.offsets, 0, part.bytes.size(), 1);
    s.companions.push_back(part);
  }
  return s;
}

// Every byte of the two pages' directories and strips, the records sampled.
Sample LayerSample(const std::string& path) {
  layerfix::Record engraver = layerfix::InitialRecord();
  engraver.F64(16, 8.0).F64(24, 8.0).F64(48, 40.0).F64(72, 8.0).U32(84, 1).F64(144, 5.5).Text(998, "swept");
  const std::vector<layerfix::Record> records = {layerfix::InitialRecord(), engraver, layerfix::InitialRecord()};
  layerfix::WriteLayer(path, {{"cyan", 20, 9, records, 4, 1}, {"magenta", 14, 6, {}, 4, 5}});
  Sample s;
  s.rows = 9;
  s.bytes = orvtest::ReadFile(path);
  std::string tag;
  for (const auto& r : records) tag.append(r.bytes.begin(), r.bytes.end());
  const size_t at = s.bytes.find(tag);
  if (at == std::string::npos) {
    AddRange(s.offsets, 0, s.bytes.size(), 1);
    return s;
  }
  AddRange(s.offsets, 0, at, 1);
  AddRange(s.offsets, at, at + tag.size(), 53);
  AddRange(s.offsets, at + tag.size(), s.bytes.size(), 1);
  return s;
}

// Same size as before: written in place, so the file's blocks are kept rather
// than freed and allocated again on every case.
void Overwrite(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr) << path;
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size()) << path;
  std::fclose(f);
}

struct Format {
  const char* name;  // file name, its extension selects the format
  std::function<Sample(const std::string& path)> make;
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class CorruptionSweepTest : public orvtest::HomeTest, public ::testing::WithParamInterface<Format> {
 protected:
  void SetUp() override { HDWSETUP_SetSetupValue(SETUP_WRITE_PATTERN_HEADER, 1.0); }

  // One pass over the corrupted file as a caller makes it; a failed step
  // must leave a recorded error.
  void ReadAsCaller(const std::string& path, DWORD rowBound, const std::string& where) {
    constexpr DWORD kBufferCap = 1u << 20;
    ORVERROR_ClearError();
    HORV h = ORVFILE_GetHandle(path.c_str());
    ASSERT_NE(h, 0u) << where;
    if (!ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER)) {
      EXPECT_TRUE(ORVERROR_IsError()) << where << ": open failed without an error";
      ORVFILE_DeleteHandle(h);
      return;
    }
    DWORD rows = 0;
    ORVFILE_GetParameter(h, KGV_PIXEL_X, rows);
    rows = std::min(rows, rowBound);
    DWORD longest = 1;
    for (DWORD r = 0; r < rows; ++r) longest = std::max(longest, ORVFILE_GetRowlen(h, r));
    CBuffer buffer(std::min(longest, kBufferCap));
    for (DWORD cache : {0u, 4096u}) {
      if (cache && !ORVFILE_EnableReadCache(h, cache, 0)) continue;
      for (DWORD r = 0; r < rows; ++r) {
        ORVERROR_ClearError();
        DWORD length = 0;
        if (!ORVFILE_ReadRowEx(h, r, buffer, length, r % 2 ? ROW_RAW : ROW_TRANSLATED)) {
          EXPECT_TRUE(ORVERROR_IsError()) << where << ": row " << r << (cache ? " cached" : "")
                                          << " failed without an error";
        }
      }
    }
    ORVFILE_EnableReadCache(h, 0, 0);
    // The stored overview (the Ex form only reads the header again, as the open did).
    EXPECT_NE(ORVFILE_GetOverviewBuffer(h), nullptr) << where;
    ORVERROR_ClearError();
    if (!ORVFILE_GenerateOverview(h)) {
      EXPECT_TRUE(ORVERROR_IsError()) << where << ": overview failed without an error";
    }
    ORVFILE_CloseORV(h);
    ORVFILE_DeleteHandle(h);
  }
};

TEST_P(CorruptionSweepTest, EveryCorruptionReadsOrFailsClearlyAndChangesNothing) {
  const std::string path = home_.File(GetParam().name);
  const Sample sample = GetParam().make(path);
  ASSERT_FALSE(sample.bytes.empty());
  // The untouched file reads without an error.
  {
    HORV h = ORVFILE_GetHandle(path.c_str());
    ASSERT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
    ORVFILE_DeleteHandle(h);
  }

  using Change = std::function<BYTE(BYTE)>;
  const std::pair<const char*, Change> changes[] = {
      {"0x00", [](BYTE) { return BYTE{0x00}; }},
      {"0xFF", [](BYTE) { return BYTE{0xFF}; }},
      {"0x80", [](BYTE) { return BYTE{0x80}; }},
      {"+1", [](BYTE b) { return static_cast<BYTE>(b + 1); }},
  };
  std::vector<Part> parts = {{path, sample.bytes, sample.offsets}};
  parts.insert(parts.end(), sample.companions.begin(), sample.companions.end());
  for (const Part& part : parts) {
    for (size_t at : part.offsets) {
      if (at >= part.bytes.size()) continue;
      for (const auto& [label, change] : changes) {
        std::string corrupted = part.bytes;
        corrupted[at] = static_cast<char>(change(static_cast<BYTE>(corrupted[at])));
        if (corrupted == part.bytes) continue;
        Overwrite(part.path, corrupted);
        const std::string where = part.path.substr(part.path.rfind('/') + 1) + " byte " + std::to_string(at) +
                                  " set " + label;
        ReadAsCaller(path, sample.rows + 2, where);
        for (const Part& other : parts) {
          ASSERT_EQ(orvtest::ReadFile(other.path), &other == &part ? corrupted : other.bytes)
              << where << ": a file opened read-only changed";
        }
        if (HasFailure()) return;  // the first corruption that fails tells enough
      }
    }
    Overwrite(part.path, part.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CorruptionSweepTest,
    ::testing::Values(Format{"plain.SEP", [](const std::string& p) { return SepSample(p, false); }},
                      Format{"packed.SEP", [](const std::string& p) { return SepSample(p, true); }},
                      Format{"grey.GRT", [](const std::string& p) { return ColourSample(p, 1, 22500); }},
                      Format{"blocks.GRT", [](const std::string& p) { return GreyWithBlocks(p); }},
                      Format{"palette.C08", [](const std::string& p) { return ColourSample(p, 1, 22500); }},
                      Format{"rgb.C15", [](const std::string& p) { return ColourSample(p, 2, 22500); }},
                      Format{"rgb.C24", [](const std::string& p) { return ColourSample(p, 4, 90000); }},
                      Format{"xyz.X24", [](const std::string& p) { return ColourSample(p, 4, 90000); }},
                      Format{"parts.MST", [](const std::string& p) { return MultiPartSample(p); }},
                      Format{"c15.PUB", [](const std::string& p) { return RawSample(p, PUB_16BIT, 12); }},
                      Format{"grey.PUB", [](const std::string& p) { return RawSample(p, PUB_GREY8, 6); }},
                      Format{"pal.PUB", [](const std::string& p) { return RawSample(p, PUB_PAL8, 6); }},
                      Format{"bits.PUB", [](const std::string& p) { return RawSample(p, PUB_1BIT, 1); }},
                      Format{"c24.PUB", [](const std::string& p) { return RawSample(p, PUB_32BIT, 24); }},
                      Format{"plain.D08", [](const std::string& p) { return TaggedSample(p, 8, false, true); }},
                      Format{"packed.G08", [](const std::string& p) { return TaggedSample(p, 8, true, false); }},
                      Format{"packed.D16", [](const std::string& p) { return TaggedSample(p, 16, true, true); }},
                      Format{"plain.G16", [](const std::string& p) { return TaggedSample(p, 16, false, false); }},
                      Format{"two.LYR", [](const std::string& p) { return LayerSample(p); }}),
    [](const ::testing::TestParamInfo<Format>& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

}  // namespace
