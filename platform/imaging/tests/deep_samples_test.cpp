// TIFFs of 16-bit colour as ImageMagick, GraphicsMagick, netpbm and libvips
// write them from a 16-bit picture (RGB, RGB with alpha, CMYK), and copies
// in planes and with LZW and its predictor by libtiff's tools: each reads as
// the same writer's 8-bit copy of the picture. Samples of another kind than
// unsigned integers are refused by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "imaging/imaging.h"
#include "run_program.h"
#include "test_home.h"
#include "writer_pictures.h"

namespace {

using imagingtest::Bytes;
using imagingtest::kHeight;
using imagingtest::kWidth;

// The picture's 16-bit samples: low bytes of every value, so that a writer's
// rounding to 8 bits and the top byte differ; alpha 0, half and whole in
// turn, so that colour multiplied by alpha shows.
uint16_t Sample(uint32_t x, uint32_t y, int c) {
  switch (c) {
    case 0: return static_cast<uint16_t>(x * 1789 + y * 4091 + 0x80);
    case 1: return static_cast<uint16_t>(x * y * 2671 + 17000);
    case 2: return static_cast<uint16_t>(65535 - x * 1777 - y * 13);
  }
  constexpr uint16_t kAlpha[] = {0, 32768, 65535};
  return kAlpha[(x + y) % 3];
}

// As netpbm reads them: RGB as P6, RGB with alpha as a PAM.
std::string Picture(bool alpha) {
  const int channels = alpha ? 4 : 3;
  std::string out = alpha ? "P7\nWIDTH " + std::to_string(kWidth) + "\nHEIGHT " + std::to_string(kHeight) +
                                "\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                          : "P6 " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 65535\n";
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      for (int c = 0; c < channels; ++c) {
        out += static_cast<char>(Sample(x, y, c) >> 8);
        out += static_cast<char>(Sample(x, y, c) & 0xFF);
      }
  return out;
}

class DeepSamplesTest : public orvtest::HomeTest {
 protected:
  void SetUp() override {
    std::ofstream(File("rgb.ppm"), std::ios::binary) << Picture(false);
    std::ofstream(File("rgba.pam"), std::ios::binary) << Picture(true);
  }
  std::string File(const std::string& name) const { return home_.File(name); }
  // Runs a command line in which "@name" stands for the file in the home folder.
  bool Run(std::string command) const {
    for (size_t at; (at = command.find('@')) != std::string::npos;) {
      const size_t end = std::min(command.find(' ', at), command.size());
      command.replace(at, end - at, "'" + File(command.substr(at + 1, end - at - 1)) + "'");
    }
    return orvtest::RunProgram({"sh", "-c", command}).has_value();
  }
  static std::optional<Bytes> Loaded(const std::string& path) {
    imaging::Bitmap bitmap;
    const int result = bitmap.Load(path);
    EXPECT_EQ(result, imaging::kSuccess) << path << ": " << imaging::ErrorText(result);
    if (result != imaging::kSuccess) return std::nullopt;
    EXPECT_EQ(bitmap.BitsPerPixel(), 24);
    EXPECT_EQ(bitmap.Width(), kWidth);
    EXPECT_EQ(bitmap.Height(), kHeight);
    if (bitmap.BitsPerPixel() != 24 || bitmap.Width() != kWidth || bitmap.Height() != kHeight) return std::nullopt;
    return imagingtest::LoadedRgb(bitmap, bitmap.Palette());
  }
};

// Within tolerance of want; names the first pixel that is not.
::testing::AssertionResult Near(const Bytes& got, const Bytes& want, int tolerance) {
  for (size_t at = 0; at < want.size(); at += 3)
    for (int c = 0; c < 3; ++c)
      if (std::abs(got[at + c] - want[at + c]) > tolerance)
        return ::testing::AssertionFailure()
               << "pixel " << at / 3 % kWidth << ", " << at / 3 / kWidth << ": " << int{got[at]} << " "
               << int{got[at + 1]} << " " << int{got[at + 2]} << ", wanted " << int{want[at]} << " "
               << int{want[at + 1]} << " " << int{want[at + 2]};
  return ::testing::AssertionSuccess();
}

TEST_F(DeepSamplesTest, SixteenBitColourReadsAsItsEightBitCopy) {
  struct Made {
    const char* deep;
    const char* makeDeep;
    const char* eight;      // the same writer's 8-bit copy of the picture
    const char* makeEight;  // or none: made before
    // RGB: the picture's top bytes, as 16-bit PNG and grey read, where the
    // writers round. Inks: a level of each of two may make two of a colour.
    int tolerance;
  } made[] = {
      {"im48.tif", "convert @rgb.ppm @im48.tif", "im24.tif", "convert @rgb.ppm -depth 8 @im24.tif", 1},
      {"im64.tif", "convert @rgba.pam @im64.tif", "im32.tif", "convert @rgba.pam -depth 8 @im32.tif", 1},
      {"im-cmyk64.tif", "convert @rgb.ppm -colorspace CMYK @im-cmyk64.tif", "im-cmyk32.tif",
       "convert @rgb.ppm -colorspace CMYK -depth 8 @im-cmyk32.tif", 2},
      {"gm48.tif", "gm convert @rgb.ppm @gm48.tif", "gm24.tif", "gm convert @rgb.ppm -depth 8 @gm24.tif", 1},
      {"gm64.tif", "gm convert @rgba.pam @gm64.tif", "gm32.tif", "gm convert @rgba.pam -depth 8 @gm32.tif", 1},
      {"gm-cmyk64.tif", "gm convert @rgb.ppm -colorspace CMYK @gm-cmyk64.tif", "gm-cmyk32.tif",
       "gm convert @rgb.ppm -colorspace CMYK -depth 8 @gm-cmyk32.tif", 2},
      // netpbm writes no ExtraSamples tag: libtiff takes the fourth sample for an extra one.
      {"pnm48.tif", "pamtotiff @rgb.ppm > @pnm48.tif", "pnm24.tif",
       "pamdepth 255 @rgb.ppm | pamtotiff > @pnm24.tif", 1},
      {"pnm64.tif", "pamtotiff @rgba.pam > @pnm64.tif", "pnm32.tif",
       "pamdepth 255 @rgba.pam | pamtotiff > @pnm32.tif", 1},
      {"vips48.tif", "vips copy @rgb.ppm @vips48.tif", "vips24.tif", "vips colourspace @rgb.ppm @vips24.tif srgb", 1},
      {"vips64.tif", "vips copy @rgba.pam @vips64.tif", "vips32.tif", "vips colourspace @rgba.pam @vips32.tif srgb", 1},
      {"vips-cmyk64.tif", "vips icc_export @rgb.ppm @vips-cmyk64.tif --depth 16 --output-profile cmyk",
       "vips-cmyk32.tif", "vips icc_export @rgb.ppm @vips-cmyk32.tif --depth 8 --output-profile cmyk", 2},
      // In planes, tiled, and with a predictor.
      {"im-planar64.tif", "convert @rgba.pam -interlace plane @im-planar64.tif", "im32.tif", nullptr, 1},
      {"gm-planar-cmyk64.tif", "gm convert @rgb.ppm -colorspace CMYK -interlace plane @gm-planar-cmyk64.tif",
       "gm-cmyk32.tif", nullptr, 2},
      {"tiled-cmyk64.tif", "tiffcp -t -w 16 -l 16 @im-cmyk64.tif @tiled-cmyk64.tif", "im-cmyk32.tif", nullptr, 2},
      {"lzw-predictor48.tif", "tiffcp -c lzw:2 @gm48.tif @lzw-predictor48.tif", "gm24.tif", nullptr, 1},
      {"deflate-predictor64.tif", "tiffcp -c zip:2 @vips64.tif @deflate-predictor64.tif", "vips32.tif", nullptr, 1},
  };
  Bytes top;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) top.push_back(static_cast<uint8_t>(Sample(x, y, c) >> 8));
  for (const Made& m : made) {
    SCOPED_TRACE(m.deep);
    if (m.makeEight) {
      ASSERT_TRUE(Run(m.makeEight)) << m.makeEight << ": scripts/setup installs the program";
    }
    ASSERT_TRUE(Run(m.makeDeep)) << m.makeDeep << ": scripts/setup installs the program";
    const std::optional<Bytes> deep = Loaded(File(m.deep)), eight = Loaded(File(m.eight));
    ASSERT_TRUE(deep && eight);
    EXPECT_TRUE(Near(*deep, *eight, m.tolerance)) << "against " << m.eight;
    if (std::string(m.deep).find("cmyk") == std::string::npos) {
      EXPECT_EQ(*deep, top) << "not the picture's top bytes";
    }
  }
}

// Signed samples (ImageMagick's and libvips's) and floating-point ones would
// read as unsigned ones.
TEST_F(DeepSamplesTest, SamplesOfAnotherKindAreRefusedByName) {
  struct Made {
    const char* name;
    const char* make;
    const char* kind;
  } made[] = {
      {"im-signed8.tif", "convert @rgb.ppm -colorspace gray -depth 8 -define quantum:format=signed @im-signed8.tif",
       "signed integer"},
      {"vips-signed8.tif", "vips cast @rgb.ppm @vips-signed8.tif char", "signed integer"},
      {"vips-float.tif", "vips cast @rgb.ppm @vips-float.tif float", "floating-point"},
  };
  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    ASSERT_TRUE(Run(m.make)) << m.make << ": scripts/setup installs the program";
    imaging::Bitmap bitmap;
    imaging::FileInfo info;
    for (const int result : {bitmap.Load(File(m.name)), imaging::GetInfo(File(m.name), info)}) {
      EXPECT_EQ(result, imaging::kErrUnsupported);
      EXPECT_EQ(imaging::ErrorText(result),
                std::string("the image file's format is not supported: tiff: ") + m.kind + " samples");
    }
    EXPECT_FALSE(bitmap.IsAllocated());
  }
}

}  // namespace
