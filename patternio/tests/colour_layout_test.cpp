// The records of the colour formats against their byte layouts, and the
// tables the formats compute: graph translation, palette view, overview.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "colour/col_header.h"
#include "colour/col_palette.h"
#include "colour/colour_overview.h"
#include "colour/graph_translation.h"
#include "colour/raster_block.h"
#include "colour_fixture.h"
#include "params/kgv_parameter.h"

namespace {

using colourfix::Get16;
using colourfix::Get32;
using colourfix::GetF;
using colourfix::Put16;
using colourfix::Put32;

// The pointer is valid only while the string lives and is not resized.
const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }

TEST(ColourHeader, FieldsSitAtTheirOffsetsAndReservedBytesSurvive) {
  std::string b(256, '\0');
  // Neighbouring filler bytes differ and none is 0, so a reserved byte that is cleared or moved by
  // one place shows up.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(0xA0 + i % 7);  // reserved filler
  Put32(b, 0, 0xFFFF8000u);  // the base wraps below 0: start = base + words modulo 2^32
  Put32(b, 4, 1234);
  Put32(b, 8, 567);
  Put32(b, 12, 89);
  Put32(b, 16, 12500);
  Put32(b, 20, 7500);
  Put16(b, 28, 200);
  Put16(b, 30, 1 | 4);
  Put16(b, 34, 2);
  Put16(b, 100, 30000);
  Put16(b, 102, static_cast<uint16_t>(-100));
  Put16(b, 104, 5000);
  Put32(b, 108, 777777);
  Put32(b, 112, 888888);

  SColHeader h;
  h.Decode(Bytes(b));
  EXPECT_EQ(h.dwRows, 1234u);
  EXPECT_EQ(h.dwPixels, 567u);
  EXPECT_EQ(h.dwDropPx, 89u);
  EXPECT_EQ(h.dwResX, 12500u);
  EXPECT_EQ(h.dwResY, 7500u);
  EXPECT_EQ(h.wColours, 200);
  EXPECT_TRUE(h.IsFullLayout());
  EXPECT_TRUE(h.HasSepBlock());
  EXPECT_TRUE(h.HasRasterBlock());
  EXPECT_EQ(h.dwRasterPos, 777777u);
  EXPECT_EQ(h.dwSepPos, 888888u);
  // The words add up to 34900 and the base stands for -32768, so the start is 2132 after the wrap.
  EXPECT_EQ(h.DataStart(), static_cast<DWORD>(0xFFFF8000u + 30000u - 100u + 5000u));

  h.dwRows = 42;
  // The words stay as decoded, so the new base has to absorb them: 30000 - 34900 = -4900, stored
  // modulo 2^32. The check below adds the words back instead of looking at the raw base.
  h.SetDataStart(30000);
  BYTE out[256];
  h.Encode(out);
  std::string written(reinterpret_cast<char*>(out), 256);
  EXPECT_EQ(Get32(written, 4), 42u);
  EXPECT_EQ(static_cast<DWORD>(Get32(written, 0) + 30000u - 100u + 5000u), 30000u);
  // out was never initialised, so these bytes can only match if the record kept them from Decode.
  // The offsets lie in the gaps between the fields and at the end of the header.
  for (size_t off : {24u, 25u, 26u, 27u, 32u, 33u, 36u, 99u, 106u, 107u, 116u, 255u})
    EXPECT_EQ(written[off], b[off]) << "reserved byte " << off;
}

TEST(ColourHeader, TheOldHundredByteHeaderHasNoWordsAndNoBlocks) {
  std::string b(256, '\x55');  // behind byte 100 lies overview, not header
  Put32(b, 0, 24500);
  Put16(b, 30, 4);  // layout bit clear, separation bit set
  Put16(b, 34, 2);
  SColHeader h;
  h.Decode(Bytes(b));
  EXPECT_FALSE(h.IsFullLayout());
  EXPECT_EQ(h.HeaderBytes(), 100u);
  // If the filler at byte 100 were taken for words, each would be 0x5555 and the start would come
  // out 65535 too high. The two positions below would likewise read 0x55555555 instead of 0.
  EXPECT_EQ(h.DataStart(), 24500u);
  EXPECT_FALSE(h.HasSepBlock());
  EXPECT_FALSE(h.HasRasterBlock());
  EXPECT_EQ(h.dwRasterPos, 0u);
  EXPECT_EQ(h.dwSepPos, 0u);

  // The old layout ignores the overview size passed in and keeps 22500, so the palette sits at 100
  // + 22500, the text 768 bytes later, and its end 1024 bytes after that. The full layout uses the
  // 90000 given, behind its 256-byte header.
  const SColLayout old = SColLayout::For(false, 90000);
  EXPECT_EQ(old.overviewPos, 100u);
  EXPECT_EQ(old.overviewBytes, 22500u);
  EXPECT_EQ(old.palettePos, 22600u);
  EXPECT_EQ(old.infoPos, 23368u);
  EXPECT_EQ(old.infoEnd, 24392u);
  const SColLayout full = SColLayout::For(true, 90000);
  EXPECT_EQ(full.overviewPos, 256u);
  EXPECT_EQ(full.palettePos, 90256u);
  EXPECT_EQ(full.infoPos, 91024u);
  EXPECT_EQ(full.infoEnd, 92048u);
}

TEST(ColourRasterBlock, FieldsRoundTripAtTheirOffsets) {
  std::vector<WORD> graph(101);
  for (int i = 0; i < 101; ++i) graph[i] = static_cast<WORD>(i * 2);
  // The threshold of -2 is stored as 0xFFFE, so Decode has to read it as a signed 16-bit value.
  std::string b = colourfix::RasterBlock(6, -2, 27.5f, 15.0f, 12.0f, 8.0f, graph, "user_raster_name.pgm");
  b[9] = 'x';  // bytes 9 .. 11 are never written: they stay as read
  SRasterBlock r;
  r.Decode(Bytes(b));
  EXPECT_TRUE(r.HasMagic());
  EXPECT_EQ(r.nTypeMinusOne, 6);
  EXPECT_EQ(r.nThreshold, -2);
  EXPECT_FLOAT_EQ(r.fWidth, 27.5f);
  EXPECT_FLOAT_EQ(r.fAngle, 15.0f);
  EXPECT_FLOAT_EQ(r.fResX, 12.0f);
  EXPECT_FLOAT_EQ(r.fResY, 8.0f);
  EXPECT_EQ(r.awGraph[100], 200);
  EXPECT_EQ(r.Name(), "user_raster_name.pgm");

  // Changing fields between Decode and Encode shows that the output comes from the members and not
  // just from the bytes read earlier.
  r.nThreshold = 99;
  r.awGraph[50] = 255;
  BYTE out[256];
  r.Encode(out);
  std::string w(reinterpret_cast<char*>(out), 256);
  // The explicit length of 9 keeps the closing NUL in the comparison.
  EXPECT_EQ(w.substr(0, 9), std::string("RSTDATEN\0", 9));
  EXPECT_EQ(w[9], 'x');
  EXPECT_EQ(Get16(w, 14), 99);
  EXPECT_EQ(Get16(w, 32 + 2 * 50), 255);
  EXPECT_FLOAT_EQ(GetF(w, 16), 27.5f);
  EXPECT_EQ(w.substr(234, 20), "user_raster_name.pgm");

  std::string full(256, '\0');
  std::memset(full.data() + 234, 'n', 22);  // a name filling its field has no NUL
  // The same record is decoded again, so the magic and name of the first block must not survive.
  r.Decode(Bytes(full));
  EXPECT_FALSE(r.HasMagic());
  EXPECT_EQ(r.Name(), std::string(22, 'n'));
}

TEST(ColourRasterBlock, NamesFromFilesLoseTheirFolders) {
  // Both kinds of slash separate folders on every platform, even mixed in one path, and a path
  // ending in a slash gives an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"user.pgm", "user.pgm"},  {"../../etc/passwd", "passwd"}, {"C:\\raster\\dot.pgm", "dot.pgm"},
      {"/abs/dir/", ""},         {"", ""},                       {"a/b\\c", "c"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(PlainFileName(in), out) << in;
}

TEST(ColourGraphTable, TwoLevelAndGraphTablesFromTheRasterParameters) {
  CKGVParameter kgv;
  kgv.SetParameter(KGV_RASTER_TYPE, 0, 1);
  kgv.SetParameter(KGV_RASTER_THRESHOLD, 100, 1);
  BYTE table[256];
  BuildGraphTranslationTable(kgv, table);
  // Type 0 ignores the graph: entries below the threshold are 255, and the rest, including entry
  // 255, are 0.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], i < 100 ? 255 : 0) << i;

  kgv.SetParameter(KGV_RASTER_TYPE, 3, 1);
  for (WORD i = 0; i < 256; ++i) kgv.SetRastergraph(i, static_cast<WORD>(0x100 + i / 2), 1);  // high byte dropped
  BuildGraphTranslationTable(kgv, table);
  // Entries are the inverted low byte of the graph value: for i = 200 the graph holds 0x164, the
  // low byte is 100 and the entry is 155.
  for (int i = 0; i < 255; ++i) EXPECT_EQ(table[i], 255 - i / 2) << i;
  // The last entry does not follow the formula, which would give 255 - 127 = 128.
  EXPECT_EQ(table[255], 255);

  BYTE levels[256];
  // With threshold 0 no level lies below it, so even entry 0 is 0; with 1000 every level does, so
  // entry 255 is 255.
  FillTwoLevelGraph(0, levels);
  EXPECT_EQ(levels[0], 0);
  FillTwoLevelGraph(1000, levels);
  EXPECT_EQ(levels[255], 255);
  FillTwoLevelGraph(5, nullptr);  // nothing to fill
}

TEST(ColourPalette, BytesEntriesAndThePaletteView) {
  std::string bytes(768, '\0');
  // Entry n takes bytes 3n to 3n + 2 as red, green and blue, so entry 2 holds 42, 49 and 56.
  for (int i = 0; i < 768; ++i) bytes[i] = static_cast<char>(i * 7);
  CColPalette palette;
  palette.Decode(Bytes(bytes));
  EXPECT_EQ(palette.Get(2).red, static_cast<BYTE>(6 * 7));
  EXPECT_EQ(palette.Get(2).green, static_cast<BYTE>(7 * 7));
  EXPECT_EQ(palette.Get(2).blue, static_cast<BYTE>(8 * 7));
  // An index past the last entry reads as 0 and does not run off the table.
  EXPECT_EQ(palette.Get(256).red, 0);
  palette.Set(300, Srgb{1, 2, 3});  // beyond the palette: not stored
  palette.Set(255, Srgb{9, 8, 7});
  BYTE out[768];
  palette.Encode(out);
  EXPECT_EQ(out[765], 9);
  EXPECT_EQ(out[767], 7);
  // Byte 10 is the green of entry 3; it shows that the two Set calls left the other entries alone.
  EXPECT_EQ(out[10], static_cast<BYTE>(70));

  const BYTE indices[] = {255, 2};
  BYTE view[8];
  // Each index becomes four bytes, red, green, blue and 0, so two pixels need all 8 bytes and a
  // size of 7 is refused below. ASSERT ends the test on failure, before the unfilled view would be
  // compared.
  ASSERT_TRUE(palette.ExpandIndices(indices, 2, view, sizeof(view)));
  const BYTE expected[] = {9, 8, 7, 0, 42, 49, 56, 0};
  EXPECT_EQ(0, std::memcmp(view, expected, 8));
  EXPECT_FALSE(palette.ExpandIndices(indices, 2, view, 7));

  palette.SetGreyRamp();
  EXPECT_EQ(palette.Get(77).green, 77);
}

TEST(ColourOverview, GeometryAndPixelConversions) {
  struct Case {
    DWORD rows, pixels;
    double rx, ry;
    DWORD columns, height;
  } cases[] = {
      {1500, 500, 10, 10, 150, 50},  {500, 1500, 10, 10, 50, 150}, {300, 300, 10, 10, 150, 150},
      {1000, 1, 10, 10, 150, 1},     {0, 100, 10, 10, 0, 0},      {100, 0, 10, 10, 0, 0},
      {1500, 500, 0, 10, 150, 50},  // a resolution of 0 counts as equal resolutions
  };
  // Rows run along the columns of the overview, and the longer side becomes 150. 1000 rows by 1
  // pixel would scale to a height of 0.15, which is raised to 1, while an empty picture gives 0 by
  // 0.
  for (const Case& c : cases) {
    auto g = colour_overview::GeometryFor(c.rows, c.pixels, c.rx, c.ry);
    EXPECT_EQ(g.columns, c.columns) << c.rows << "x" << c.pixels;
    EXPECT_EQ(g.height, c.height) << c.rows << "x" << c.pixels;
  }
  // The source index is position * source size / overview size, rounded down: 149 * 1500 / 150 =
  // 1490. For a picture smaller than the overview, 149 * 100 / 150 gives 99, still the last valid
  // row.
  EXPECT_EQ(colour_overview::SourceRow(149, 1500, 150), 1490u);
  EXPECT_EQ(colour_overview::SourceRow(149, 100, 150), 99u);
  EXPECT_EQ(colour_overview::SourcePixel(49, 500, 50), 490u);

  // Both grey values agree with 15/16 of the input, rounded down. In the colour case further below
  // each term is rounded down before adding, which gives 231; rounding only the sum of 232.5 would
  // give 232.
  EXPECT_EQ(colour_overview::GreyToOverview(255), 239);
  EXPECT_EQ(colour_overview::GreyToOverview(128), 120);
  // 0x7FFF: 248 * 144 / 256 + 248 * 3 / 32 + 31 * 72 / 32 = 139 + 23 + 69
  EXPECT_EQ(colour_overview::Rgb15ToOverview(0x7FFF), 231);
  // only the low five bits: 16 * 72 / 32
  EXPECT_EQ(colour_overview::Rgb15ToOverview(0x0010), 36);
}

}  // namespace
