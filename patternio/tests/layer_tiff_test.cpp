// Layer files on disk: multi-page grey TIFFs written by the test, read and
// written through the exports and through the component itself.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "api/handle_table.h"
#include "compbridge/compbridge.h"
#include "layer/lyr_file.h"
#include "engraver_home.h"
#include "faultbook/faultbook.h"
#include "image_fixture.h"
#include "layer_fixture.h"
#include "orv/machine_records.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "run_program.h"
#include "rigswitch/rigswitch.h"
#include "test_home.h"

namespace {

using layerfix::Param;
using layerfix::Text;
using layerfix::Page;
using layerfix::Record;

// Supplies the tests with a known two-page file and with checks against it. Files are made under
// home_, and the expected pixels come from layerfix::PixelOf, so no reference images are needed.
class LayerTiffTest : public orvtest::EngraverHomeTest {
 protected:
  // Screen 1 with its records (set 1 with speed 5.5 and a remark), screen 2
  // without any.
  std::string TwoPages(const std::string& name = "two.lyr") {
    Record engraver = layerfix::InitialRecord();
    // Offset 144 is what the tests read back as KGV_ENG_SPEED, and the text at 998 comes back as
    // KGV_LONG_REMARK.
    engraver.F64(16, 8.0).F64(24, 8.0).F64(48, 40.0).U32(84, 1).F64(144, 5.5).F64(152, 80.0).Text(998, "first screen");
    // Nine rows at four per strip leave a last strip of one row. The second page has strips of
    // four and two rows and is LZW-coded (compression 5), so a short last strip is read both plain
    // and coded.
    Page first{"cyan", 20, 9, {layerfix::InitialRecord(), engraver, layerfix::InitialRecord()}, 4, 1};
    Page second{"magenta", 14, 6, {}, 4, 5};
    const std::string path = home_.File(name);
    layerfix::WriteLayer(path, {first, second});
    return path;
  }
  // The caller has to close or delete the handle. A failed open is reported with EXPECT, because
  // the fatal ASSERT macros need a function that returns void; the handle comes back even then.
  static HORV Open(const std::string& path, int readOnly) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_EQ(ORVFILE_OpenORVEx(h, readOnly, PARSET_ENGRAVER), 1) << path;
    return h;
  }
  // Every row of the current screen against the page's pixels.
  static void ExpectRows(HORV h, int page, uint32_t width, uint32_t height) {
    // X counts the rows and Y the pixels within a row, so height is compared with KGV_PIXEL_X and
    // width with KGV_PIXEL_Y.
    EXPECT_EQ(Param(h, KGV_PIXEL_X), height);
    EXPECT_EQ(Param(h, KGV_PIXEL_Y), width);
    CBuffer buffer(64);
    for (uint32_t y = 0; y < height; ++y) {
      DWORD length = 0;
      // A fatal failure leaves just this helper; the test that called it goes on.
      ASSERT_EQ(ORVFILE_ReadRowEx(h, y, buffer, length, ROW_RAW), 1) << "page " << page << " row " << y;
      ASSERT_EQ(length, width);
      for (uint32_t x = 0; x < width; ++x)
        ASSERT_EQ(buffer.GetData()[x], layerfix::PixelOf(page, y, x)) << "page " << page << " row " << y;
    }
  }
  // Tells a write in place from a replaced file: the inode stays the same when the existing file
  // is written, while a new file renamed over the path brings its own. The zeroed struct makes the
  // result 0 if stat fails.
  static ino_t Inode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
  }
  // Reads the log file afresh on each call, so it must be called after the step whose message is
  // wanted.
  static std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }
};

TEST_F(LayerTiffTest, RowsAreThePagesAndEachScreenKeepsItsParametersThroughACloseAndReopen) {
  const std::string path = TwoPages();
  // Kept decoded, for comparison after the close. The file's bytes cannot serve here, since the
  // second page gains a tag.
  const std::vector<uint8_t> pixels1 = imagefix::ReadTiffPixels(path, 0), pixels2 = imagefix::ReadTiffPixels(path, 1);
  HORV h = Open(path, 0);
  EXPECT_EQ(ORVFILE_GetSchablonenanzahl(h), 2);
  EXPECT_STREQ(ORVFILE_GetScreenName(h, 1), "cyan");
  EXPECT_STREQ(ORVFILE_GetScreenName(h, 2), "magenta");
  ExpectRows(h, 0, 20, 9);
  EXPECT_DOUBLE_EQ(Param(h, KGV_ENG_SPEED), 5.5);
  EXPECT_EQ(Text(h, KGV_LONG_REMARK), "first screen");
  // The overview is the page taken down to 150 x 150.
  const BYTE* overview = ORVFILE_GetOverviewBuffer(h)->GetData();
  EXPECT_EQ(overview[0], layerfix::PixelOf(0, 0, 0));
  // Integer division picks the source pixel: 149 * 9 / 150 is row 8 and 149 * 20 / 150 is pixel
  // 19, the last of the page, with value 114.
  EXPECT_EQ(overview[149 * 150 + 149], layerfix::PixelOf(0, 149 * 9 / 150, 149 * 20 / 150));

  // Screens count from 1 while the fixture's pages count from 0, so screen 2 is checked against
  // page 1.
  ORVFILE_SetSchablonenindex(h, 2);
  ExpectRows(h, 1, 14, 6);
  EXPECT_DOUBLE_EQ(Param(h, KGV_RASTER_THRESHOLD), 127.0) << "a screen without records reads the initial record";
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 9.25, 1);
  ORVFILE_SetParameter(h, KGV_LONG_REMARK, "second screen", 1);
  CREATEPARAMS params;
  params.eParameterSet = PARSET_ENGRAVER;
  ASSERT_EQ(ORVFILE_CloseORVStruct(h, &params), 1);

  EXPECT_EQ(imagefix::ReadTiffPixels(path, 0), pixels1);
  EXPECT_EQ(imagefix::ReadTiffPixels(path, 1), pixels2);
  const std::vector<Record> stored = layerfix::ReadRecords(path, 1);
  ASSERT_EQ(stored.size(), 3u) << "the page without records got them";
  // The engraver values belong in the middle record, set 1. The records of sets 0 and 2 are
  // created along with it but must hold nothing beyond the initial values.
  EXPECT_DOUBLE_EQ(stored[1].GetF64(144), 9.25);
  EXPECT_EQ(stored[0].bytes, layerfix::InitialRecord().bytes);
  EXPECT_EQ(stored[2].bytes, layerfix::InitialRecord().bytes);

  h = Open(path, 1);
  // Adding records to the second page must leave those of the first intact, so both screens are
  // read again from a new handle.
  EXPECT_DOUBLE_EQ(Param(h, KGV_ENG_SPEED), 5.5);
  EXPECT_EQ(Text(h, KGV_LONG_REMARK), "first screen");
  ORVFILE_SetSchablonenindex(h, 2);
  EXPECT_DOUBLE_EQ(Param(h, KGV_ENG_SPEED), 9.25);
  EXPECT_EQ(Text(h, KGV_LONG_REMARK), "second screen");
  ORVFILE_DeleteHandle(h);
}

TEST_F(LayerTiffTest, APageWithRecordsIsWrittenInPlaceAndAReadOnlyFileNever) {
  const std::string path = TwoPages();
  const std::string before = orvtest::ReadFile(path);
  const ino_t inode = Inode(path);
  HORV h = Open(path, 0);
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 7.75, 1);
  // Here the change is stored without a closing call: the parameter is set, taken over into the
  // header, and the header is then written. The handle is deleted only after that.
  ORVFILE_KGVToHeader(h, PARSET_ENGRAVER);
  ASSERT_EQ(ORVFILE_WriteHeader(h), 1);
  ORVFILE_DeleteHandle(h);
  const std::string after = orvtest::ReadFile(path);
  // Must be fatal, as the loop below indexes both strings with the same position.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(Inode(path), inode);
  // The start values are crossed on purpose: if no byte differs, first stays at the size and last
  // at 0, and the ASSERT_LE below fails. Otherwise they end up as the first and last changed
  // position, whose distance must be less than one record.
  size_t first = after.size(), last = 0;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) first = std::min(first, i), last = i;
  ASSERT_LE(first, last);
  EXPECT_LT(last - first, layerfix::kRecordBytes) << "only the record of set 1 changed";
  EXPECT_DOUBLE_EQ(layerfix::ReadRecords(path, 0)[1].GetF64(144), 7.75);

  // Read-only: the write guard refuses for the exports, the component refuses.
  HORV r = Open(path, 1);
  ORVFILE_SetParameter(r, KGV_ENG_SPEED, 3.0, 1);
  // Leaving a changed screen and returning to it must not store the change either; the byte
  // comparison after the handle is deleted covers this as well as the refused WriteHeader.
  ORVFILE_SetSchablonenindex(r, 2);
  ORVFILE_SetSchablonenindex(r, 1);
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_WriteHeader(r), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
  ORVFILE_DeleteHandle(r);
  EXPECT_EQ(orvtest::ReadFile(path), after);

  ITesmoFactory* factory = nullptr;
  ASSERT_EQ(DllGetClassFactory(&factory), 1);
  ILayerFile* layer = nullptr;
  ASSERT_EQ(factory->CreateLayerFile(&layer), 1);
  // The layer object is used on after its factory has been released, so it must not depend on the
  // factory's lifetime.
  factory->Release();
  ASSERT_EQ(layer->LayerOpen(path.c_str(), 1), 1);
  BYTE record[layerfix::kRecordBytes] = {};
  EXPECT_EQ(layer->LayerWriteHeader(1, record), 0);
  EXPECT_EQ(layer->LayerWriteHeader(2, record), 0);
  // The room passed in is the room there is.
  BYTE row[20];
  BYTE* data = row;
  // One byte less than the 20 a row needs, so the read has to fail. The length is passed by
  // address, hence it is set again before each further call.
  DWORD length = 19;
  EXPECT_EQ(layer->LayerReadRow(1, 0, &data, &length), 0);
  length = 20;
  // The component counts screens from 1 but rows from 0: of nine rows, 8 is the last and 9 is
  // already past the end.
  EXPECT_EQ(layer->LayerReadRow(1, 8, &data, &length), 1);
  EXPECT_EQ(row[19], layerfix::PixelOf(0, 8, 19));
  length = 20;
  EXPECT_EQ(layer->LayerReadRow(1, 9, &data, &length), 0);
  layer->LayerRelease();
  EXPECT_EQ(orvtest::ReadFile(path), after);
}

TEST_F(LayerTiffTest, TheOpenChecksEveryPage) {
  const std::string good = TwoPages("good.lyr");
  // Both pictures are 8 x 4 pixels: 32 bytes at 8 bits each, but 4 bytes at 1 bit, where a row
  // fits in one byte.
  imagefix::Picture grey{8, 4, 8, std::vector<uint8_t>(32, 9)}, bits{8, 4, 1, std::vector<uint8_t>(4, 0x55)};
  // 100 bytes are less than a single record of 2032, so the tag cannot hold the three records of a
  // page.
  std::vector<uint8_t> shortTag(100, 1);
  imagefix::TiffPage records(grey, 1);
  records.tag = shortTag;
  records.tagNumber = layerfix::kRecordTag;
  // In two of the cases the bad page follows a valid one, so a check of the first page alone would
  // not pass. The expected text includes the page number, counted from 1.
  const struct {
    const char* name;
    std::vector<imagefix::TiffPage> pages;
    const char* why;
  } cases[] = {
      {"bits.lyr", {imagefix::TiffPage(grey, 1), imagefix::TiffPage(bits, 1)}, "page 2: a page is no 8-bit grey image"},
      {"white.lyr", {imagefix::TiffPage(grey, 0)}, "page 1: a page is no 8-bit grey image"},
      {"tag.lyr", {imagefix::TiffPage(grey, 1), records}, "page 2: a page's records hold 100 bytes"},
  };
  for (const auto& c : cases) {
    const std::string path = home_.File(c.name);
    imagefix::WriteTiff(path, c.pages);
    HORV h = ORVFILE_GetHandle(path.c_str());
    // Cleared in each round, so the error code checked below cannot be left over from the case
    // before.
    ORVERROR_ClearError();
    EXPECT_EQ(ORVFILE_OpenORV(h, 1), 0) << c.name;
    EXPECT_EQ(ORVERROR_GetLastError(), static_cast<DWORD>(ERR_FILE_OPEN)) << c.name;
    EXPECT_NE(Log().find(c.why), std::string::npos) << c.name;
    ORVFILE_DeleteHandle(h);
  }
  const std::string text = home_.File("text.lyr");
  orvtest::WriteFile(text, "not a picture");
  HORV h = ORVFILE_GetHandle(text.c_str());
  EXPECT_EQ(ORVFILE_OpenORV(h, 1), 0);
  EXPECT_NE(Log().find("cannot be opened as TIFF"), std::string::npos);
  ORVFILE_DeleteHandle(h);
}

// Sizes are only claimed here; a page past what a picture may hold is
// refused at the open, as a foreign picture's load refuses it, and one just
// below opens.
TEST_F(LayerTiffTest, APageDeclaringMorePixelsThanAPictureMayHoldIsRefusedAtTheOpen) {
  // The last two cases enclose the limit: 65536 x 65537 is 4295032832 pixels, just above 2^32, and
  // 65536 x 65535 is 4294901760, just below. They differ by two rows, so a product cut to 32 bits
  // would show up as a wrongly accepted page.
  const struct {
    const char* name;
    uint32_t width, height, rowsPerStrip;
    int opens;
  } cases[] = {
      {"million.lyr", 1000000, 1000000, 256, 0},
      {"over.lyr", 65536, 65537, 4096, 0},
      {"under.lyr", 65536, 65535, 4096, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = home_.File(c.name);
    orvtest::WriteFile(path, layerfix::DeclaredSizeTiff(c.width, c.height, c.rowsPerStrip));
    HORV h = ORVFILE_GetHandle(path.c_str());
    ORVERROR_ClearError();
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER), c.opens);
    if (!c.opens) {
      EXPECT_EQ(ORVERROR_GetLastError(), ERR_IMAGE_LIBRARY);
      // The message gives the rows before the pixels, the reverse of the order in the table above.
      EXPECT_NE(Log().find("screen 1 declares " + std::to_string(c.height) + " rows of " + std::to_string(c.width) +
                           " pixels, more than a picture may hold"),
                std::string::npos);
    }
    ORVFILE_DeleteHandle(h);
  }
}

// A small file that declares many rows or wide ones holds no more than its
// strips' bytes: its read cache reserves little, however many slots are
// asked, and a row read decodes no strip its bytes cannot fill.
TEST_F(LayerTiffTest, TheReadCacheOfASmallFileReservesNoMoreThanItsStripsHold) {
  // Each strip holds 16 bytes. In tall.lyr a strip needs 1000 rows of 1000 pixels, so 1000000
  // bytes; in wide.lyr a single row needs 25000000. The same tall file is asked for 60000 and for
  // 100 slots, and the answer must be none both times.
  const struct {
    const char* name;
    uint32_t width, height, rowsPerStrip;
    DWORD slots;
    const char* refused;
  } cases[] = {
      {"tall.lyr", 1000, 100000, 1000, 60000, "strip 0 holds 16 bytes, too few for its 1000000"},
      {"tall.lyr", 1000, 100000, 1000, 100, "strip 0 holds 16 bytes, too few for its 1000000"},
      {"wide.lyr", 25000000, 160, 1, 3, "strip 0 holds 16 bytes, too few for its 25000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.slots));
    const std::string path = home_.File(c.name);
    orvtest::WriteFile(path, layerfix::DeclaredSizeTiff(c.width, c.height, c.rowsPerStrip));
    // Confirms that the files really are small: tall.lyr has 100 strips and comes to 122 + 800 +
    // 16 = 938 bytes.
    ASSERT_LT(orvtest::ReadFile(path).size(), 11000u);
    HORV h = Open(path, 1);
    ORVERROR_ClearError();
    // Making no slots is not an error. The call returns 0 here just as it does when every slot is
    // made, so the ring itself has to be asked for the outcome.
    EXPECT_EQ(ORVFILE_EnableReadCache(h, c.slots, 1), 0u);
    EXPECT_EQ(ORVERROR_GetLastError(), 0u);
    // The cast is unchecked and holds only for a handle whose file object is a CLyrFile. The
    // reference is used only while the handle exists.
    const CLayerRowRing& ring = static_cast<CLyrFile*>(patternio::LookupFile(h))->GetRing();
    EXPECT_EQ(ring.Slots(), 0u);
    EXPECT_EQ(ring.ReservedBytes(), 0u);
    EXPECT_NE(Log().find("EnableReadCache(" + std::to_string(c.slots) + ", 1) " + path + ": screen 1 declares " +
                         std::to_string(c.height) + " rows, its stored bytes hold 0 at most: 0 slots"),
              std::string::npos);
    CBuffer row(64);
    DWORD length = 0;
    // Without slots the row is read directly, and the strip must be refused for its size before it
    // is decoded.
    EXPECT_EQ(ORVFILE_ReadRowEx(h, 0, row, length, ROW_RAW), 0);
    EXPECT_NE(Log().find(c.refused), std::string::npos);
    ORVFILE_DeleteHandle(h);
  }
}

// Beside them, whole files of the test's writer and of other programs, plain
// and coded: every slot asked is made, each as wide as a row, and the rows
// read as the plain file holds them.
TEST_F(LayerTiffTest, TheReadCacheOfAWholeFileHasEverySlotAsked) {
  std::vector<std::string> paths;
  // The numbers are TIFF compression codes: 1 is none, 5 LZW, 8 Deflate and 32773 PackBits.
  const std::pair<const char*, int> own[] = {{"plain.lyr", 1}, {"lzw.lyr", 5}, {"zip.lyr", 8}, {"packed.lyr", 32773}};
  for (const auto& [name, compression] : own) {
    paths.push_back(home_.File(name));
    // The Deflate file puts all 400 rows into one strip. The others use seven rows per strip,
    // which gives 57 full strips and a last one of a single row.
    layerfix::WriteLayer(paths.back(), {Page{"a", 20, 400, {}, compression == 8 ? 400u : 7u, compression}});
  }
  const std::string pgm = home_.File("g.pgm"), magick = home_.File("magick.lyr"), copied = home_.File("tiffcp.lyr");
  ASSERT_TRUE(orvtest::RunProgram({"convert", "-size", "20x400", "gradient:black-white", "-depth", "8", pgm}))
      << "ImageMagick is missing: scripts/setup installs it";
  ASSERT_TRUE(orvtest::RunProgram({"convert", pgm, "-compress", "Zip", "-depth", "8", "-type", "Grayscale",
                                   "tiff:" + magick}));
  // Recodes the ImageMagick file with PackBits in strips of three rows, so it needs that file
  // first. The pixels stay the same, only their storage differs.
  ASSERT_TRUE(orvtest::RunProgram({"tiffcp", "-c", "packbits", "-r", "3", magick, copied}));
  // The order matters: the loop below fills magickRows from the first of these two files and
  // compares the second with it.
  paths.push_back(magick);
  paths.push_back(copied);
  std::vector<std::string> magickRows;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    HORV h = Open(path, 1);
    ASSERT_EQ(ORVFILE_EnableReadCache(h, 400, 1), 0u);
    const CLayerRowRing& ring = static_cast<CLyrFile*>(patternio::LookupFile(h))->GetRing();
    EXPECT_EQ(ring.Slots(), 400u);
    // The bound leaves room for one row more than the 400 slots, and for 150 bytes and the
    // buffer's slack beside the 20 pixels of each.
    EXPECT_LE(ring.ReservedBytes(), 401u * (20 + 150 + CBuffer::kSlack));
    const bool ours = path != magick && path != copied;
    CBuffer row(64);
    DWORD length = 0;
    for (DWORD r = 0; r < 400; ++r) {
      ASSERT_EQ(ORVFILE_ReadRowEx(h, r, row, length, ROW_RAW), 1) << "row " << r;
      ASSERT_EQ(length, 20u);
      const std::string bytes(reinterpret_cast<const char*>(row.GetData()), length);
      // The test's own files are checked against PixelOf. The gradient has no such formula here,
      // so its rows as read from the ImageMagick file become the reference for the tiffcp copy.
      if (ours) {
        for (uint32_t x = 0; x < 20; ++x) ASSERT_EQ(row.GetData()[x], layerfix::PixelOf(0, r, x)) << r << ", " << x;
      } else if (path == magick) {
        magickRows.push_back(bytes);
      } else {
        ASSERT_EQ(bytes, magickRows[r]) << "row " << r;
      }
    }
    ORVFILE_DeleteHandle(h);
  }
}

// The header read derives values of its own (the power from the power
// factor, the raster type, repeat width, X resolution, circumference): a
// close without changes must not store them over the laser settings.
TEST_F(LayerTiffTest, AnOpenAndCloseWithoutChangesKeepsTheFileByteForByte) {
  // Sets far more fields than the initial record has, including a raster type of 3 instead of 1,
  // so that a derived value written over a stored one changes the bytes.
  Record own = layerfix::InitialRecord();
  own.F64(16, 8.0).F64(24, 5.0).F64(40, 30.0).F64(48, 40.0).F64(64, 6.0).F64(72, 7.0).F64(88, 500.0);
  own.U32(84, 1).F64(104, 12.0).F64(144, 5.5).F64(160, 80.0).U16(180, 3).Text(998, "own values");
  const std::string path = home_.File("own.lyr");
  layerfix::WriteLayer(path, {Page{"cyan", 20, 9, {layerfix::InitialRecord(), own, layerfix::InitialRecord()}, 4, 1},
                              Page{"magenta", 14, 6, {}, 4, 1}});
  const std::string before = orvtest::ReadFile(path);
  HORV h = Open(path, 0);
  EXPECT_DOUBLE_EQ(Param(h, KGV_POWER_FACTOR), 100.0);
  // Going to the other screen and back gives the handle further occasions to store something.
  // Neither these nor the close may write, and the page without records must not receive any.
  ORVFILE_SetSchablonenindex(h, 2);
  ORVFILE_SetSchablonenindex(h, 1);
  ASSERT_EQ(ORVFILE_CloseORVEx(h), 1);
  // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
  EXPECT_TRUE(orvtest::ReadFile(path) == before) << "the file changed";

  // A change stores that value and nothing the read derived.
  h = Open(path, 0);
  ORVFILE_SetParameter(h, KGV_ENG_SPEED, 7.25, 1);
  ASSERT_EQ(ORVFILE_CloseORVEx(h), 1);
  Record expected = own;
  // The fixture left offsets 0 and 4 at zero, and the write fills in 9 rows and 20 pixels. With
  // the new speed at 144 these are the only differences allowed.
  expected.U32(0, 9).U32(4, 20).F64(144, 7.25);  // the rows and pixels as the component gives them
  const std::vector<Record> stored = layerfix::ReadRecords(path, 0);
  ASSERT_EQ(stored.size(), 3u);
  // Gathers the offsets of all differing bytes, so a failure names the fields concerned instead of
  // stopping at the first.
  std::string differ;
  for (size_t at = 0; at < expected.bytes.size(); ++at)
    if (stored[1].bytes[at] != expected.bytes[at]) differ += std::to_string(at) + " ";
  EXPECT_EQ(differ, "") << "bytes of the record that differ";
  // Only screen 1 was changed this time. A page without records gets them when its own parameters
  // are set, as in the first test, not when a neighbouring page is stored.
  EXPECT_TRUE(layerfix::ReadRecords(path, 1).empty()) << "the page without records got them";
}

}  // namespace
