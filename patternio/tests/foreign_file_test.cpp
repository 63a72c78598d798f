// Foreign images through the exports: pictures written by the test in each
// format, their rows under every turn and mirror, the parameter tag written
// into a TIFF without touching its pixels, resolutions, and the failures.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "image_fixture.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "progressbox/progressbox.h"
#include "orv/machine_records.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "test_home.h"
#include "units/speed_conversions.h"

namespace {

using imagefix::Picture;
using imagefix::TiffPage;

// Setup indexes the turn test passes to HDWSETUP_SetSetupValue: flip and reverse reach a load
// through the setup, not through the arguments of ORVFILE_LoadImage.
constexpr int kSetupFlip = 26, kSetupReverse = 27;

// Tests write a picture into the temporary home, take a handle from Open, load it, then compare
// Rows and Param with what they wrote. Handles from Open belong to the fixture, so a test must not
// delete them itself. A handle taken directly from ORVFILE_GetHandle has to be added to handles_
// to be released.
class ForeignTest : public orvtest::HomeTest {
 protected:
  // Uses EXPECT because gtest's ASSERT macros cannot return from a function that yields a value.
  // The handle is therefore stored and returned even when the open failed, and the destructor
  // still releases it. Tests that write parameters back pass 0 for readOnly.
  HORV Open(const std::string& path, int readOnly = 1) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_NE(h, 0u);
    EXPECT_EQ(ORVFILE_OpenORVEx(h, readOnly, PARSET_ENGRAVER), 1) << path;
    handles_.push_back(h);
    return h;
  }
  // Runs before the base class is destroyed, also after an ASSERT has left a test early.
  ~ForeignTest() override {
    for (HORV h : handles_) ORVFILE_DeleteHandle(h);
  }
  // The rows as delivered untranslated, as a picture of the expected size.
  static Picture Rows(HORV h, uint32_t width, uint32_t height, int bpp) {
    // The expected width and bit depth set the stride that each delivered row must have. Call this
    // only after the load, because loading with greying can change the row length.
    Picture out{width, height, bpp, {}};
    CBuffer buffer(ORVFILE_GetRowlen(h, 0) + 16);
    for (uint32_t y = 0; y < height; ++y) {
      // Reset for each row, so a read that fails without setting it cannot pass with the length of
      // the row before.
      DWORD length = 0;
      EXPECT_EQ(ORVFILE_ReadRowEx(h, y, buffer, length, ROW_RAW), 1) << "row " << y;
      EXPECT_EQ(length, out.Stride());
      // Adds a full stride even when a check above failed, so the picture keeps its size and later
      // rows stay at their places.
      out.pixels.insert(out.pixels.end(), buffer.GetData(), buffer.GetData() + out.Stride());
    }
    return out;
  }
  static double Param(HORV h, KGVINDEX index) {
    // The result of the call is not checked. If the call leaves the value alone, -1 comes back and
    // the comparison in the test fails.
    double value = -1;
    ORVFILE_GetParameter(h, index, value);
    return value;
  }
  static std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }

  std::vector<HORV> handles_;
};

// Loads 3 pictures under 4 angles, 2 flips and 2 reverses, 48 loads in all. The sides of each
// picture differ, so exchanged width and height show up, and the 13 pixel rows of one bit end
// inside a byte, which catches mirrors that move the spare bits into the picture.
TEST_F(ForeignTest, RowsFollowEveryTurnFlipAndReverse) {
  struct Case {
    Picture picture;
    int photometric;
  };
  // The second number is the TIFF photometric value: 1 is min-is-black, 0 min-is-white, 2 RGB.
  const Case cases[] = {{imagefix::Pattern(7, 5, 8), 1}, {imagefix::Pattern(13, 5, 1), 0}, {imagefix::Pattern(5, 3, 24), 2}};
  for (const Case& c : cases) {
    const std::string path = home_.File("turn" + std::to_string(c.picture.bpp) + ".tif");
    imagefix::WriteTiff(path, {TiffPage{c.picture, c.photometric}});
    for (int angle : {0, 90, 180, 270})
      for (bool flip : {false, true})
        for (bool reverse : {false, true}) {
          const std::string what = std::to_string(c.picture.bpp) + " bits, angle " + std::to_string(angle) +
                                   (flip ? " flip" : "") + (reverse ? " reverse" : "");
          // Angle and mirrors are set before the file is opened, and the load itself gets angle 0,
          // so the whole turn comes from the setup.
          rigsetup::SetExternalRotationAngle(angle);
          HDWSETUP_SetSetupValue(kSetupFlip, flip);
          HDWSETUP_SetSetupValue(kSetupReverse, reverse);
          HORV h = Open(path);
          ASSERT_EQ(ORVFILE_LoadImage(h, 0, false, false), 1) << what;
          const Picture want = imagefix::Transformed(c.picture, angle, flip, reverse);
          EXPECT_EQ(Rows(h, want.width, want.height, want.bpp).pixels, want.pixels) << what;
          // The pairs are exchanged for 0 and 180 degrees.
          EXPECT_EQ(Param(h, KGV_PIXEL_X), angle % 180 == 0 ? c.picture.height : c.picture.width) << what;
        }
  }
}

TEST_F(ForeignTest, RotatingALoadedImageTurnsByTheDifferenceAndRefusesOddAngles) {
  const Picture p = imagefix::Pattern(6, 4, 8);
  const std::string path = home_.File("again.tif");
  imagefix::WriteTiff(path, {TiffPage{p, 1}});
  HORV h = Open(path);
  ASSERT_EQ(ORVFILE_LoadImage(h, 0, false, false), 1);
  // Each wanted picture is made from the unturned original, so the angle given is the final
  // position and not a further turn. Going from 0 through 90 and 180 back to 90 needs turns of
  // +90, +90 and -90.
  for (int angle : {90, 180, 90}) {
    ASSERT_EQ(ORVFILE_LoadImage(h, angle, false, true), 1);
    const Picture want = imagefix::Transformed(p, angle, false, false);
    EXPECT_EQ(Rows(h, want.width, want.height, 8).pixels, want.pixels) << angle;
  }
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_LoadImage(h, 45, false, true), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_IMAGE_LIBRARY);
}

// Min-is-white and min-is-black files of one picture give the same rows, 1
// for black, with the bits behind the last pixel clear.
TEST_F(ForeignTest, OneBitRowsAreTheSameForBothPolarities) {
  // 1000 pixels fill 125 bytes exactly; 13 pixels take 2 bytes and leave 3 bits over.
  for (uint32_t width : {1000u, 13u}) {
    const Picture p = imagefix::Pattern(width, 500, 1);
    Picture inverted = p;
    const unsigned used = width % 8;
    for (size_t i = 0; i < inverted.pixels.size(); ++i) {
      inverted.pixels[i] = static_cast<uint8_t>(~inverted.pixels[i]);
      // Inverting sets the spare bits, which must be clear again for a well-formed row. For 13
      // pixels used is 5 and the mask 0xFF << 3 keeps the upper five bits of each row's second
      // byte. With used at 0 the mask would become 0 and wipe a full last byte, so that case is
      // left out.
      if (used && (i + 1) % p.Stride() == 0) inverted.pixels[i] &= static_cast<uint8_t>(0xFF << (8 - used));
    }
    const std::string white = home_.File("white.tif"), black = home_.File("black.tif");
    imagefix::WriteTiff(white, {TiffPage{p, 0}});
    imagefix::WriteTiff(black, {TiffPage{inverted, 1}});
    for (const std::string& path : {white, black}) {
      HORV h = Open(path);
      EXPECT_EQ(ORVFILE_GetFiletype(h), FT_FOREIGN_1BIT);
      // Greying is asked for here, yet a one-bit picture keeps its packed rows of one bit a pixel.
      ASSERT_EQ(ORVFILE_LoadImage(h, 0, true, false), 1);
      EXPECT_EQ(ORVFILE_GetRowlen(h, 0), (width + 7) / 8);
      EXPECT_EQ(Rows(h, width, 500, 1).pixels, p.pixels) << path << " " << width;
      if (width == 1000) {
        // 125 bytes a row times 500 rows.
        EXPECT_EQ(ORVFILE_GetRealPatternLength(h), 62500u);
      }
    }
  }
}

TEST_F(ForeignTest, GreyPaletteAndColourFilesLoadInEveryFormat) {
  const Picture grey = imagefix::Pattern(9, 6, 8), colour = imagefix::Pattern(5, 4, 24);
  Picture whiteZero = grey;
  // With photometric 0 the value 0 means white, so the file holds 255 - b and the load has to turn
  // it back into the grey picture.
  for (uint8_t& b : whiteZero.pixels) b = static_cast<uint8_t>(255 - b);
  std::vector<uint8_t> ramp(256 * 3);
  // Entry n of the palette becomes (n, n, n), since i / 3 is the same for its three bytes. A
  // pixel's index is then also its grey value.
  for (int i = 0; i < 768; ++i) ramp[i] = static_cast<uint8_t>(i / 3);
  const Picture bits = imagefix::Pattern(13, 5, 1);
  imagefix::WriteTiff(home_.File("white0.tif"), {TiffPage{whiteZero, 0}});
  imagefix::WriteTiff(home_.File("pal.tif"), {TiffPage{grey, 3}});
  imagefix::WriteBmp(home_.File("grey.bmp"), grey, ramp, false);
  imagefix::WriteBmp(home_.File("top.bmp"), grey, ramp, true);
  imagefix::WriteBmp(home_.File("colour.bmp"), colour, {}, false);
  // Entry 0 is white and entry 1 black, which matches the rule that a 1 bit is black, so the rows
  // come back unchanged.
  imagefix::WriteBmp(home_.File("bits.bmp"), bits, {255, 255, 255, 0, 0, 0}, false);
  imagefix::WritePng(home_.File("grey.png"), grey, 0);
  struct Case {
    const char* name;
    const Picture* want;
    FILETYPE type;
  };
  // The palette TIFF is expected to give the grey picture too: without greying its rows hold the
  // palette indexes, not the colours behind them.
  const Case cases[] = {
      {"white0.tif", &grey, FT_FOREIGN_8BIT}, {"pal.tif", &grey, FT_FOREIGN_8BIT},
      {"grey.bmp", &grey, FT_FOREIGN_8BIT},   {"top.bmp", &grey, FT_FOREIGN_8BIT},
      {"colour.bmp", &colour, FT_FOREIGN_24BIT}, {"bits.bmp", &bits, FT_FOREIGN_1BIT},
      {"grey.png", &grey, FT_FOREIGN_8BIT},
  };
  for (const Case& c : cases) {
    HORV h = Open(home_.File(c.name));
    EXPECT_EQ(ORVFILE_GetFiletype(h), c.type) << c.name;
    ASSERT_EQ(ORVFILE_LoadImage(h, 0, false, false), 1) << c.name;
    EXPECT_EQ(Rows(h, c.want->width, c.want->height, c.want->bpp).pixels, c.want->pixels) << c.name;
  }
  // The palette's picture greyed: red is 255 - i, green i, blue i / 2.
  HORV h = Open(home_.File("pal.tif"));
  ASSERT_EQ(ORVFILE_LoadImage(h, 0, true, false), 1);
  const Picture greyed = Rows(h, grey.width, grey.height, 8);
  for (size_t i = 0; i < grey.pixels.size(); ++i) {
    const int v = grey.pixels[i];
    // The weights add up to 1000. For v = 100 the colour is (155, 100, 50), and (46345 + 58700 +
    // 5700) / 1000 gives 110. One step either way is allowed for rounding.
    EXPECT_NEAR(greyed.pixels[i], ((255 - v) * 299 + v * 587 + (v / 2) * 114) / 1000, 1) << i;
  }
  // A JPEG is lossy: its rows are near the picture's.
  imagefix::WriteJpeg(home_.File("grey.jpg"), grey, 0, 0);
  HORV j = Open(home_.File("grey.jpg"));
  ASSERT_EQ(ORVFILE_LoadImage(j, 0, false, false), 1);
  // Only the number of bytes is compared, not their values.
  EXPECT_EQ(Rows(j, grey.width, grey.height, 8).pixels.size(), grey.pixels.size());
}

// Each format is written in its own unit and must arrive as pixels per millimetre: 100 per cm is
// 10, 508 per inch is 508 / 25.4 = 20, 20000 per metre is 20, 50 per cm is 5 and 5000 per metre is
// 5. A TIFF given no resolution is expected to report 10.
TEST_F(ForeignTest, ResolutionsComeFromEachFormatsOwnField) {
  const Picture grey = imagefix::Pattern(8, 4, 8);
  imagefix::WriteTiff(home_.File("cm.tif"), {TiffPage{grey, 1, 100, 100, 3}});
  imagefix::WriteTiff(home_.File("inch.tif"), {TiffPage{grey, 1, 508, 508, 2}});
  imagefix::WriteTiff(home_.File("none.tif"), {TiffPage{grey, 1}});
  imagefix::WritePng(home_.File("res.png"), grey, 20000);
  imagefix::WriteJpeg(home_.File("res.jpg"), grey, 2, 50);
  imagefix::WriteBmp(home_.File("res.bmp"), grey, std::vector<uint8_t>(768), false, 5000);
  const std::pair<const char*, double> cases[] = {{"cm.tif", 10.0},  {"inch.tif", 20.0}, {"none.tif", 10.0},
                                                  {"res.png", 20.0}, {"res.jpg", 5.0},   {"res.bmp", 5.0}};
  for (const auto& [name, perMm] : cases) {
    HORV h = Open(home_.File(name));
    EXPECT_NEAR(Param(h, KGV_RES_X), perMm, 0.01) << name;
    EXPECT_NEAR(Param(h, KGV_RES_Y), perMm, 0.01) << name;
  }
}

// The tag goes in without the picture being saved again: pixels and the
// second page stay byte for byte, and a new open reads the parameters back.
TEST_F(ForeignTest, WrittenTagKeepsPixelsAndPagesAndReadsBack) {
  const std::string path = home_.File("two.tif");
  imagefix::WriteTiff(path, {TiffPage{imagefix::Pattern(10, 6, 8), 1, 100, 100, 3},
                             TiffPage{imagefix::Pattern(4, 3, 8), 1}});
  // Taken before the file is opened for writing, as the reference for both pages after the tag is
  // stored.
  const auto page0 = imagefix::ReadTiffPixels(path, 0), page1 = imagefix::ReadTiffPixels(path, 1);
  HDWSETUP_SetSetupValue(SETUP_WRITE_FOREIGN_FILE, 1);
  HORV h = Open(path, 0);
  // Opening for writing alone must not add the tag.
  EXPECT_TRUE(imagefix::ReadTiffTag(path).empty());
  const DWORD pixelX = static_cast<DWORD>(Param(h, KGV_PIXEL_X));
  ASSERT_EQ(ORVFILE_SetParameter(h, KGV_RASTER_THRESHOLD, WORD{77}, WORD{1}), 1);
  // Derived from the present value, so the stored speed is sure to differ from what an untagged
  // file would give.
  const double speed = Param(h, KGV_ENG_SPEED) + 1.0;
  ASSERT_EQ(ORVFILE_SetParameter(h, KGV_ENG_SPEED, speed, WORD{1}), 1);
  ASSERT_EQ(ORVFILE_KGVToHeader(h, PARSET_ENGRAVER), 1);
  EXPECT_EQ(Param(h, KGV_PIXEL_X), pixelX);  // the set itself is not exchanged
  // With the setup against writing pictures nothing is stored, and said.
  HDWSETUP_SetSetupValue(SETUP_WRITE_FOREIGN_FILE, 0);
  ORVERROR_ClearError();
  // The refusal must also leave the file without a tag, which the read below checks before writing
  // is allowed again.
  EXPECT_EQ(ORVFILE_WriteHeader(h), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
  EXPECT_TRUE(imagefix::ReadTiffTag(path).empty());
  HDWSETUP_SetSetupValue(SETUP_WRITE_FOREIGN_FILE, 1);
  ASSERT_EQ(ORVFILE_WriteHeader(h), 1);

  const std::vector<uint8_t> tag = imagefix::ReadTiffTag(path);
  ASSERT_EQ(tag.size(), 704u);
  double storedSpeed = 0;
  // Copied out because a double at an offset in a byte vector need not be aligned for direct
  // access.
  std::memcpy(&storedSpeed, tag.data() + 112, 8);
  EXPECT_DOUBLE_EQ(storedSpeed, Param(h, KGV_ENG_SPEED));
  // The threshold is two bytes, low byte first.
  EXPECT_EQ(tag[148] | tag[149] << 8, 77);
  EXPECT_EQ(imagefix::ReadTiffPixels(path, 0), page0);
  EXPECT_EQ(imagefix::ReadTiffPixels(path, 1), page1);

  HORV again = Open(path);
  EXPECT_EQ(Param(again, KGV_RASTER_THRESHOLD), 77);
  EXPECT_DOUBLE_EQ(Param(again, KGV_ENG_SPEED), Param(h, KGV_ENG_SPEED));
  // The X pixel count survives the way into the tag and back, so a round trip does not leave X and
  // Y exchanged.
  EXPECT_EQ(Param(again, KGV_PIXEL_X), pixelX);
}

TEST_F(ForeignTest, APlotterTakesThePlotTimeOfTheTagsValues) {
  // Static, so the object outlives the pointer handed over in the next line.
  static SMASCHINENTYPE plotter{2, 0, MASCHINENGRUPPE_PLOTTER, 37};
  ORVDEVIC_OverrideMaschinenTypeForTests(&plotter);
  std::vector<uint8_t> tag(704, 0);
  const auto put = [&tag](size_t at, double value) { std::memcpy(tag.data() + at, &value, 8); };
  put(112, 2.0);    // speed
  put(56, 600.0);   // circumference
  put(72, 100.0);   // width
  put(24, 10.0);    // X resolution: 1000 pixels; mode 0
  TiffPage page{imagefix::Pattern(8, 4, 8), 1};
  page.tag = tag;
  const std::string path = home_.File("plot.tif");
  imagefix::WriteTiff(path, {page});
  HORV h = Open(path);
  // The 1000 pixels are 10 per mm times the width of 100 from the tag. The picture itself is only
  // 8 pixels wide, so a plot time taken from its real size would not match.
  EXPECT_DOUBLE_EQ(Param(h, KGV_PLOT_TIME), patternio::PlotTime(2.0, 600.0, 1000, 0));
  // The override has to be taken back for the tests that follow. The checks before it are EXPECTs,
  // in Open as well, so a failed one does not skip this line.
  ORVDEVIC_OverrideMaschinenTypeForTests(nullptr);
}

TEST_F(ForeignTest, AGreyedPaletteImageOfFewBitsHasRowsOfAByteAPixel) {
  const std::string path = home_.File("palette4.tif");
  // Nine pixels of 4 bits are 36 bits, so a row takes 5 bytes and three rows take 15.
  Picture fourBits{9, 3, 4, std::vector<uint8_t>(15)};
  for (size_t i = 0; i < fourBits.pixels.size(); ++i) fourBits.pixels[i] = static_cast<uint8_t>(i * 37);
  imagefix::WriteTiff(path, {TiffPage{fourBits, 3}});
  rigsetup::SetExternalRotationAngle(0);
  HORV h = Open(path);
  EXPECT_EQ(ORVFILE_GetRowlen(h, 0), 5u);
  ASSERT_EQ(ORVFILE_LoadImage(h, 0, true, false), 1);
  // Greying turns each 4-bit index into one byte, so the row length grows from 5 to 9 with the
  // load. A buffer sized before the load would be too small.
  EXPECT_EQ(ORVFILE_GetRowlen(h, 0), 9u);
  CBuffer buffer(ORVFILE_GetRowlen(h, 0));
  DWORD length = 0;
  EXPECT_EQ(ORVFILE_ReadRowEx(h, 0, buffer, length, ROW_RAW), 1);
  EXPECT_EQ(length, 9u);
}

TEST_F(ForeignTest, ABmpIsNeverWrittenAndNothingForeignIsCreated) {
  const std::string path = home_.File("keep.bmp");
  imagefix::WriteBmp(path, imagefix::Pattern(8, 4, 24), {}, false);
  const std::string before = orvtest::ReadFile(path);
  // Writing pictures is allowed here, so the refusal below comes from the format and not from the
  // setup.
  HDWSETUP_SetSetupValue(SETUP_WRITE_FOREIGN_FILE, 1);
  HORV h = Open(path, 0);
  // Moving the parameters into the header still succeeds for a BMP; only storing them in the file
  // fails.
  EXPECT_EQ(ORVFILE_KGVToHeader(h, PARSET_ENGRAVER), 1);
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_WriteHeader(h), 0) << "a format without the tag stores nothing";
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_WRITE);
  EXPECT_EQ(orvtest::ReadFile(path), before);
  EXPECT_EQ(ORVFILE_CreateORV(h, 10, 10, 0, PUB_GREY8), 0);
  EXPECT_EQ(orvtest::ReadFile(path), before);
}

TEST_F(ForeignTest, CancelledGreyReductionFailsWithItsLogLine) {
  const std::string path = home_.File("colour.tif");
  imagefix::WriteTiff(path, {TiffPage{imagefix::Pattern(300, 300, 24), 2}});
  // The sink lives on this test's stack, so it must be unset before the test returns.
  progressbox::RecordingProgressSink sink;
  sink.cancelAt = 0;
  progressbox::SetProgressSink(&sink);
  HORV h = Open(path);
  ORVERROR_ClearError();
  EXPECT_EQ(ORVFILE_LoadImage(h, 0, true, false), 0);
  EXPECT_NE(Log().find("CForeign::LoadImage could not 'grayscale' the bitmap"), std::string::npos);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_IMAGE_LIBRARY);
  // The bitmap stays cancelled.
  EXPECT_EQ(ORVFILE_LoadImage(h, 0, true, false), 0);
  progressbox::SetProgressSink(nullptr);
}

TEST_F(ForeignTest, BadFilesAndRowsFailWithTheirTexts) {
  // The length is given because the text contains zero bytes. It is a little-endian TIFF header
  // whose directory offset, 8, points at the word garbage.
  orvtest::WriteFile(home_.File("bad.tif"), std::string("II*\0\x08\0\0\0garbage", 15));
  orvtest::WriteFile(home_.File("layers.psd"), "8BPS and the rest");
  imagefix::WriteBmp(home_.File("cut.bmp"), imagefix::Pattern(50, 50, 8), std::vector<uint8_t>(768), false);
  std::string cut = orvtest::ReadFile(home_.File("cut.bmp"));
  // Half the file still holds the headers and the palette, so it is the pixel data that comes up
  // short.
  orvtest::WriteFile(home_.File("cut.bmp"), cut.substr(0, cut.size() / 2));
  const std::pair<const char*, const char*> cases[] = {{"bad.tif", "damaged"},
                                                       {"layers.psd", "not supported"},
                                                       {"cut.bmp", "bmp: the pixels are cut off"},
                                                       {"missing.png", "not found"}};
  for (const auto& [name, text] : cases) {
    // Open is not used because it expects success. The handle is stored by hand so that the
    // destructor still releases it.
    HORV h = ORVFILE_GetHandle(home_.File(name).c_str());
    handles_.push_back(h);
    ORVERROR_ClearError();
    EXPECT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 0) << name;
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_IMAGE_LIBRARY) << name;
    EXPECT_NE(Log().find(text), std::string::npos) << name;
  }
  const std::string path = home_.File("rows.tif");
  imagefix::WriteTiff(path, {TiffPage{imagefix::Pattern(8, 4, 8), 1}});
  HORV h = Open(path);
  // A row of this picture is 8 bytes, so the second buffer is too short for it.
  CBuffer buffer(64), tiny(4);
  DWORD length = 0;
  EXPECT_EQ(ORVFILE_ReadRow(h, 0, buffer, length), 0);  // nothing loaded yet
  ASSERT_EQ(ORVFILE_LoadImage(h, 0, false, false), 1);
  EXPECT_EQ(ORVFILE_ReadRow(h, 3, buffer, length), 1);
  // Row 3 is the last of the four; row 4 lies just past the end.
  EXPECT_EQ(ORVFILE_ReadRow(h, 4, buffer, length), 0);
  EXPECT_EQ(ORVFILE_ReadRow(h, 0, tiny, length), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FILE_READ);
}

}  // namespace
