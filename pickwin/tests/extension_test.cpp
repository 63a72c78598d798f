/*
 * Checks the questions the dialogs ask about a file: which extension id it has, which kinds of
 * dialog accept it, and whether a preview, engraving, online update or graph is possible. The
 * extension tests use names alone and touch no file. The graph tests first write real files,
 * through the pattern library, a hand-built TIFF or the tagged fixture, because there the answer
 * also depends on the contents. Several of them ask twice, once through an open handle and once by
 * path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "pickwin/pickwin.h"
#include "pickwin_fixture.h"
#include "tagged_fixture.h"

namespace {

TEST(ExtensionTable, EveryEntryFindsItsOwnIdExceptTheUnsearchedOne) {
  for (int id = 0; id < EXTENSION_COUNT; ++id) {
    // The folder has a dot of its own, so a search that stopped at the first dot would fail here.
    const std::string name = std::string("dir.x/Pattern.") + g_aszExtension[id];
    // Two-letter entries are found inside a longer three-letter one only when
    // nothing earlier matches; every entry of the table is its own first match.
    EXPECT_EQ(ORVDLG_GetExtensionID(name.c_str()), id == EXT_XWD ? -1 : id) << name;
  }
}

// A bare "SEP" without a dot is accepted as an extension, while "SEP.TXT" is judged by its last
// part and "A.TIFF" does not pass as TIF.
TEST(ExtensionTable, GetExtensionIdCases) {
  struct Case {
    const char* name;
    int id;
  } cases[] = {
      {"A.G3", EXT_G3}, {"a.g3", EXT_G3},    {"A.XWD", -1},     {"A.PUB", EXT_PUB}, {"a.sep", EXT_SEP},
      {"G3", EXT_G3},   {"SEP", EXT_SEP},    {"A.TXT", -1},     {"", -1},           {"A.TIFF", -1},
      {"SEP.TXT", -1},  {"x.c24", EXT_C24},
  };
  for (const Case& c : cases) EXPECT_EQ(ORVDLG_GetExtensionID(c.name), c.id) << c.name;
  EXPECT_EQ(ORVDLG_GetExtensionID(nullptr), -1);
}

// Unlike the id lookup, this check needs a real dot in the file name: "TIF" alone fails for each
// kind, and so does "SEP.d/A", where the dot belongs to the folder. Kinds -1 and 4 lie outside the
// accepted range and must give 0 for each name.
TEST(ExtensionTable, UseableByKind) {
  struct Case {
    const char* name;
    BOOL byKind[6];  // kinds -1 .. 4
  } cases[] = {
      {"a.tif", {0, 1, 0, 1, 1, 0}},  {"A.LYR", {0, 1, 0, 1, 1, 0}}, {"A.SEP", {0, 1, 0, 1, 0, 0}},
      {"A.JOB", {0, 1, 0, 1, 0, 0}},  {"A.BMP", {0, 0, 1, 1, 0, 0}}, {"A.WPG", {0, 0, 1, 1, 0, 0}},
      {"A.XWD", {0, 0, 0, 0, 0, 0}},  {"A.G16", {0, 0, 0, 0, 0, 0}}, {"TIF", {0, 0, 0, 0, 0, 0}},
      {"A.TIFF", {0, 0, 0, 0, 0, 0}}, {"SEP.d/A", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    for (int kind = -1; kind <= 4; ++kind)
      EXPECT_EQ(ORVDLG_IsUseableExtension(c.name, kind), c.byKind[kind + 1]) << c.name << " kind " << kind;
  EXPECT_EQ(ORVDLG_IsUseableExtension(nullptr, EXTKIND_ALL), FALSE);
  EXPECT_EQ(ORVDLG_IsORVExtension("X.Mst"), TRUE);
  EXPECT_EQ(ORVDLG_IsORVExtension("X.GIF"), FALSE);
}

TEST(ExtensionTable, PreviewEngravableAndOnlineLists) {
  struct Case {
    const char* ext;
    BOOL preview, flag, engravable, online;
  } cases[] = {
      {".SEP", 1, 0, 1, 1}, {".GRT", 1, 0, 1, 1}, {".MST", 1, 0, 1, 1}, {".C15", 1, 0, 0, 1},
      {".C08", 1, 1, 0, 1}, {".C24", 1, 1, 0, 1}, {".X24", 1, 1, 0, 1}, {".D08", 1, 1, 1, 0},
      {".G08", 1, 1, 1, 0}, {".D16", 1, 1, 1, 0}, {".G16", 0, 0, 0, 0}, {".JOB", 0, 0, 1, 1},
      {".TIF", 0, 0, 1, 1}, {".LYR", 0, 0, 1, 1}, {".BMP", 0, 0, 0, 1}, {".PUB", 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("/Data/pat") + c.ext;
    // Reset for each case, since the call leaves the flag alone when it has nothing to set.
    int flag = 0;
    EXPECT_EQ(ORVDLG_IsPreviewForFileAvailable(name.c_str(), &flag), c.preview) << c.ext;
    EXPECT_EQ(flag, c.flag) << c.ext;
    EXPECT_EQ(ORVDLG_IsEngravable(name.c_str()), c.engravable) << c.ext;
    EXPECT_EQ(ORVDLG_IsOnlineUpdateForFileAvailable(name.c_str()), c.online) << c.ext;
  }
  // The flag is only ever set.
  int flag = 1;
  // A .sep file has a preview but does not set the flag, so the 1 stored beforehand must survive.
  EXPECT_EQ(ORVDLG_IsPreviewForFileAvailable("a.sep", &flag), TRUE);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(ORVDLG_IsPreviewForFileAvailable("a.d08", nullptr), TRUE);
  EXPECT_EQ(ORVDLG_IsPreviewForFileAvailable(nullptr, &flag), FALSE);
}

class GraphCapability : public pwtest::PickwinTest {
 protected:
  std::string Make(const char* name, PUBTYPE pub) {
    const std::string path = home_.File(name);
    HORV h = ORVFILE_CreateORVEx(path.c_str(), 8, 16, 0, pub);
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a string.
    EXPECT_NE(h, 0u) << name;
    // The handle is closed so that the later query by path has to open the file itself.
    if (h) ORVFILE_DeleteHandle(h);
    return path;
  }
};

// The extension does not settle it alone: of the .PUB files only the 8-bit grey one has a graph,
// and of the two 1-bit files .GRT has one and .SEP has none.
TEST_F(GraphCapability, OnFilesThePatternLibraryWrote) {
  struct Case {
    const char* name;
    PUBTYPE pub;
    BOOL graph;
  } cases[] = {
      {"a.GRT", PUB_1BIT, 1}, {"a.SEP", PUB_1BIT, 0},
      {"grey.PUB", PUB_GREY8, 1},   {"raw.PUB", PUB_16BIT, 0},  {"pal.pub", PUB_PAL8, 0},
  };
  for (const Case& c : cases) {
    const std::string path = Make(c.name, c.pub);
    EXPECT_EQ(ORVDLG_IsGraphForFileAvailable(path.c_str(), PARSET_SCANNER), c.graph) << c.name;
  }
  EXPECT_EQ(ORVDLG_IsGraphForFileAvailable(nullptr, PARSET_SCANNER), FALSE);
  EXPECT_EQ(ORVDLG_IsGraphForFileAvailable(home_.File("missing.GRT").c_str(), PARSET_SCANNER), FALSE);
}

// A one-strip, uncompressed, min-is-black TIFF from the format's layout.
void WriteTiff(const std::string& path, int bits, int width, int height) {
  // Little-endian byte order mark, the TIFF number 42, and the offset 8 of the directory that
  // follows this header directly.
  std::string b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // Rows are padded to whole bytes: 16 pixels of 1 bit take 2 bytes, 16 pixels of 8 bits take 16.
  const int stride = (width * bits + 7) / 8;
  // Header, entry count, nine entries of 12 bytes and the next-directory offset add up to 122,
  // where the pixels start. Adding an entry means changing the 9 here and in the count below.
  const DWORD dataAt = 8 + 2 + 9 * 12 + 4;
  auto w16 = [&b](unsigned v) { b += char(v & 0xFF), b += char(v >> 8); };
  auto w32 = [&](unsigned v) { w16(v & 0xFFFF), w16(v >> 16); };
  auto entry = [&](unsigned tag, unsigned type, unsigned value) {
    w16(tag), w16(type), w32(1);
    // Type 3 is a 16-bit value, which sits in the first half of the 4-byte field and is padded;
    // type 4 fills the field.
    type == 3 ? (w16(value), w16(0)) : w32(value);
  };
  // TIFF wants the entries sorted by ascending tag, so a new one must go in its place.
  w16(9);
  entry(256, 3, width);     // ImageWidth
  entry(257, 3, height);    // ImageLength
  entry(258, 3, bits);      // BitsPerSample
  entry(259, 3, 1);         // no compression
  entry(262, 3, 1);         // min is black
  entry(273, 4, dataAt);    // StripOffsets
  entry(277, 3, 1);         // SamplesPerPixel
  entry(278, 3, height);    // RowsPerStrip
  entry(279, 4, static_cast<unsigned>(stride * height));  // StripByteCounts
  // A next-directory offset of zero ends the chain, so the file has one image.
  w32(0);
  b.append(static_cast<size_t>(stride * height), '\x55');
  orvtest::WriteFile(path, b);
}

TEST_F(GraphCapability, ForeignTiffsUnlessOneBitAndTaggedByName) {
  WriteTiff(home_.File("grey.tif"), 8, 16, 8);
  WriteTiff(home_.File("bits.TIF"), 1, 16, 8);
  HORV grey = ORVFILE_GetHandle(home_.File("grey.tif").c_str());
  HORV bits = ORVFILE_GetHandle(home_.File("bits.TIF").c_str());
  ASSERT_TRUE(grey && bits);
  ASSERT_TRUE(ORVFILE_OpenORVEx(grey, 1, PARSET_SCANNER));
  ASSERT_TRUE(ORVFILE_OpenORVEx(bits, 1, PARSET_SCANNER));
  EXPECT_EQ(ORVFILE_GetFiletype(bits), FT_FOREIGN_1BIT);
  EXPECT_EQ(ORVDLG_IsGraphForFileAvailableEx(grey), TRUE);
  EXPECT_EQ(ORVDLG_IsGraphForFileAvailableEx(bits), FALSE);
  // Both handles are released before the same files are asked by path, so the second answer comes
  // from a fresh open.
  ORVFILE_DeleteHandle(grey);
  ORVFILE_DeleteHandle(bits);
  EXPECT_EQ(ORVDLG_IsGraphForFileAvailable(home_.File("grey.tif").c_str(), PARSET_SCANNER), TRUE);
  EXPECT_EQ(ORVDLG_IsGraphForFileAvailable(home_.File("bits.TIF").c_str(), PARSET_SCANNER), FALSE);

}

// D16 and G16 files are built with the same depth and differ in name, yet only D16 has a graph, so
// the extension decides between them.
TEST_F(GraphCapability, TaggedPatternsExceptSixteenBitGrey) {
  struct Case {
    const char* name;
    WORD bits;
    BOOL graph;
  } cases[] = {{"a.D08", 8, 1}, {"a.g08", 8, 1}, {"a.D16", 16, 1}, {"a.G16", 16, 0}};
  for (const Case& c : cases) {
    tagfix::TaggedFile file;
    file.bitsPerPixel = c.bits;
    file.rows = tagfix::RandomPicture(6, 20, c.bits == 16 ? 1000 : 200, 3);
    const std::string path = home_.File(c.name);
    orvtest::WriteFile(path, tagfix::Build(file));
    HORV h = ORVFILE_GetHandle(path.c_str());
    ASSERT_NE(h, 0u) << c.name;
    ASSERT_TRUE(ORVFILE_OpenORVEx(h, 1, PARSET_SCANNER)) << c.name;
    EXPECT_EQ(ORVDLG_IsGraphForFileAvailableEx(h), c.graph) << c.name;
    ORVFILE_DeleteHandle(h);
    EXPECT_EQ(ORVDLG_IsGraphForFileAvailable(path.c_str(), PARSET_SCANNER), c.graph) << c.name;
  }
}

// The query by path must not need write access to the file.
TEST_F(GraphCapability, AReadOnlyFileCanBeAsked) {
  const std::string path = Make("ro.PUB", PUB_GREY8);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(ORVDLG_IsGraphForFileAvailable(path.c_str(), PARSET_SCANNER), TRUE);
}

}  // namespace
