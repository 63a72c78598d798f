// Foreign images that promise more than they hold or are damaged: sizes the
// file cannot hold are refused before the memory for them is taken, a
// decoder's warning fails the load, and such a picture is never rewritten.

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "image_fixture.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"

namespace {

void Put32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>(v >> shift);
}

void PngChunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  Put32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A grey PNG that declares width x height and holds the compressed bytes of
// two rows.
std::string TinyPng(uint32_t width, uint32_t height) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  Put32(header, width);
  Put32(header, height);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
  PngChunk(png, "IHDR", header);
  const std::string rows(2 * (width + 1), '\0');
  std::vector<Bytef> packed(compressBound(static_cast<uLong>(rows.size())));
  uLongf size = static_cast<uLongf>(packed.size());
  compress(packed.data(), &size, reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()));
  PngChunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size));
  PngChunk(png, "IEND", "");
  return png;
}

// An 8-bit grey TIFF of one strip that declares width x height and holds the
// given stored bytes.
void WriteTiffStrip(const std::string& path, uint32_t width, uint32_t height, int compression, int bits,
                    int photometric, const std::vector<uint8_t>& stored) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(stored.data()), static_cast<tmsize_t>(stored.size()));
  TIFFWriteDirectory(tif);
  TIFFClose(tif);
}

std::vector<uint8_t> RawStrip(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  std::vector<uint8_t> raw;
  if (!tif) return raw;
  raw.resize(static_cast<size_t>(TIFFGetStrileByteCount(tif, 0)));
  TIFFReadRawStrip(tif, 0, raw.data(), static_cast<tmsize_t>(raw.size()));
  TIFFClose(tif);
  return raw;
}

// A JPEG whose frame header is made to declare width x height.
std::string JpegDeclaring(const std::string& path, uint16_t width, uint16_t height) {
  imagefix::WriteJpeg(path, imagefix::Pattern(16, 16, 8), 0, 1);
  std::string jpeg = orvtest::ReadFile(path);
  const size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) return jpeg;
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  jpeg[sof + 6] = static_cast<char>(height);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width);
  return jpeg;
}

// A G4 TIFF whose one strip lost its second half: libtiff only warns and
// fills the rows it cannot decode.
std::string CutFaxTiff(const orvtest::TempHome& home, const std::string& name) {
  const std::string whole = home.File("whole-" + name), path = home.File(name);
  imagefix::TiffPage page{imagefix::Pattern(64, 32, 1), 0};
  page.compression = COMPRESSION_CCITTFAX4;
  page.rowsPerStrip = 32;
  imagefix::WriteTiff(whole, {page});
  std::vector<uint8_t> raw = RawStrip(whole);
  raw.resize(raw.size() / 2);
  WriteTiffStrip(path, 64, 32, COMPRESSION_CCITTFAX4, 1, PHOTOMETRIC_MINISWHITE, raw);
  return path;
}

class ForeignDamagedTest : public orvtest::HomeTest {
 protected:
  static std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }
  // The load of the picture fails with the imaging error and the text.
  void ExpectLoadFails(const std::string& path, const std::string& text) {
    SCOPED_TRACE(path);
    HORV h = ORVFILE_GetHandle(path.c_str());
    ASSERT_NE(h, 0u);
    ASSERT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
    ORVERROR_ClearError();
    EXPECT_EQ(ORVFILE_LoadImage(h, 0, false, false), 0);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_IMAGE_LIBRARY);
    EXPECT_NE(Log().find(text), std::string::npos) << "no \"" << text << "\" in the log";
    ORVFILE_DeleteHandle(h);
  }
};

TEST_F(ForeignDamagedTest, SizesTheFileCannotHoldAreRefusedBeforeTheirMemoryIsTaken) {
  const std::string png = home_.File("huge.png");
  orvtest::WriteFile(png, TinyPng(60000, 60000));
  const std::string plain = home_.File("plain.tif"), packed = home_.File("packed.tif");
  WriteTiffStrip(plain, 60000, 60000, COMPRESSION_NONE, 8, PHOTOMETRIC_MINISBLACK, std::vector<uint8_t>(5000, 7));
  WriteTiffStrip(packed, 60000, 60000, COMPRESSION_ADOBE_DEFLATE, 8, PHOTOMETRIC_MINISBLACK,
                 std::vector<uint8_t>(5000, 7));
  const std::string jpeg = home_.File("huge.jpg");
  orvtest::WriteFile(jpeg, JpegDeclaring(jpeg, 16400, 64007));
  ASSERT_LT(orvtest::ReadFile(jpeg).size(), 1000u);
  for (const std::string& path : {png, plain, packed, jpeg}) ExpectLoadFails(path, "bytes cannot hold");
  EXPECT_NE(Log().find("16400 x 64007 pixels"), std::string::npos);

  // The same pictures at the sizes they hold load.
  orvtest::WriteFile(png, TinyPng(300, 2));
  WriteTiffStrip(plain, 100, 50, COMPRESSION_NONE, 8, PHOTOMETRIC_MINISBLACK, std::vector<uint8_t>(5000, 7));
  for (const std::string& path : {png, plain}) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    ASSERT_EQ(ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER), 1);
    EXPECT_EQ(ORVFILE_LoadImage(h, 0, false, false), 1) << path;
    ORVFILE_DeleteHandle(h);
  }
}

TEST_F(ForeignDamagedTest, ADecodersWarningFailsTheLoadWithItsText) {
  const std::string jpeg = home_.File("cut.jpg");
  imagefix::WriteJpeg(jpeg, imagefix::Pattern(64, 64, 8), 0, 1);
  const std::string whole = orvtest::ReadFile(jpeg);
  orvtest::WriteFile(jpeg, whole.substr(0, whole.size() * 6 / 10));
  ExpectLoadFails(jpeg, "Premature end of JPEG file");
  ExpectLoadFails(CutFaxTiff(home_, "cut.tif"), "Premature EOF");
}

TEST_F(ForeignDamagedTest, APictureThatDoesNotLoadIsNeverRewrittenAtClose) {
  HDWSETUP_SetSetupValue(SETUP_WRITE_FOREIGN_FILE, 1);
  const std::string path = CutFaxTiff(home_, "keep.tif");
  const std::string before = orvtest::ReadFile(path);
  for (bool load : {true, false}) {
    SCOPED_TRACE(load ? "after a failed load" : "never loaded");
    HORV h = ORVFILE_GetHandle(path.c_str());
    ASSERT_EQ(ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER), 1);
    if (load) {
      EXPECT_EQ(ORVFILE_LoadImage(h, 0, false, false), 0);
    }
    ORVFILE_SetParameter(h, KGV_ENG_SPEED, 5.5, 1);  // something to write back
    ORVERROR_ClearError();
    EXPECT_EQ(ORVFILE_CloseORVEx(h), 0) << "the edit was not stored";
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_IMAGE_LIBRARY);
    EXPECT_EQ(ORVFILE_DeleteHandle(h), 1);
    EXPECT_TRUE(orvtest::ReadFile(path) == before) << "the picture was rewritten";
  }
  EXPECT_NE(Log().find("the picture does not load, its parameters are not written"), std::string::npos);
}

}  // namespace
