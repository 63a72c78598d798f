// A picture's parameters saved again and again: the picture does not grow
// with each save, its rows and pages stay byte for byte, and a new open reads
// the last values.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image_fixture.h"
#include "imaging/imaging.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"

namespace {

using imagefix::TiffPage;

class ForeignTagSaveTest : public orvtest::HomeTest {
 protected:
  // Foreign pictures take parameters when this setting is on; the saves below depend on it.
  void SetUp() override { HDWSETUP_SetSetupValue(SETUP_WRITE_FOREIGN_FILE, 1); }
  static uintmax_t Size(const std::string& path) { return std::filesystem::file_size(path); }
  static std::vector<TiffPage> Pages(std::vector<uint8_t> tag) {
    // Page 0 is 8-bit, has a resolution and carries the tag, if there is one. Page 1 is a small
    // 1-bit picture without either, there to show that a save of page 0 leaves its neighbour
    // alone.
    std::vector<TiffPage> pages{TiffPage{imagefix::Pattern(61, 40, 8), 1, 100, 100, 3},
                                TiffPage{imagefix::Pattern(9, 5, 1), 0}};
    pages[0].tag = std::move(tag);
    return pages;
  }
};

TEST_F(ForeignTagSaveTest, FiveHundredParameterSavesLeaveThePictureAsLargeAsTheFirst) {
  const std::string path = home_.File("P.TIF");
  imagefix::WriteTiff(path, Pages({}));
  const auto page0 = imagefix::ReadTiffPixels(path, 0), page1 = imagefix::ReadTiffPixels(path, 1);
  uintmax_t afterFirst = 0;
  double speed = 0;
  for (int save = 0; save < 500; ++save) {
    // A new handle for each save makes it start from what the file holds, not from what an earlier
    // handle remembers.
    HORV h = ORVFILE_GetHandle(path.c_str());
    ASSERT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER), 1);
    // Seven values from 0.25 to 2.5 take turns, so neighbouring saves differ. The last save, 499,
    // has 499 % 7 = 2 and leaves 1.0, which the final open must read.
    speed = 0.25 + 0.375 * (save % 7);
    ASSERT_EQ(ORVFILE_SetParameter(h, KGV_ENG_SPEED, speed, WORD{1}), 1);
    // The parameter goes into the header first and the header into the file second; WriteHeader
    // comes last so that it has the new speed to store.
    ASSERT_EQ(ORVFILE_KGVToHeader(h, PARSET_ENGRAVER), 1);
    ASSERT_EQ(ORVFILE_WriteHeader(h), 1) << "save " << save;
    ORVFILE_DeleteHandle(h);
    // The size to hold is the one after the first save, since the picture starts without a tag and
    // that save may have to add one.
    if (save == 0) afterFirst = Size(path);
    ASSERT_EQ(Size(path), afterFirst) << "save " << save;
  }
  EXPECT_EQ(imagefix::ReadTiffPixels(path, 0), page0);
  EXPECT_EQ(imagefix::ReadTiffPixels(path, 1), page1);
  HORV h = ORVFILE_GetHandle(path.c_str());
  ASSERT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
  double read = -1;
  ORVFILE_GetParameter(h, KGV_ENG_SPEED, read);
  EXPECT_NEAR(read, speed, 1e-9);
  ORVFILE_DeleteHandle(h);
}

// Every layout of the directory: a tag of the block's length takes the new
// bytes in its place from the first save on; a tag of another length, or
// none, is written anew once.
TEST_F(ForeignTagSaveTest, TheTagTakesItsOldPlaceInEveryByteOrderAndTheLargeForm) {
  // These are libtiff's modes: the machine's own byte order, big-endian, and BigTIFF in both. With
  // the three tags they make twelve pictures.
  const char* const modes[] = {"w", "wb", "w8", "wb8"};
  struct Tag {
    const char* what;
    std::vector<uint8_t> bytes;
    bool sameSize;
  } const tags[] = {{"no tag", {}, false},
                    {"a tag of the block's length", std::vector<uint8_t>(704, 0x5A), true},
                    {"a shorter tag", std::vector<uint8_t>(100, 0x5A), false}};
  for (const char* mode : modes) {
    for (const Tag& tag : tags) {
      SCOPED_TRACE(std::string(mode) + ", " + tag.what);
      const std::string path = home_.File("P.TIF");
      imagefix::WriteTiff(path, Pages(tag.bytes), mode);
      const uintmax_t before = Size(path);
      const auto page0 = imagefix::ReadTiffPixels(path, 0), page1 = imagefix::ReadTiffPixels(path, 1);
      uintmax_t afterFirst = 0;
      std::vector<uint8_t> block(704);
      for (int save = 0; save < 3; ++save) {
        // The bytes depend on the save as well as the position, so a tag left over from the save
        // before does not compare equal: byte 1 is 7, then 8, then 9.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + save);
        ASSERT_EQ(imaging::WriteTag(path, imaging::kParamsTag, block.data(), 704), imaging::kSuccess);
        if (save == 0) afterFirst = Size(path);
        EXPECT_EQ(Size(path), afterFirst) << "save " << save;
        EXPECT_EQ(imagefix::ReadTiffTag(path), block) << "save " << save;
      }
      // Where the old tag has the block's 704 bytes, even the first save must not change the size.
      // In the other layouts the size has to hold from the first save on.
      if (tag.sameSize) {
        EXPECT_EQ(afterFirst, before) << "the tag of the same length took the new bytes";
      }
      EXPECT_EQ(imagefix::ReadTiffPixels(path, 0), page0);
      EXPECT_EQ(imagefix::ReadTiffPixels(path, 1), page1);
      EXPECT_TRUE(imagefix::ReadTiffTag(path, 1).empty()) << "the second page has no tag of its own";
      std::filesystem::remove(path);
    }
  }
}

// A damaged directory whose tag claims the bytes of the rows: the rows keep
// them and the tag is written anew.
TEST_F(ForeignTagSaveTest, ATagOverTheRowsDoesNotTakeTheirBytes) {
  const std::string path = home_.File("P.TIF");
  std::vector<TiffPage> pages = Pages(std::vector<uint8_t>(704, 0x5A));
  pages.pop_back();
  imagefix::WriteTiff(path, pages);
  std::string file = orvtest::ReadFile(path);
  // These read the file's bytes lowest first, which fits mode "w" on a little-endian machine.
  const auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8); };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  // A classic TIFF keeps the offset of its first directory at byte 4. The directory is a 2-byte
  // entry count followed by entries of 12 bytes: tag, type, value count, and the value or its
  // offset at entry + 8.
  const size_t directory = u32(4);
  uint32_t firstStrip = 0;
  size_t tagValue = 0;
  for (uint32_t i = 0; i < u16(directory); ++i) {
    const size_t entry = directory + 2 + 12 * i;
    // Tag 273 lists the strip offsets and type 4 is a 32-bit number. Here 40 rows at 7 a strip
    // make 6 strips, too many for the entry's 4 bytes, so the entry points to the list and the
    // first offset is read through it.
    if (u16(entry) == 273) firstStrip = u16(entry + 2) == 4 && u32(entry + 4) > 1 ? u32(u32(entry + 8)) : u32(entry + 8);
    // This is the place of the tag's offset in the file, not the offset itself: 704 bytes do not
    // fit in the entry.
    if (u16(entry) == imaging::kParamsTag) tagValue = entry + 8;
  }
  ASSERT_NE(firstStrip, 0u);
  ASSERT_NE(tagValue, 0u);
  // The tag's offset now names the first strip, so a write in the tag's old place would land on
  // the rows.
  for (int b = 0; b < 4; ++b) file[tagValue + b] = static_cast<char>(firstStrip >> (8 * b));
  orvtest::WriteFile(path, file);
  const auto rows = imagefix::ReadTiffPixels(path, 0);

  std::vector<uint8_t> block(704, 0xC3);
  ASSERT_EQ(imaging::WriteTag(path, imaging::kParamsTag, block.data(), 704), imaging::kSuccess);
  EXPECT_EQ(imagefix::ReadTiffPixels(path, 0), rows);
  EXPECT_EQ(imagefix::ReadTiffTag(path), block);
}

}  // namespace
