// The raw format through the exports: created, written and read back in
// every pixel format, the parameter block at its one accepted place, the
// reported types, palettes, translation, resolutions, and the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "api/handle_table.h"
#include "colour_fixture.h"
#include "faultbook/faultbook.h"
#include "patternio/patternio.h"
#include "raw_fixture.h"
#include "test_home.h"

namespace {

namespace fs = std::filesystem;
using pubfix::PubFile;

// Takes the length the read reported rather than the buffer's size, so n must not exceed the bytes
// the buffer holds.
std::string Bytes(const CBuffer& b, DWORD n) { return std::string(reinterpret_cast<const char*>(b.GetData()), n); }

// The return value is ignored: a lookup that leaves value alone comes back as -1, which fails the
// comparisons made here.
double Param(HORV h, KGVINDEX index) {
  double value = -1;
  ORVFILE_GetParameter(h, index, value);
  return value;
}

// One row of the table the per-format tests walk: the pixel format, the file type it must be
// reported as, and the stored bytes per row.
struct Format {
  PUBTYPE type;
  FILETYPE reported;
  DWORD rowLength;  // of 100 pixels
};
// Packed bits round up to whole bytes, so 100 pixels take (100 + 7) / 8 = 13; the others take 1, 2
// or 4 bytes a pixel.
const Format kFormats[] = {
    {PUB_16BIT, FT_C15, 200}, {PUB_GREY8, FT_GRT, 100}, {PUB_PAL8, FT_C08, 100},
    {PUB_1BIT, FT_SEP, 13},   {PUB_32BIT, FT_C24, 400},
};

// Works on files under home_ and adds one helper that opens a path with the engraver parameter
// set.
class RawFileTest : public orvtest::HomeTest {
 protected:
  // Uses EXPECT because gtest's ASSERT macros need a void function, so the handle comes back even
  // when the open failed. The caller must close or delete it. Pass readOnly 0 when the test relies
  // on write-back at close.
  HORV Open(const std::string& path, int readOnly = 1) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_NE(h, 0u);
    EXPECT_EQ(ORVFILE_OpenORVEx(h, readOnly, PARSET_ENGRAVER), 1) << path;
    return h;
  }
};

// Create, rows, parameters and palette, close with write-back; then the file
// against the layout and a second open against what was put in.
TEST_F(RawFileTest, EveryPixelFormatMakesTheFileOfItsLayoutAndReadsBack) {
  for (const Format& format : kFormats) {
    const std::string path = home_.File("round" + std::to_string(format.type) + ".PUB");
    const std::string what = "type " + std::to_string(format.type);
    HORV h = ORVFILE_CreateORVEx(path.c_str(), 10, 100, 0, format.type);
    ASSERT_NE(h, 0u) << what;
    EXPECT_EQ(ORVFILE_GetFiletype(h), format.reported) << what;
    EXPECT_EQ(ORVFILE_GetPubFileType(h), format.type) << what;
    // Fatal on purpose: the row buffer and all offsets further down are computed from this length.
    ASSERT_EQ(ORVFILE_GetRowlen(h, 0), format.rowLength) << what;
    CBuffer row(format.rowLength);
    for (DWORD r = 0; r < 10; ++r) {
      const std::string data = colourfix::PatternRow(r, format.rowLength);
      std::copy(data.begin(), data.end(), row.GetData());
      ASSERT_EQ(ORVFILE_WriteRow(h, r, row, format.rowLength), 1) << what << " row " << r;
    }
    ORVFILE_SetParameter(h, KGV_RES_X, 12.5, 1);
    ORVFILE_SetParameter(h, KGV_ENG_SPEED, 3.25, 1);
    // Entry 7 is set for every format, but only PUB_PAL8 stores a palette. The checks after
    // reopening show what the others make of it.
    ORVFILE_SetPalettenEintrag(h, 7, Srgb{1, 2, 3});
    ASSERT_EQ(ORVFILE_CloseORVEx(h), 1) << what;

    // For PUB_GREY8 the rows end at 100 + 10 * 100 = 1100 and the block follows directly. For
    // PUB_PAL8 the 768 palette bytes push it to 1868, and for PUB_1BIT it sits at 230.
    const DWORD rowsEnd = 100 + 10 * format.rowLength;
    const DWORD blockPos = rowsEnd + (format.type == PUB_PAL8 ? 768 : 0);
    const std::string file = orvtest::ReadFile(path);
    ASSERT_EQ(file.size(), blockPos + 704u) << what;
    EXPECT_EQ(colourfix::Get32(file, 4), 10u);
    EXPECT_EQ(colourfix::Get32(file, 8), 100u);
    // Resolutions are held in the header as whole thousandths, so 12.5 becomes 12500.
    EXPECT_EQ(colourfix::Get32(file, 16), 12500u);
    EXPECT_EQ(colourfix::Get32(file, 28), blockPos) << what;
    EXPECT_EQ(colourfix::Get32(file, 32), static_cast<uint32_t>(format.type));
    EXPECT_EQ(file.substr(100, format.rowLength), colourfix::PatternRow(0, format.rowLength));
    if (format.type == PUB_PAL8) {
      // Three bytes an entry puts entry 7 at 3 * 7 = 21 behind the rows.
      EXPECT_EQ(file.substr(rowsEnd + 21, 3), std::string("\x01\x02\x03", 3));
    }
    double speed = 0;
    // Copied out because the block may start at an odd address, where reading a double through a
    // cast pointer would be undefined. Offset 112 is the speed field of the block.
    std::memcpy(&speed, file.data() + blockPos + 112, 8);
    EXPECT_EQ(speed, 3.25) << what;

    h = Open(path);
    EXPECT_EQ(ORVFILE_GetFiletype(h), format.reported) << what;
    EXPECT_EQ(Param(h, KGV_RES_X), 12.5) << what;
    EXPECT_EQ(Param(h, KGV_ENG_SPEED), 3.25) << what;
    const Srgb entry = ORVFILE_GetPalettenEintrag(h, 7);
    const bool palette = format.type == PUB_PAL8;
    // The palette format returns the stored 1, grey answers with its ramp, where entry 7 is 7, and
    // the remaining formats give 0.
    EXPECT_EQ(entry.red, palette ? 1 : format.type == PUB_GREY8 ? 7 : 0) << what;
    for (DWORD r = 0; r < 10; ++r) {
      DWORD length = 0;
      // ROW_RAW asks for the bytes as stored; a plain ORVFILE_ReadRow may translate them through
      // the raster settings.
      ASSERT_EQ(ORVFILE_ReadRowEx(h, r, row, length, ROW_RAW), 1) << what;
      EXPECT_EQ(Bytes(row, length), colourfix::PatternRow(r, format.rowLength)) << what << " row " << r;
    }
    ORVFILE_DeleteHandle(h);
  }
}

// Every field of a block laid out here reaches its parameter, and goes back
// to the same bytes (the plotter's fields untouched).
TEST_F(RawFileTest, TheParameterBlockMapsFieldByFieldBothWays) {
  PubFile f;
  f.block = pubfix::DistinctBlock();
  const std::string path = home_.File("block.PUB");
  pubfix::WriteTo(path, f);
  // Opened for writing, since the second half of the test needs the close to put the block back.
  HORV h = Open(path, 0);
  for (const pubfix::BlockField& field : pubfix::DistinctFields()) {
    // Fields without an engraver parameter cannot be queried here. The comparison of the whole
    // block at the end covers them.
    if (field.engraver < 0) continue;
    EXPECT_EQ(Param(h, static_cast<KGVINDEX>(field.engraver)), field.value) << "offset " << field.offset;
    EXPECT_EQ(ORVFILE_GetValid(h, static_cast<KGVINDEX>(field.engraver)), 1) << "offset " << field.offset;
  }
  char name[1024] = {};
  ORVFILE_GetParameter(h, KGV_RASTER_FILENAME, name);
  EXPECT_STREQ(name, pubfix::DistinctRasterName());
  // The first two, a middle and the last of the 256 entries, enough to show a shifted start or a
  // wrong stride.
  for (WORD i : {0, 1, 128, 255}) {
    WORD value = 0;
    ORVFILE_GetRastergraph(h, i, value);
    EXPECT_EQ(value, pubfix::DistinctGraph(i)) << i;
  }
  ASSERT_EQ(ORVFILE_CloseORVEx(h), 1);
  const std::string file = orvtest::ReadFile(path);
  ASSERT_EQ(file.size(), 1100u + 704u);
  // Comparing all 704 bytes also covers the fields skipped above and the gaps between fields.
  EXPECT_EQ(file.substr(1100), f.block);
}

// The format keeps no zoom: it is what the repeat height makes of the
// pattern's own height, with or without a stored block.
TEST_F(RawFileTest, TheZoomIsTheRepeatHeightOverThePatternsHeight) {
  for (bool withBlock : {false, true}) {
    SCOPED_TRACE(withBlock ? "with a block" : "without a block");
    PubFile f;
    if (withBlock) f.block = pubfix::DistinctBlock();
    const std::string path = home_.File(withBlock ? "zoom-block.PUB" : "zoom.PUB");
    pubfix::WriteTo(path, f);
    HORV h = Open(path);
    const double height = Param(h, KGV_HEIGHT), repeat = Param(h, KGV_ENG_REPEAT_HEIGHT);
    // Stops before the division below if the height is missing or zero.
    ASSERT_GT(height, 0.0);
    // The default pattern is 100 pixels at 5.000, a height of 20. With the block's repeat height
    // of 22.25 that makes 22.25 / 20 * 100 = 111.25. The clamp mirrors the limits of the zoom, 0.1
    // to 10000.
    EXPECT_NEAR(Param(h, KGV_ZOOM), std::clamp(repeat / height * 100.0, 0.1, 10000.0), 1e-9);
    EXPECT_EQ(ORVFILE_GetValid(h, KGV_ZOOM), 1);
    ORVFILE_DeleteHandle(h);
  }
}

// With a write-cache size set, rows in order reach the file in blocks at
// their own places, the last row emptying the cache.
TEST_F(RawFileTest, RowsWrittenThroughAWriteCacheLandAtTheirPlaces) {
  const std::string path = home_.File("cached.PUB");
  HORV h = ORVFILE_CreateORVEx(path.c_str(), 10, 100, 0, PUB_GREY8);
  ASSERT_NE(h, 0u);
  CFileIO* file = patternio::LookupFile(h);
  // Set before the first row is written, so that the cache is in place for all ten.
  file->m_dwWriteCacheSize = 300;  // a few rows a block
  CBuffer row(100);
  for (DWORD r = 0; r < 10; ++r) {
    const std::string data = colourfix::PatternRow(r, 100);
    std::copy(data.begin(), data.end(), row.GetData());
    ASSERT_EQ(ORVFILE_WriteRow(h, r, row, 100), 1) << r;
    // After four rows 400 bytes have been handed over against a cache of 300. Bytes still waiting
    // prove that the rows really pass through the cache and are not written directly.
    if (r == 3) {
      ASSERT_NE(file->GetWriteCache(), nullptr);
      EXPECT_GT(file->GetWriteCache()->GetWaiting(), 0u);
    }
  }
  ASSERT_EQ(ORVFILE_CloseORVEx(h), 1);
  const std::string bytes = orvtest::ReadFile(path);
  // Read only after the close, with each row expected at 100 + 100 * r whichever block carried it.
  for (DWORD r = 0; r < 10; ++r) EXPECT_EQ(bytes.substr(100 + 100 * r, 100), colourfix::PatternRow(r, 100)) << r;
}

// The header names the position and a full block really lies there, so nothing but the position
// can cause the drop. The file without a block serves as the reference, which spares the test from
// knowing the default values.
TEST_F(RawFileTest, ABlockAnywhereButBehindTheRowsIsDropped) {
  PubFile plain;
  plain.type = PUB_1BIT;
  const std::string withoutBlock = home_.File("none.PUB"), misplaced = home_.File("misplaced.PUB");
  pubfix::WriteTo(withoutBlock, plain);
  PubFile moved = plain;
  moved.block = pubfix::DistinctBlock();
  // Ten rows of 13 bytes end at 100 + 130 = 230, so 231 is wrong by a single byte.
  moved.blockPos = 231;
  ASSERT_EQ(moved.AcceptedBlockPos(), 230u);
  pubfix::WriteTo(misplaced, moved);
  HORV a = Open(withoutBlock), b = Open(misplaced);
  // Walks the parameter indices as a range, so it depends on the order of the enum. The text form
  // of the getter lets numbers and the raster file name be compared alike.
  for (int i = KGV_ENG_REPEAT_WIDTH; i <= KGV_RASTER_FILENAME; ++i) {
    char left[1024] = {}, right[1024] = {};
    ORVFILE_GetParameter(a, static_cast<KGVINDEX>(i), left);
    ORVFILE_GetParameter(b, static_cast<KGVINDEX>(i), right);
    EXPECT_STREQ(left, right) << "parameter " << i;
  }
  ORVFILE_DeleteHandle(a);
  ORVFILE_DeleteHandle(b);
}

// No row data is written, so apart from the palette format these files are a bare 100-byte header
// that claims ten rows. The read-only open must accept that, because the type, row length and row
// position come from the header alone.
TEST_F(RawFileTest, TheTypeIsReportedOnceTheHeaderIsRead) {
  for (const Format& format : kFormats) {
    PubFile f;
    f.type = format.type;
    if (format.type == PUB_PAL8) f.palette.assign(768, '\x40');
    const std::string path = home_.File("type" + std::to_string(format.type) + ".pub");
    pubfix::WriteTo(path, f);
    HORV h = ORVFILE_GetHandle(path.c_str());
    // Before the open only the name is known, and the handle reports the placeholder type.
    EXPECT_EQ(ORVFILE_GetFiletype(h), FT_PUB_LAST);
    ASSERT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
    EXPECT_EQ(ORVFILE_GetFiletype(h), format.reported);
    EXPECT_EQ(ORVFILE_GetRowlen(h, 3), format.rowLength);
    // Row 3 of the packed format, for example, starts at 100 + 3 * 13 = 139.
    EXPECT_EQ(ORVFILE_GetRowpos(h, 3), 100 + 3 * format.rowLength);
    ORVFILE_DeleteHandle(h);
    // Asks by path, after the handle is gone, so the answer cannot come from the open file's
    // state.
    EXPECT_EQ(ORVFILE_GetPubFileTypeEx(path.c_str()), format.type);
  }
}

// Grey files have a fixed ramp that ignores a set entry, while palette files return the stored
// bytes.
TEST_F(RawFileTest, PalettesByPixelFormat) {
  PubFile grey, pal;
  pal.type = PUB_PAL8;
  pal.palette.assign(768, '\0');
  // Entries are red, green, blue, so entry 200 occupies bytes 600 to 602. Different red and blue
  // values would reveal a swapped order.
  pal.palette[3 * 200] = '\x11';
  pal.palette[3 * 200 + 2] = '\x33';
  pubfix::WriteTo(home_.File("grey.PUB"), grey);
  pubfix::WriteTo(home_.File("pal.PUB"), pal);
  // Both are opened for writing, so a read-only open cannot be the reason the grey entry stays
  // unchanged.
  HORV g = Open(home_.File("grey.PUB"), 0), p = Open(home_.File("pal.PUB"), 0);
  ORVFILE_SetPalettenEintrag(g, 200, Srgb{9, 9, 9});
  const Srgb ramp = ORVFILE_GetPalettenEintrag(g, 200);
  EXPECT_EQ(ramp.red, 200);
  EXPECT_EQ(ramp.blue, 200);
  const Srgb stored = ORVFILE_GetPalettenEintrag(p, 200);
  EXPECT_EQ(stored.red, 0x11);
  EXPECT_EQ(stored.green, 0);
  EXPECT_EQ(stored.blue, 0x33);
  ORVFILE_DeleteHandle(g);
  ORVFILE_DeleteHandle(p);
}

// Raster type 0 with threshold 100: bytes below 100 read as 255, the others
// as 0; packed bits are delivered as stored.
TEST_F(RawFileTest, TranslatedRowsMapBytesButNotPackedBits) {
  for (PUBTYPE type : {PUB_GREY8, PUB_1BIT}) {
    PubFile f;
    f.type = type;
    f.block = pubfix::DistinctBlock();
    std::string row(f.RowLength(), '\0');
    // The values wrap at 256: byte 19 is 95 and reads as 255, byte 20 is 100 and reads as 0, byte
    // 52 is 260 - 256 = 4 and reads as 255 again. The 13 packed bytes stop at 60, all below the
    // threshold, so a wrongly applied translation would change every one.
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<char>(i * 5);
    f.rowData.assign(f.rows, row);
    const std::string path = home_.File("translated" + std::to_string(type) + ".PUB");
    pubfix::WriteTo(path, f);
    HORV h = Open(path);
    CBuffer buffer(f.RowLength());
    DWORD length = 0;
    ASSERT_EQ(ORVFILE_ReadRow(h, 2, buffer, length), 1);
    std::string expected = row;
    // The cast matters where char is signed: bytes from 128 up would otherwise be negative and
    // count as below 100.
    if (type == PUB_GREY8)
      for (char& c : expected) c = static_cast<BYTE>(c) < 100 ? '\xFF' : '\0';
    EXPECT_EQ(Bytes(buffer, length), expected) << "type " << type;
    ORVFILE_DeleteHandle(h);
  }
}

TEST_F(RawFileTest, ResolutionsKeepTheirThousandths) {
  PubFile f;
  f.rowData.assign(f.rows, std::string(100, 'r'));
  // A value that is not a round fraction: it must survive the trip through a double and back as
  // exactly 4007, although the product with 1000 may not be exact.
  f.resX = 4007;
  f.resY = 2000;
  const std::string path = home_.File("res.PUB");
  pubfix::WriteTo(path, f);
  HORV h = Open(path, 0);
  EXPECT_DOUBLE_EQ(Param(h, KGV_HEIGHT), f.pixels / 2.0);
  // Excess digits are cut, not rounded: 9.9999 is stored as 9999 and not as 10000.
  ORVFILE_SetParameter(h, KGV_RES_Y, 9.9999, 1);
  ASSERT_EQ(ORVFILE_CloseORVEx(h), 1);
  const std::string file = orvtest::ReadFile(path);
  EXPECT_EQ(colourfix::Get32(file, 16), 4007u);
  EXPECT_EQ(colourfix::Get32(file, 20), 9999u);
}

// A header claiming a million rows in a 10 KB file would have its block
// written a gigabyte beyond the data at close: the header write is refused
// and says so, the open is read-write all the same.
TEST_F(RawFileTest, AHeaderWhoseRowsDoNotFitTheFileRefusesItsHeaderWriteAndChangesNothing) {
  PubFile f;
  f.pixels = 1000;
  // Only ten rows of 1000 bytes exist, 10100 bytes with the header, while the claimed rows end at
  // 100 + 1000000 * 1000 = 1000000100. That still fits 32 bits, so the open has no overflow to
  // refuse.
  f.rowData.assign(10, std::string(1000, 'r'));
  f.rows = 1000000;
  const std::string path = home_.File("claims.PUB");
  pubfix::WriteTo(path, f);
  const std::string before = orvtest::ReadFile(path);
  HORV h = Open(path, 0);
  EXPECT_FALSE(patternio::LookupFile(h)->IsReadOnly());
  CBuffer buffer(1000);
  DWORD length = 0;
  // Row 9 is the last one present and stays readable despite the false count.
  EXPECT_EQ(ORVFILE_ReadRowEx(h, 9, buffer, length, ROW_RAW), 1);
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 3.25, 1);
  // Cleared here so that the code checked below can only come from the close.
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_CloseORVEx(h), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
  ORVFILE_DeleteHandle(h);
  // Compared as a bool so that a failure does not print two binary files.
  EXPECT_TRUE(orvtest::ReadFile(path) == before) << "the file was written";
  EXPECT_NE(orvtest::ReadFile(ORVERROR_GetLogFilePath()).find("before its rows end at 1000000100: nothing written"),
            std::string::npos);
}

TEST_F(RawFileTest, WriteBackKeepsTheReservedBytesOfHeaderAndBlock) {
  PubFile f;
  f.rowData.assign(f.rows, std::string(100, 'r'));
  f.block = std::string(704, '\0');
  // The gaps in the field layout: 52 to 55 before the double at 56, 150 and 151 before the one at
  // 152, and the two bytes behind the raster graph, which ends at 190 + 512 = 702.
  const std::pair<size_t, size_t> blockReserved[] = {{52, 4}, {150, 2}, {702, 2}};
  for (const auto& [at, n] : blockReserved) f.block.replace(at, n, std::string(n, '\x5A'));
  const std::string path = home_.File("reserved.PUB");
  pubfix::WriteTo(path, f);
  // The fixture leaves unused header bytes zero, so they are patched in the finished file. Zeros
  // would not show whether the write-back keeps them or clears them.
  std::string bytes = orvtest::ReadFile(path);
  const std::pair<size_t, size_t> headerReserved[] = {{0, 4}, {24, 4}, {36, 64}};
  for (const auto& [at, n] : headerReserved) bytes.replace(at, n, std::string(n, '\xA5'));
  orvtest::WriteFile(path, bytes);
  HORV h = Open(path, 0);
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 3.25, 1);
  ASSERT_EQ(ORVFILE_CloseORVEx(h), 1);
  const std::string after = orvtest::ReadFile(path);
  for (const auto& [at, n] : headerReserved) EXPECT_EQ(after.substr(at, n), std::string(n, '\xA5')) << "header " << at;
  const size_t block = f.AcceptedBlockPos();
  ASSERT_EQ(after.size(), block + 704);
  for (const auto& [at, n] : blockReserved)
    EXPECT_EQ(after.substr(block + at, n), std::string(n, '\x5A')) << "block " << at;
}

// Each case alters a good file of ten 100-byte rows, then either the open or one step on the open
// file must fail with the given code. The file's bytes must be the same afterwards.
TEST_F(RawFileTest, BadFilesAndRequestsAreRefusedClearlyAndWriteNothing) {
  struct Case {
    const char* what;
    std::function<void(PubFile&)> change;
    std::function<int(HORV h)> step;  // runs on the open file; null: the open fails
    DWORD code;
  };
  // Buffer size and row are separate arguments, so a case can offer a buffer one byte too small
  // for a valid row.
  auto readRow = [](DWORD row, DWORD bufferBytes) {
    return [=](HORV h) {
      CBuffer buffer(bufferBytes);
      DWORD length = 0;
      return ORVFILE_ReadRow(h, row, buffer, length);
    };
  };
  auto writeRow = [](DWORD row, DWORD length, DWORD bufferBytes) {
    return [=](HORV h) {
      CBuffer buffer(bufferBytes);
      // 0x77 differs from the 'r' that fills the file, so a refused write that still reached it
      // would show in the final comparison.
      buffer.Fill(bufferBytes, 0x77);
      return ORVFILE_WriteRow(h, row, buffer, length);
    };
  };
  const Case cases[] = {
      {"pixel format 5", [](PubFile& f) { f.type = 5; }, nullptr, ERR_FILE_READ},
      {"pixel format 0x10001", [](PubFile& f) { f.type = 0x10005; }, nullptr, ERR_FILE_READ},
      {"rows beyond 4 GiB",
       [](PubFile& f) {
         // Cleared first because the fixture sizes the file by the rows it is given, so it stays
         // at 100 bytes. The claim is 2^24 * 2^12 = 2^36 bytes, whose low 32 bits are zero and
         // would look harmless in 32-bit arithmetic.
         f.rowData.clear();
         f.rows = 0x01000000;
         f.pixels = 4096;
       },
       nullptr, ERR_FILE_READ},
      {"no room for the block below 4 GiB",
       [](PubFile& f) {
         f.rowData.clear();
         f.rows = 1;
         // Header, the single row and the block add up to exactly 2^32, one more than a DWORD can
         // hold. The row alone would still fit.
         f.pixels = 0xFFFFFFFFu - 100 - 704 + 1;
       },
       nullptr, ERR_FILE_READ},
      {"read row 10 of 10", [](PubFile&) {}, readRow(10, 100), ERR_FILE_READ},
      {"read row 0xFFFFFFFF", [](PubFile&) {}, readRow(0xFFFFFFFF, 100), ERR_FILE_READ},
      {"read into 99 bytes", [](PubFile&) {}, readRow(0, 99), ERR_FILE_READ},
      {"read a row the file lacks", [](PubFile& f) { f.rowData.resize(3, std::string(100, 'r')); }, readRow(3, 100),
       ERR_FILE_READ},
      {"write row 10 of 10", [](PubFile&) {}, writeRow(10, 100, 100), ERR_FILE_WRITE},
      {"write 99 bytes", [](PubFile&) {}, writeRow(0, 99, 100), ERR_FILE_WRITE},
      {"write 101 bytes", [](PubFile&) {}, writeRow(0, 101, 200), ERR_FILE_WRITE},
      {"write from 99 bytes", [](PubFile&) {}, writeRow(0, 100, 99), ERR_FILE_WRITE},
      {"a header beyond 4 GiB",
       [](PubFile&) {},
       [](HORV h) {
         // 2^22 * 2^16 = 2^38 again leaves zero in the low 32 bits, so the check must multiply in
         // a wider type.
         ORVFILE_SetParameter(h, KGV_PIXEL_X, DWORD{0x00400000}, 1);
         ORVFILE_SetParameter(h, KGV_PIXEL_Y, DWORD{0x00010000}, 1);
         return ORVFILE_KGVToHeader(h, PARSET_ENGRAVER);
       },
       ERR_FILE_WRITE},
  };
  int n = 0;
  for (const Case& c : cases) {
    PubFile f;
    f.rowData.assign(f.rows, std::string(100, 'r'));
    c.change(f);
    const std::string path = home_.File("refused" + std::to_string(n++) + ".PUB");
    pubfix::WriteTo(path, f);
    const std::string before = orvtest::ReadFile(path);
    HORV h = ORVFILE_GetHandle(path.c_str());
    ORVERROR_ClearError();
    const int opened = ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER);
    if (!c.step) {
      EXPECT_EQ(opened, 0) << c.what;
      // Only an unknown pixel format makes the reported type unknown; the size cases carry a valid
      // one.
      if (f.type > 4) {
        EXPECT_EQ(ORVFILE_GetFiletype(h), FT_UNKNOWN) << c.what;
      }
    } else {
      ASSERT_EQ(opened, 1) << c.what;
      // Cleared a second time so that the code checked belongs to the step and not to the open.
      ORVERROR_ClearError();
      EXPECT_EQ(c.step(h), 0) << c.what;
    }
    EXPECT_EQ(ORVERROR_GetLastError(), c.code) << c.what;
    EXPECT_EQ(ORVERROR_GetLastErrorSource(), "PubFile") << c.what;
    // A header that was not read is not written back in its place.
    if (!c.step) {
      EXPECT_EQ(ORVFILE_CloseORVEx(h), 0) << c.what;
    }
    ORVFILE_DeleteHandle(h);
    // Read after the handle is deleted, so that a write made during deletion would be caught too.
    EXPECT_EQ(orvtest::ReadFile(path), before) << c.what;
  }
}

// Besides the zero handle and the error source, no file may be left on disk, so the check has to
// come before the file is created.
TEST_F(RawFileTest, CreateRefusesWhatCouldNotBeRead) {
  const struct {
    const char* what;
    DWORD rows, pixels;
    PUBTYPE type;
  } cases[] = {
      {"pixel format 5", 10, 100, static_cast<PUBTYPE>(5)},
      {"pixel format -1", 10, 100, static_cast<PUBTYPE>(-1)},
      {"beyond 4 GiB", 0x00100000, 0x00100000, PUB_32BIT},
  };
  for (const auto& c : cases) {
    const std::string path = home_.File(std::string(c.what) + ".PUB");
    ORVERROR_ClearError();
    EXPECT_EQ(ORVFILE_CreateORVEx(path.c_str(), c.rows, c.pixels, 0, c.type), 0u) << c.what;
    EXPECT_EQ(ORVERROR_GetLastErrorSource(), "PubFile") << c.what;
    EXPECT_FALSE(fs::exists(path)) << c.what;
  }
}

}  // namespace
