// Pictures that Pillow, netpbm and GraphicsMagick wrote at test time, each
// compared with its writer's own decoding: alpha kept apart from the colour,
// min-is-white at every depth, colour maps of v x 256, CMYK JPEG, OS/2 BMP,
// resolutions, and cut run-length files.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/imaging.h"
#include "run_program.h"
#include "test_home.h"
#include "writer_pictures.h"

// After <cstdio>, which it needs.
#include <jpeglib.h>

namespace {

using imagingtest::Bytes;
using imagingtest::kHeight;
using imagingtest::kWidth;
// The system's Python, which has Pillow; another one first in the path may not.
const char kPython[] = "/usr/bin/python3";

// Pillow's picture: every pixel different from its neighbours, its alpha 0,
// 128 and 255 in turn (so a colour multiplied by its alpha shows).
const char kPillowSource[] = R"(
import sys
from PIL import Image
w, h = 37, 23
px = bytearray()
for y in range(h):
    for x in range(w):
        px += bytes([(x * 7 + y * 3) % 256, (x * y * 5 + 40) % 256, (255 - x * 6) % 256, (0, 128, 255)[(x + y) % 3]])
rgba = Image.frombytes('RGBA', (w, h), bytes(px))
)";

// Then one of these writes argv[1].
struct PillowMade {
  const char* name;
  const char* save;
};
const PillowMade kPillow[] = {
    {"rgba.tif", "rgba.save(sys.argv[1])"},
    {"rgba-lzw.tif", "rgba.save(sys.argv[1], compression='tiff_lzw')"},
    {"rgba.png", "rgba.save(sys.argv[1])"},
    {"grey-alpha.tif", "rgba.convert('LA').save(sys.argv[1])"},
    // Pillow writes its colour map as v x 256.
    {"palette.tif", "rgba.convert('RGB').quantize(20).save(sys.argv[1])"},
    {"palette4.tif", "rgba.convert('RGB').quantize(12).save(sys.argv[1], bits=4)"},
    {"cmyk.jpg", "rgba.convert('CMYK').save(sys.argv[1], quality=95)"},
    {"cmyk.tif", "rgba.convert('CMYK').save(sys.argv[1])"},
    {"photo72.jpg", "rgba.convert('RGB').save(sys.argv[1], dpi=(72, 72))"},
    {"screen96.bmp", "rgba.convert('RGB').save(sys.argv[1], dpi=(96, 96))"},
};

// Pillow's own decoding: RGB as it converts, or the inks of a CMYK picture.
const char kPillowDecode[] = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
sys.stdout.buffer.write(im.tobytes() if im.mode == 'CMYK' else im.convert('RGB').tobytes())
)";

// Inks to RGB as libtiff's RGBA reader turns a CMYK TIFF.
Bytes InksToRgb(const Bytes& cmyk) {
  Bytes rgb;
  for (size_t i = 0; i + 3 < cmyk.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      rgb.push_back(static_cast<uint8_t>((255u - cmyk[i + c]) * (255u - cmyk[i + 3]) / 255));
  return rgb;
}

// A PNM as netpbm writes it: its samples as 8-bit RGB (16-bit by the top byte).
std::optional<Bytes> PnmRgb(const std::string& pnm) {
  std::istringstream in(pnm);
  std::string magic;
  uint32_t w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h;
  if (magic != "P4") in >> maxval;
  in.get();
  if (w != kWidth || h != kHeight) return std::nullopt;
  if (magic == "P4") {  // bits, 1 for black
    const std::string body = pnm.substr(static_cast<size_t>(in.tellg()));
    const size_t stride = (w + 7) / 8;
    if (body.size() < stride * h) return std::nullopt;
    Bytes rgb;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        rgb.insert(rgb.end(), 3, (static_cast<uint8_t>(body[y * stride + x / 8]) >> (7 - x % 8)) & 1 ? 0 : 255);
    return rgb;
  }
  if ((magic != "P5" && magic != "P6") || maxval == 0) return std::nullopt;
  const size_t channels = magic == "P6" ? 3 : 1, bytes = maxval > 255 ? 2 : 1;
  const std::string body = pnm.substr(static_cast<size_t>(in.tellg()));
  if (body.size() < size_t{w} * h * channels * bytes) return std::nullopt;
  Bytes rgb;
  for (size_t i = 0; i < size_t{w} * h * channels; ++i) {
    const uint32_t v = bytes == 2 ? static_cast<uint8_t>(body[2 * i]) << 8 | static_cast<uint8_t>(body[2 * i + 1])
                                  : static_cast<uint8_t>(body[i]);
    const auto eight = static_cast<uint8_t>(maxval == 65535 ? v >> 8 : v * 255 / maxval);
    rgb.insert(rgb.end(), channels == 1 ? 3 : 1, eight);
  }
  return rgb;
}

// netpbm's source: a grey picture at a depth (maxval), and a colour one.
std::string Pgm(uint32_t maxval) {
  std::string pgm = "P5 " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " " + std::to_string(maxval) + "\n";
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint32_t v = (x * 1789 + y * 4091) % (maxval + 1);
      if (maxval > 255) pgm += static_cast<char>(v >> 8);
      pgm += static_cast<char>(v & 0xFF);
    }
  return pgm;
}

// The loaded picture as RGB: palettes looked up, grey reduced to 8 bits by
// the library, as the engine asks for it.
Bytes LoadedRgb(imaging::Bitmap& bitmap) {
  if (bitmap.BitsPerPixel() != 24 && bitmap.Palette().empty()) {
    EXPECT_EQ(bitmap.GrayScale(), imaging::kSuccess);
  }
  return imagingtest::LoadedRgb(bitmap, bitmap.Palette());
}

class MoreWritersTest : public orvtest::HomeTest {
 protected:
  std::string File(const std::string& name) const { return home_.File(name); }
  static std::optional<Bytes> Output(const std::vector<std::string>& args) {
    auto out = orvtest::RunProgram(args);
    if (!out) return std::nullopt;
    return Bytes(out->begin(), out->end());
  }
  static bool Run(const std::vector<std::string>& args) { return orvtest::RunProgram(args).has_value(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }

  // The library's rows against the writer's decoding, within tolerance.
  static void Compare(const std::string& path, const Bytes& want, int tolerance = 0) {
    ASSERT_EQ(want.size(), size_t{kWidth} * kHeight * 3) << "the writer's decoding";
    imaging::Bitmap bitmap;
    const int result = bitmap.Load(path);
    ASSERT_EQ(result, imaging::kSuccess) << imaging::ErrorText(result);
    ASSERT_EQ(bitmap.Width(), kWidth);
    ASSERT_EQ(bitmap.Height(), kHeight);
    const Bytes got = LoadedRgb(bitmap);
    for (size_t at = 0; at < want.size(); at += 3) {
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(got[at + c] - want[at + c]) <= tolerance;
      ASSERT_TRUE(near) << "pixel " << at / 3 % kWidth << ", " << at / 3 / kWidth << ": " << int{got[at]} << " "
                        << int{got[at + 1]} << " " << int{got[at + 2]} << ", the writer reads " << int{want[at]}
                        << " " << int{want[at + 1]} << " " << int{want[at + 2]};
    }
  }
};

TEST_F(MoreWritersTest, PillowPicturesReadAsPillowReadsThem) {
  for (const PillowMade& m : kPillow) {
    SCOPED_TRACE(m.name);
    const std::string path = File(m.name);
    ASSERT_TRUE(Run({kPython, "-c", std::string(kPillowSource) + m.save, path}))
        << "Pillow is missing: scripts/setup installs python3-pil";
    std::optional<Bytes> want = Output({kPython, "-c", kPillowDecode, path});
    ASSERT_TRUE(want.has_value());
    if (want->size() == size_t{kWidth} * kHeight * 4) want = InksToRgb(*want);
    Compare(path, *want);
  }
  // Pillow marks its CMYK JPEG as Adobe's, the inks stored inverted.
  imaging::FileInfo info;
  ASSERT_EQ(imaging::GetInfo(File("cmyk.jpg"), info), imaging::kSuccess);
  EXPECT_EQ(info.bitsPerPixel, 24);
  struct Resolution {
    const char* name;
    double dpi;
  } resolutions[] = {{"photo72.jpg", 72}, {"screen96.bmp", 96}, {"rgba.tif", 0}};
  for (const Resolution& r : resolutions) {
    ASSERT_EQ(imaging::GetInfo(File(r.name), info), imaging::kSuccess) << r.name;
    // BMP holds whole pixels per metre: 3780 for 96 dpi.
    EXPECT_NEAR(info.xdpi, r.dpi, 0.02) << r.name;
    EXPECT_NEAR(info.ydpi, r.dpi, 0.02) << r.name;
  }
}

TEST_F(MoreWritersTest, NetpbmPicturesReadAsNetpbmReadsThem) {
  struct Made {
    const char* name;
    std::vector<std::string> command;  // writes to standard output; "@" is the source
    const char* decoder;
  } made[] = {
      // Grey at every depth in both polarities.
      {"white1.tif", {"pamtotiff", "-miniswhite", "@grey1.pgm"}, "tifftopnm"},
      {"white2.tif", {"pamtotiff", "-miniswhite", "@grey3.pgm"}, "tifftopnm"},
      {"white4.tif", {"pamtotiff", "-miniswhite", "@grey15.pgm"}, "tifftopnm"},
      {"white8.tif", {"pamtotiff", "-miniswhite", "@grey255.pgm"}, "tifftopnm"},
      {"white16.tif", {"pamtotiff", "-miniswhite", "@grey65535.pgm"}, "tifftopnm"},
      {"black4.tif", {"pamtotiff", "-minisblack", "@grey15.pgm"}, "tifftopnm"},
      {"black16.tif", {"pamtotiff", "-minisblack", "@grey65535.pgm"}, "tifftopnm"},
      {"colour.tif", {"pamtotiff", "-lzw", "@colour.ppm"}, "tifftopnm"},
      // OS/2 1.x and Windows BMP.
      {"os2-24.bmp", {"ppmtobmp", "-os2", "@colour.ppm"}, "bmptopnm"},
      {"os2-8.bmp", {"ppmtobmp", "-os2", "-bpp", "8", "@colour256.ppm"}, "bmptopnm"},
      {"os2-1.bmp", {"ppmtobmp", "-os2", "@grey1.pgm"}, "bmptopnm"},
      {"windows-4.bmp", {"ppmtobmp", "-windows", "-bpp", "4", "@colour16.ppm"}, "bmptopnm"},
  };
  Write("grey1.pgm", Pgm(1));
  for (uint32_t maxval : {3u, 15u, 255u, 65535u}) Write("grey" + std::to_string(maxval) + ".pgm", Pgm(maxval));
  Write("colour.ppm", imagingtest::SourcePpm());
  ASSERT_TRUE(Run({"sh", "-c", "pnmquant 200 '" + File("colour.ppm") + "' > '" + File("colour256.ppm") + "'"}))
      << "netpbm is missing: scripts/setup installs it";
  ASSERT_TRUE(Run({"sh", "-c", "pnmquant 16 '" + File("colour.ppm") + "' > '" + File("colour16.ppm") + "'"}));
  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    std::vector<std::string> command = m.command;
    for (std::string& arg : command)
      if (arg[0] == '@') arg = File(arg.substr(1));
    const std::optional<Bytes> bytes = Output(command);
    ASSERT_TRUE(bytes.has_value()) << command[0] << " failed";
    Write(m.name, std::string(bytes->begin(), bytes->end()));
    const auto pnm = orvtest::RunProgram({m.decoder, File(m.name)});
    ASSERT_TRUE(pnm.has_value());
    const std::optional<Bytes> want = PnmRgb(*pnm);
    ASSERT_TRUE(want.has_value());
    Compare(File(m.name), *want);
  }
  // Loaded as stored, turned to 0 as black.
  imaging::Bitmap deep;
  ASSERT_EQ(deep.Load(File("white16.tif")), imaging::kSuccess);
  EXPECT_EQ(deep.BitsPerPixel(), 16);
  EXPECT_EQ(deep.IsGrayScale(), imaging::kGreyOrdered);
}

TEST_F(MoreWritersTest, GraphicsMagickPicturesReadAsItReadsThem) {
  Write("colour.ppm", imagingtest::SourcePpm());
  Write("grey.pgm", Pgm(65535));
  struct Made {
    const char* name;
    std::vector<std::string> make;
    const char* form;  // of GraphicsMagick's decoding
    int tolerance;
  } made[] = {
      {"cmyk.jpg", {"-colorspace", "CMYK", "-quality", "95"}, "cmyk", 0},
      {"cmyk.tif", {"-colorspace", "CMYK"}, "cmyk", 0},
      {"grey16.tif", {"-colorspace", "gray", "-depth", "16"}, "rgb", 1},
      {"grey8.tif", {"-colorspace", "gray", "-depth", "8"}, "rgb", 0},
      // GraphicsMagick rounds 16-bit samples (v / 257); the top byte may be one less.
      {"palette.tif", {"-colors", "20", "-type", "Palette"}, "rgb", 1},
      {"rgb.bmp", {}, "rgb", 0},
      {"palette.bmp", {"-colors", "40"}, "rgb", 0},
  };
  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    std::vector<std::string> command = {"gm", "convert",
                                        File(std::string(m.name).find("grey") == 0 ? "grey.pgm" : "colour.ppm")};
    command.insert(command.end(), m.make.begin(), m.make.end());
    command.push_back(File(m.name));
    ASSERT_TRUE(Run(command)) << "GraphicsMagick is missing: scripts/setup installs it";
    std::optional<Bytes> want = Output({"gm", "convert", File(m.name), "-depth", "8", std::string(m.form) + ":-"});
    ASSERT_TRUE(want.has_value());
    if (std::string(m.form) == "cmyk") want = InksToRgb(*want);
    Compare(File(m.name), *want, m.tolerance);
  }
}

// The transform of a JPEG's Adobe marker: 2 where the inks are coded as
// YCCK (luminance and chroma of the inverted inks, and black); -1 without one.
int AdobeTransform(const std::string& jpeg) {
  const size_t at = jpeg.find("Adobe");
  return at == std::string::npos || at + 11 >= jpeg.size() ? -1 : static_cast<uint8_t>(jpeg[at + 11]);
}

// Inks of smooth gradients, which JPEG keeps within a few levels.
Bytes GradientInks() {
  Bytes inks;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      inks.insert(inks.end(), {static_cast<uint8_t>(x * 255 / (kWidth - 1)), static_cast<uint8_t>(y * 255 / (kHeight - 1)),
                               static_cast<uint8_t>((x + y) * 255 / (kWidth + kHeight - 2)),
                               static_cast<uint8_t>(32 + (x + 2 * y) * 2)});
  return inks;
}

// A YCCK JPEG written with libjpeg's own API, the inks stored inverted as
// Adobe's writers store them; no chroma subsampling.
bool WriteYcck(const std::string& path, const Bytes& inks) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, JCS_YCCK);
  for (int c = 0; c < 4; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  Bytes row(size_t{kWidth} * 4);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(255 - inks[y * row.size() + i]);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

// ImageMagick writes its CMYK JPEGs as YCCK: they read as ImageMagick
// decodes their inks; and one written with libjpeg from known inks reads as
// those inks within the levels the coding loses.
TEST_F(MoreWritersTest, YcckJpegsReadAsTheirInks) {
  Write("colour.ppm", imagingtest::SourcePpm());
  const std::string magick = File("magick-ycck.jpg"), written = File("libjpeg-ycck.jpg");
  ASSERT_TRUE(Run({"convert", File("colour.ppm"), "-colorspace", "CMYK", "-quality", "95", magick}))
      << "ImageMagick is missing: scripts/setup installs it";
  const Bytes inks = GradientInks();
  ASSERT_TRUE(WriteYcck(written, inks));
  for (const std::string& path : {magick, written}) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(AdobeTransform(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())), 2)
        << path << " is no YCCK";
  }
  const std::optional<Bytes> magickInks = Output({"convert", magick, "-depth", "8", "cmyk:-"});
  ASSERT_TRUE(magickInks.has_value());
  {
    SCOPED_TRACE("ImageMagick");
    Compare(magick, InksToRgb(*magickInks));
  }
  {
    SCOPED_TRACE("libjpeg");
    Compare(written, InksToRgb(inks), 2);
  }
}

// Pictures stored in separate planes, alpha 0 and 128 among them, keep
// their stored colour as their contiguous twins do: Pillow's pictures made
// planar (and tiled) by tiffcp, and GraphicsMagick's own planar ones.
TEST_F(MoreWritersTest, PlanarPicturesKeepTheirStoredColour) {
  struct Pillow {
    const char* name;
    const char* save;
  } sources[] = {
      {"rgba.tif", "rgba.save(sys.argv[1])"},
      {"grey-alpha.tif", "rgba.convert('LA').save(sys.argv[1])"},
      {"rgb.tif", "rgba.convert('RGB').save(sys.argv[1])"},
      {"rgba.png", "rgba.save(sys.argv[1])"},
  };
  for (const Pillow& p : sources)
    ASSERT_TRUE(Run({kPython, "-c", std::string(kPillowSource) + p.save, File(p.name)}))
        << "Pillow is missing: scripts/setup installs python3-pil";
  for (const char* source : {"rgba.tif", "grey-alpha.tif", "rgb.tif"})
    for (const bool tiled : {false, true}) {
      const std::string planar = File(std::string(tiled ? "tiled-" : "planar-") + source);
      SCOPED_TRACE(planar);
      std::vector<std::string> copy = {"tiffcp", "-p", "separate"};
      if (tiled) copy.insert(copy.end(), {"-t", "-w", "16", "-l", "16"});
      copy.insert(copy.end(), {File(source), planar});
      ASSERT_TRUE(Run(copy)) << "tiffcp is missing: scripts/setup installs libtiff-tools";
      // Pillow cannot read every planar layout; the copy holds the source's pixels.
      const std::optional<Bytes> want = Output({kPython, "-c", kPillowDecode, File(source)});
      ASSERT_TRUE(want.has_value());
      Compare(planar, *want);
    }
  for (const char* type : {"TrueColorMatte", "GrayscaleMatte"}) {
    const std::string planar = File(std::string("gm-") + type + ".tif");
    SCOPED_TRACE(planar);
    ASSERT_TRUE(Run({"gm", "convert", File("rgba.png"), "-type", type, "-interlace", "plane", planar}))
        << "GraphicsMagick is missing: scripts/setup installs it";
    const std::optional<Bytes> want = Output({"gm", "convert", planar, "-depth", "8", "rgb:-"});
    ASSERT_TRUE(want.has_value());
    Compare(planar, *want);
  }
}

// Layouts no other program at hand writes, written with libtiff: 16-bit grey
// with unassociated alpha keeps its grey in either layout (the RGBA reader
// multiplied the planar one by its alpha), and a layout the RGBA reader
// cannot take is not supported rather than damaged.
TEST_F(MoreWritersTest, DeepGreyWithAlphaKeepsItsGrey) {
  struct Layout {
    const char* name;
    uint16_t samples, bits, photometric, planar;
    int result;
  } layouts[] = {
      {"grey16-alpha", 2, 16, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, imaging::kSuccess},
      {"grey16-alpha-planar", 2, 16, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_SEPARATE, imaging::kSuccess},
      {"rgb4", 3, 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, imaging::kErrUnsupported},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const std::string path = File(std::string(l.name) + ".tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar);
    const uint16_t colours = l.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    const std::vector<uint16_t> extra(l.samples - colours, EXTRASAMPLE_UNASSALPHA);
    if (!extra.empty()) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(extra.size()), extra.data());
    // Two pixels of colour 0x80 (of the top bits), alpha 0 and 128.
    const auto level = [&](int pixel, int sample) -> uint32_t {
      const uint32_t eight = sample < colours ? 0x80 : pixel ? 128 : 0;
      return l.bits >= 8 ? eight << (l.bits - 8) : eight >> (8 - l.bits);
    };
    Bytes row(16, 0);
    const auto put = [&](size_t at, uint32_t v) {
      if (l.bits == 16) {
        const auto word = static_cast<uint16_t>(v);
        std::memcpy(&row[at / 8], &word, 2);  // libtiff takes the host's order
      } else {
        row[at / 8] |= static_cast<uint8_t>(v << (8 - l.bits - at % 8));
      }
    };
    if (l.planar == PLANARCONFIG_CONTIG) {
      for (int p = 0; p < 2; ++p)
        for (int s = 0; s < l.samples; ++s) put((size_t(p) * l.samples + s) * l.bits, level(p, s));
      ASSERT_EQ(TIFFWriteScanline(tif, row.data(), 0, 0), 1);
    } else {
      for (int s = 0; s < l.samples; ++s) {
        std::fill(row.begin(), row.end(), 0);
        for (int p = 0; p < 2; ++p) put(size_t(p) * l.bits, level(p, s));
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), 0, static_cast<uint16_t>(s)), 1);
      }
    }
    TIFFClose(tif);
    imaging::Bitmap bitmap;
    ASSERT_EQ(bitmap.Load(path), l.result) << imaging::ErrorText(bitmap.Load(path));
    if (l.result != imaging::kSuccess) continue;
    const Bytes grey = LoadedRgb(bitmap);
    EXPECT_EQ(grey, Bytes(6, 0x80));
  }
}

// A colour map holds 16-bit levels; libtiff's readers take their top byte,
// and take a map whose every entry is below 256 (a writer that put 8-bit
// levels into it) as it stands.
TEST_F(MoreWritersTest, ColourMapsReadAsLibtiffReadsThem) {
  for (const bool eightBit : {false, true}) {
    SCOPED_TRACE(eightBit ? "8-bit levels" : "16-bit levels");
    const std::string path = File("map.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    std::vector<uint16_t> red(256), green(256), blue(256);
    for (uint32_t i = 0; i < 256; ++i) {
      red[i] = static_cast<uint16_t>(eightBit ? i : i * 256);
      green[i] = static_cast<uint16_t>(eightBit ? 255 - i : (255 - i) * 256 + 255);
      blue[i] = static_cast<uint16_t>(eightBit ? i / 2 : i * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    uint8_t row[4] = {0, 1, 128, 255};
    ASSERT_EQ(TIFFWriteScanline(tif, row, 0, 0), 1);
    TIFFClose(tif);
    imaging::Bitmap bitmap;
    ASSERT_EQ(bitmap.Load(path), imaging::kSuccess);
    for (uint32_t i : {0u, 1u, 128u, 255u}) {
      EXPECT_EQ(bitmap.Palette()[3 * i], i) << i;
      EXPECT_EQ(bitmap.Palette()[3 * i + 1], 255 - i) << i;
      EXPECT_EQ(bitmap.Palette()[3 * i + 2], eightBit ? i / 2 : i) << i;
    }
  }
}

// Run-length BMPs that ImageMagick and GraphicsMagick wrote are whole when
// their runs end every row, whatever the header's sizes say: with an image
// size larger than the runs take, and without the mark of the image's end
// behind the last row's end of line; their writers read both as the file
// itself. Cut anywhere before the last row's end, the file is damaged.
TEST_F(MoreWritersTest, RunLengthFilesAreWholeByTheirRows) {
  Write("colour.ppm", imagingtest::SourcePpm());
  struct Writer {
    const char* name;
    std::vector<std::string> tool;  // then its arguments, then the output
  } writers[] = {{"rle-im.bmp", {"convert"}}, {"rle-gm.bmp", {"gm", "convert"}}};
  const auto put32 = [](std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };
  const auto u32 = [](const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    std::vector<std::string> make = w.tool;
    make.insert(make.end(),
                {File("colour.ppm"), "-colors", "100", "-compress", "RLE", std::string("BMP3:") + File(w.name)});
    ASSERT_TRUE(Run(make)) << make[0] << " is missing: scripts/setup installs it";
    std::ifstream in(File(w.name), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(written.size(), 58u);
    ASSERT_EQ(u32(written, 30), 1u) << "no RLE8 written";
    ASSERT_EQ(written.substr(written.size() - 4), std::string("\0\0\0\1", 4)) << "the rows and the image not ended";
    const uint32_t offset = u32(written, 10);
    std::string oversized = written, unended = written.substr(0, written.size() - 2);
    put32(oversized, 34, 2 * static_cast<uint32_t>(written.size() - offset));
    put32(unended, 2, static_cast<uint32_t>(unended.size()));
    put32(unended, 34, static_cast<uint32_t>(unended.size() - offset));
    std::vector<std::string> decode = w.tool;
    decode.insert(decode.end(), {File(w.name), "-depth", "8", "rgb:-"});
    const std::optional<Bytes> want = Output(decode);
    ASSERT_TRUE(want.has_value());
    struct Variant {
      const char* name;
      std::string bytes;
      size_t lastRowEnded;  // bytes up to the last row's end of line
    } variants[] = {{"as written", written, written.size() - 2},
                    {"image size twice the runs'", oversized, written.size() - 2},
                    {"no end-of-image mark", unended, unended.size()}};
    for (const Variant& v : variants) {
      SCOPED_TRACE(v.name);
      Write("variant.bmp", v.bytes);
      decode[decode.size() - 4] = File("variant.bmp");
      EXPECT_EQ(Output(decode), want) << "the writer reads the variant otherwise";
      Compare(File("variant.bmp"), *want);
    }
    for (const Variant& v : variants) {
      SCOPED_TRACE(v.name);
      const auto* data = reinterpret_cast<const uint8_t*>(v.bytes.data());
      imaging::Bitmap::Image whole;
      ASSERT_EQ(imaging::DecodeBmp(data, v.bytes.size(), whole, false), imaging::kSuccess);
      for (size_t keep = 0; keep < v.bytes.size(); ++keep) {
        imaging::Bitmap::Image cut;
        const int result = imaging::DecodeBmp(data, keep, cut, false);
        if (keep >= v.lastRowEnded) {
          ASSERT_EQ(result, imaging::kSuccess) << keep << " bytes: " << imaging::ErrorText(result);
          ASSERT_EQ(cut.pixels, whole.pixels) << keep << " bytes";
          continue;
        }
        ASSERT_EQ(result, imaging::kErrDamaged) << keep << " bytes";
        ASSERT_TRUE(cut.pixels.empty()) << keep << " bytes";
        if (keep >= offset) {
          ASSERT_NE(imaging::ErrorText(result).find("the runs end before the end of the image"), std::string::npos)
              << keep << " bytes: " << imaging::ErrorText(result);
        }
      }
    }
  }
}

}  // namespace
