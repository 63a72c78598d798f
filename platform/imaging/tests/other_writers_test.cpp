// Images that other software wrote (ImageMagick, libtiff's tools), made at
// test time from one picture, decoded by ImageMagick to raw RGB and compared
// with every row that the library loads.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "imaging/imaging.h"
#include "run_program.h"
#include "writer_pictures.h"
#include "test_home.h"

namespace {

using imagingtest::Bytes;
using imagingtest::kHeight;
using imagingtest::kWidth;
using imagingtest::LoadedRgb;
using imagingtest::SourcePpm;

class OtherWritersTest : public orvtest::HomeTest {
 protected:
  void SetUp() override {
    std::ofstream(File("src.ppm"), std::ios::binary) << SourcePpm();
    ASSERT_TRUE(Run({"convert", File("src.ppm"), "-colorspace", "gray", "-threshold", "50%", "-monochrome",
                     File("bw.pbm")}))
        << "ImageMagick is missing: scripts/setup installs it";
    ASSERT_TRUE(Run({"convert", File("bw.pbm"), "-compress", "None", File("bw.tif")}));
    ASSERT_TRUE(Run({"convert", File("src.ppm"), "-compress", "None", File("rgb.tif")}));
  }
  std::string File(const std::string& name) const { return home_.File(name); }
  void Check(const struct Made& m);
  static bool Run(const std::vector<std::string>& args) { return orvtest::RunProgram(args).has_value(); }
  // ImageMagick's own reading of the file.
  std::optional<Bytes> ToolRgb(const std::string& path) const {
    auto raw = orvtest::RunProgram({"convert", path, "-depth", "8", "rgb:-"});
    if (!raw) return std::nullopt;
    return Bytes(raw->begin(), raw->end());
  }
};

// A top-down copy of an uncompressed BMP: the height negated, the rows
// reversed. No tool at hand writes one.
bool TopDown(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::string bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bmp.size() < 54) return false;
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bmp[at]) | static_cast<uint8_t>(bmp[at + 1]) << 8 |
                                 static_cast<uint8_t>(bmp[at + 2]) << 16 | static_cast<uint8_t>(bmp[at + 3]) << 24);
  };
  const uint32_t offset = u32(10), width = u32(18), height = u32(22), bits = u32(28) & 0xFFFF;
  const size_t stride = (size_t{width} * bits + 31) / 32 * 4;
  if (u32(30) != 0 || offset + stride * height > bmp.size()) return false;
  std::string rows;
  for (uint32_t y = height; y-- > 0;) rows += bmp.substr(offset + y * stride, stride);
  bmp.replace(offset, rows.size(), rows);
  const uint32_t negative = ~height + 1;
  for (int i = 0; i < 4; ++i) bmp[22 + i] = static_cast<char>(negative >> (8 * i));
  std::ofstream(to, std::ios::binary) << bmp;
  return true;
}

// A name, then the commands that make it ("@" stands for the home folder;
// "top-down" is the test's own step).
struct Made {
  const char* name;
  std::vector<std::vector<std::string>> commands;
  // 16-bit samples: ImageMagick scales them to 8 bits (divided by 257) where
  // the library, as libpng and libtiff do, takes the top byte; the two may
  // differ by one.
  int tolerance = 0;
};

std::vector<Made> Set() {
  return {
      // 1-bit TIFF: fax codings, PackBits, both polarities, bits in reverse order.
      {"g3.tif", {{"tiffcp", "-c", "g3", "@bw.tif", "@g3.tif"}}},
      {"g3-2d.tif", {{"tiffcp", "-c", "g3:2d:fill", "@bw.tif", "@g3-2d.tif"}}},
      {"fax-white.tif", {{"convert", "@bw.pbm", "-compress", "Fax", "@fax-white.tif"}}},
      {"g4.tif", {{"tiffcp", "-c", "g4", "@bw.tif", "@g4.tif"}}},
      {"g4-white.tif", {{"convert", "@bw.pbm", "-compress", "Group4", "@g4-white.tif"}}},
      {"packbits.tif", {{"tiffcp", "-c", "packbits", "@bw.tif", "@packbits.tif"}}},
      {"fill2.tif", {{"tiffcp", "-f", "lsb2msb", "@g4-white.tif", "@fill2.tif"}}},
      {"fill2-plain.tif", {{"tiffcp", "-f", "lsb2msb", "@bw.tif", "@fill2-plain.tif"}}},
      // Grey and colour TIFF laid out in every way libtiff's tools write.
      {"grey.tif", {{"convert", "@src.ppm", "-colorspace", "gray", "-compress", "LZW", "@grey.tif"}}},
      {"tiled.tif", {{"tiffcp", "-t", "-w", "16", "-l", "16", "@rgb.tif", "@tiled.tif"}}},
      {"tiled-bw.tif", {{"tiffcp", "-t", "-w", "16", "-l", "16", "@bw.tif", "@tiled-bw.tif"}}},
      {"planar.tif", {{"tiffcp", "-p", "separate", "@rgb.tif", "@planar.tif"}}},
      {"predictor.tif", {{"tiffcp", "-c", "lzw:2", "@rgb.tif", "@predictor.tif"}}},
      {"deflate-predictor.tif", {{"tiffcp", "-c", "zip:2", "@rgb.tif", "@deflate-predictor.tif"}}},
      {"grey4.tif", {{"convert", "@src.ppm", "-colorspace", "gray", "-depth", "4", "@grey4.tif"}}},
      {"grey16.tif", {{"convert", "@src.ppm", "-colorspace", "gray", "-depth", "16", "@grey16.tif"}}, 1},
      {"rgb16.tif", {{"convert", "@src.ppm", "-depth", "16", "@rgb16.tif"}}, 1},
      {"rgba.tif", {{"convert", "@src.ppm", "-alpha", "on", "@rgba.tif"}}},
      {"big-endian.tif", {{"tiffcp", "-B", "@rgb.tif", "@big-endian.tif"}}},
      {"big-endian-bw.tif", {{"tiffcp", "-B", "-c", "g4", "@bw.tif", "@big-endian-bw.tif"}}},
      // ImageMagick's map holds any 16-bit value and it reads them rounded
      // (v / 257); the library takes the top byte as libtiff does.
      {"palette.tif", {{"convert", "@src.ppm", "-colors", "20", "-type", "Palette", "@palette.tif"}}, 1},
      {"jpeg-ycbcr.tif", {{"tiffcp", "-c", "jpeg", "@rgb.tif", "@jpeg-ycbcr.tif"}}},
      {"jpeg-rgb.tif", {{"convert", "@src.ppm", "-compress", "JPEG", "@jpeg-rgb.tif"}}},
      // PNG with and without its resolution, grey, palette and 16 bits.
      {"phys.png", {{"convert", "@src.ppm", "-units", "PixelsPerInch", "-density", "300", "@phys.png"}}},
      {"plain.png", {{"convert", "@src.ppm", "-define", "png:exclude-chunk=pHYs", "@plain.png"}}},
      {"grey.png", {{"convert", "@src.ppm", "-colorspace", "gray", "@grey.png"}}},
      {"palette.png", {{"convert", "@src.ppm", "-colors", "20", "PNG8:@palette.png"}}},
      {"bits.png", {{"convert", "@bw.pbm", "@bits.png"}}},
      {"deep.png", {{"convert", "@src.ppm", "-depth", "16", "PNG48:@deep.png"}}, 1},
      {"rgba.png", {{"convert", "@src.ppm", "-alpha", "on", "PNG32:@rgba.png"}}},
      {"grey2.png", {{"convert", "@src.ppm", "-colorspace", "gray", "-depth", "2", "@grey2.png"}}},
      {"grey16.png", {{"convert", "@src.ppm", "-colorspace", "gray", "-depth", "16", "@grey16.png"}}, 1},
      {"interlaced.png", {{"convert", "@src.ppm", "-interlace", "PNG", "@interlaced.png"}}},
      // JPEG: baseline, progressive, grey.
      {"baseline.jpg", {{"convert", "@src.ppm", "-quality", "90", "@baseline.jpg"}}},
      {"progressive.jpg", {{"convert", "@src.ppm", "-interlace", "Plane", "@progressive.jpg"}}},
      {"grey.jpg", {{"convert", "@src.ppm", "-colorspace", "gray", "@grey.jpg"}}},
      // BMP of every depth; ImageMagick's default 8-bit BMP is run-length coded.
      {"bits.bmp", {{"convert", "@bw.pbm", "-type", "bilevel", "BMP3:@bits.bmp"}}},
      {"four.bmp", {{"convert", "@src.ppm", "-colors", "12", "BMP3:@four.bmp"}}},
      {"eight.bmp", {{"convert", "@src.ppm", "-colors", "100", "-compress", "None", "BMP3:@eight.bmp"}}},
      {"rle8.bmp", {{"convert", "@src.ppm", "-colors", "100", "@rle8.bmp"}}},
      {"rle8-few.bmp", {{"convert", "@src.ppm", "-colors", "5", "-compress", "RLE", "BMP3:@rle8-few.bmp"}}},
      {"rgb555.bmp", {{"convert", "@src.ppm", "-define", "bmp:subtype=RGB555", "@rgb555.bmp"}}},
      {"rgb565.bmp", {{"convert", "@src.ppm", "-define", "bmp:subtype=RGB565", "@rgb565.bmp"}}},
      {"rgb24.bmp", {{"convert", "@src.ppm", "BMP3:@rgb24.bmp"}}},
      {"rgb32.bmp", {{"convert", "@src.ppm", "-alpha", "on", "@rgb32.bmp"}}},
      {"top-down24.bmp", {{"top-down", "@rgb24.bmp", "@top-down24.bmp"}}},
      {"top-down8.bmp", {{"top-down", "@eight.bmp", "@top-down8.bmp"}}},
      {"top-down1.bmp", {{"top-down", "@bits.bmp", "@top-down1.bmp"}}},
  };
}

void OtherWritersTest::Check(const Made& m) {
  for (std::vector<std::string> command : m.commands) {
    for (std::string& arg : command) {
      const size_t at = arg.find('@');
      if (at != std::string::npos) arg = arg.substr(0, at) + File(arg.substr(at + 1));
    }
    const bool made = command[0] == "top-down" ? TopDown(command[1], command[2]) : Run(command);
    ASSERT_TRUE(made) << command[0] << " failed";
  }
  const std::string path = File(m.name);
  const std::optional<Bytes> want = ToolRgb(path);
  ASSERT_TRUE(want.has_value());
  ASSERT_EQ(want->size(), size_t{kWidth} * kHeight * 3);
  imaging::Bitmap bitmap;
  const int result = bitmap.Load(path);
  ASSERT_EQ(result, imaging::kSuccess) << imaging::ErrorText(result);
  ASSERT_EQ(bitmap.Width(), kWidth);
  ASSERT_EQ(bitmap.Height(), kHeight);
  // 16-bit grey through the library's own reduction to 8 bits.
  if (bitmap.BitsPerPixel() == 16) {
    ASSERT_EQ(bitmap.GrayScale(), imaging::kSuccess);
  }
  const Bytes got = LoadedRgb(bitmap, bitmap.Palette());
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const size_t at = (size_t{y} * kWidth + x) * 3;
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(got[at + c] - (*want)[at + c]) <= m.tolerance;
      ASSERT_TRUE(near) << "pixel " << x << ", " << y << ": " << int{got[at]} << " " << int{got[at + 1]} << " "
                        << int{got[at + 2]} << ", the tools read " << int{(*want)[at]} << " " << int{(*want)[at + 1]}
                        << " " << int{(*want)[at + 2]};
    }
}

TEST_F(OtherWritersTest, EveryRowReadsAsTheToolsDecodeIt) {
  for (const Made& m : Set()) {
    SCOPED_TRACE(m.name);
    Check(m);
  }
  // The resolution comes from pHYs, and is none without it.
  imaging::FileInfo phys, plain;
  ASSERT_EQ(imaging::GetInfo(File("phys.png"), phys), imaging::kSuccess);
  ASSERT_EQ(imaging::GetInfo(File("plain.png"), plain), imaging::kSuccess);
  EXPECT_NEAR(phys.xdpi, 300, 0.01);
  EXPECT_NEAR(phys.ydpi, 300, 0.01);
  EXPECT_EQ(plain.xdpi, 0);
}

}  // namespace
