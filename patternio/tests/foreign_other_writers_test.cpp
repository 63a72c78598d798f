// Foreign images that ImageMagick and libtiff's tools wrote, read row by row
// through the foreign class and compared with ImageMagick's own decoding:
// 1-bit rows give 1 for black whatever the file's polarity or bit order.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "rigsetup/rigsetup.h"
#include "run_program.h"
#include "test_home.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A width of 29 is no multiple of 8, so a 1-bit row takes 4 bytes with 3 pad bits and wrong
// padding shows in the comparison.
constexpr uint32_t kWidth = 29, kHeight = 13;

class ForeignOtherWritersTest : public orvtest::HomeTest {
 protected:
  std::string File(const std::string& name) const { return home_.File(name); }
  static bool Run(const std::vector<std::string>& args) { return orvtest::RunProgram(args).has_value(); }
  // convert writes bare samples to its standard output: one byte a pixel for gray, three for rgb,
  // with no header and no row padding. A failed run gives nullopt.
  static std::optional<Bytes> Decoded(const std::string& path, const char* form) {
    auto raw = orvtest::RunProgram({"convert", path, "-depth", "8", std::string(form) + ":-"});
    if (!raw) return std::nullopt;
    return Bytes(raw->begin(), raw->end());
  }
  // The rows as the class delivers them, untranslated and unturned.
  static Bytes Rows(const std::string& path, int bpp) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    Bytes rows;
    // If the open or the load fails, the rows stay empty and the caller's comparison fails, while
    // the handle is still deleted below.
    if (ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER) == 1 && ORVFILE_LoadImage(h, 0, false, false) == 1) {
      // This gives 4 bytes at 1 bit, 29 at 8 bits and 87 at 24 bits. Rows are packed to the byte,
      // not aligned to 4 as in a BMP.
      const DWORD stride = (kWidth * bpp + 7) / 8;
      EXPECT_EQ(ORVFILE_GetRowlen(h, 0), stride);
      CBuffer buffer(stride + 16);
      for (DWORD y = 0; y < kHeight; ++y) {
        DWORD length = 0;
        EXPECT_EQ(ORVFILE_ReadRowEx(h, y, buffer, length, ROW_RAW), 1) << "row " << y;
        rows.insert(rows.end(), buffer.GetData(), buffer.GetData() + stride);
      }
    }
    ORVFILE_DeleteHandle(h);
    return rows;
  }
};

// ImageMagick's grey bytes as 1-bit rows, 1 for black, pad bits 0.
Bytes Bits(const Bytes& grey) {
  const size_t stride = (kWidth + 7) / 8;
  Bytes rows(stride * kHeight, 0);
  // Pixel 10 goes into byte 1 under the mask 0x80 >> 2 = 0x20, leftmost pixel in the highest bit.
  // The grey bytes must number at least kWidth * kHeight.
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      if (grey[y * kWidth + x] < 128) rows[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return rows;
}

TEST_F(ForeignOtherWritersTest, RowsReadAsTheToolsDecodeThem) {
  rigsetup::SetExternalRotationAngle(0);
  std::string ppm = "P6 " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 255\n";
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      // The three channels follow different formulas, so swapped or shifted channels show. Pixel
      // (0, 0) is 0, 60, 250; red and green wrap at 256, while blue falls from 250 to 26 without
      // wrapping.
      ppm += static_cast<char>((x * 9 + y * 5) & 0xFF);
      ppm += static_cast<char>((x * y * 3 + 60) & 0xFF);
      ppm += static_cast<char>((250 - x * 8) & 0xFF);
    }
  // The unnamed stream closes at the end of this statement, so the file is complete before convert
  // reads it.
  std::ofstream(File("src.ppm"), std::ios::binary) << ppm;
  ASSERT_TRUE(Run({"convert", File("src.ppm"), "-colorspace", "gray", "-threshold", "50%", "-monochrome",
                   File("bw.pbm")}))
      << "ImageMagick is missing: scripts/setup installs it";
  // The two uncompressed TIFFs are the sources that the tiffcp cases below rewrite, so they must
  // exist before the loop.
  ASSERT_TRUE(Run({"convert", File("bw.pbm"), "-compress", "None", File("bw.tif")}));
  ASSERT_TRUE(Run({"convert", File("src.ppm"), "-compress", "None", File("rgb.tif")}));
  struct Case {
    const char* name;
    std::vector<std::string> command;
    int bpp;
  } cases[] = {
      {"g4-white.tif", {"convert", File("bw.pbm"), "-compress", "Group4", File("g4-white.tif")}, 1},
      {"g3-black.tif", {"tiffcp", "-c", "g3", File("bw.tif"), File("g3-black.tif")}, 1},
      {"fill2.tif", {"tiffcp", "-f", "lsb2msb", File("bw.tif"), File("fill2.tif")}, 1},
      {"bits.bmp", {"convert", File("bw.pbm"), "-type", "bilevel", "BMP3:" + File("bits.bmp")}, 1},
      {"grey.tif", {"convert", File("src.ppm"), "-colorspace", "gray", "-compress", "LZW", File("grey.tif")}, 8},
      {"grey.png", {"convert", File("src.ppm"), "-colorspace", "gray", File("grey.png")}, 8},
      {"grey.jpg", {"convert", File("src.ppm"), "-colorspace", "gray", "-interlace", "Plane", File("grey.jpg")}, 8},
      {"planar.tif", {"tiffcp", "-p", "separate", File("rgb.tif"), File("planar.tif")}, 24},
      {"jpeg.tif", {"tiffcp", "-c", "jpeg", File("rgb.tif"), File("jpeg.tif")}, 24},
      {"rgb.bmp", {"convert", File("src.ppm"), "BMP3:" + File("rgb.bmp")}, 24},
      {"rgb.png", {"convert", File("src.ppm"), File("rgb.png")}, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Run(c.command)) << c.command[0] << " failed";
    // The reference is decoded from the case's own file, not from src.ppm, so what JPEG loses is
    // missing on both sides. 1-bit files are decoded as grey bytes too and packed by Bits
    // afterwards.
    const std::optional<Bytes> decoded = Decoded(File(c.name), c.bpp == 24 ? "rgb" : "gray");
    ASSERT_TRUE(decoded.has_value());
    const Bytes want = c.bpp == 1 ? Bits(*decoded) : *decoded;
    EXPECT_EQ(Rows(File(c.name), c.bpp), want);
  }
}

}  // namespace
