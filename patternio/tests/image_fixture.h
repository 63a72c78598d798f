#pragma once

// Picture files written by the test from the formats' layouts, with the
// libraries of those formats (TIFF, PNG, JPEG) and by hand (BMP).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace imagefix {

// Rows top-down, packed as stored (1-bit MSB first, 24-bit RGB).
struct Picture {
  uint32_t width = 0, height = 0;
  int bpp = 8;
  std::vector<uint8_t> pixels;
  size_t Stride() const { return (size_t{width} * bpp + 7) / 8; }
  const uint8_t* Row(uint32_t y) const { return pixels.data() + y * Stride(); }
};

// A picture whose every pixel differs from its neighbours' (pad bits 0).
Picture Pattern(uint32_t width, uint32_t height, int bpp);
uint32_t PixelAt(const Picture& p, uint32_t x, uint32_t y);
// The picture turned clockwise by angle, then flipped (top to bottom) and
// reversed (left to right), computed pixel by pixel.
Picture Transformed(const Picture& p, int angle, bool flip, bool reverse);

struct TiffPage {
  TiffPage(Picture p, int photometricValue, float x = 0, float y = 0, int unitValue = 2)
      : picture(std::move(p)), photometric(photometricValue), xres(x), yres(y), unit(unitValue) {}
  Picture picture;
  int photometric = 1;        // 0 min-is-white, 1 min-is-black, 2 RGB, 3 palette
  float xres = 0, yres = 0;   // none when 0
  int unit = 2;
  std::vector<uint8_t> tag;   // the parameter tag, none when empty
  int compression = 1;
  uint16_t tagNumber = 43981;
  std::string pageName;       // none when empty
  uint32_t rowsPerStrip = 7;
};
// mode: libtiff's ("wb" big-endian, "w8" BigTIFF).
void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages, const char* mode = "w");
// The parameter tag's bytes of a page (empty when none).
std::vector<uint8_t> ReadTiffTag(const std::string& path, int page = 0, uint16_t tag = 43981);
// The rows of one page as libtiff decodes them.
std::vector<uint8_t> ReadTiffPixels(const std::string& path, int page);

// palette: RGB triples; 1, 8 or 24 bits.
void WriteBmp(const std::string& path, const Picture& p, const std::vector<uint8_t>& palette, bool topDown,
              int pixelsPerMetre = 0);
void WritePng(const std::string& path, const Picture& grey8, uint32_t pixelsPerMetre);
void WriteJpeg(const std::string& path, const Picture& grey8, int densityUnit, int density);

}  // namespace imagefix
