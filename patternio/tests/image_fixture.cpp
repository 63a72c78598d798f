/*
 * Makes small test pictures in memory, writes them as TIFF, BMP, PNG or JPEG, and reads TIFF rows
 * and tags back through libtiff. Pattern fills a Picture by formula, and Transformed turns one
 * pixel by pixel through PixelAt and SetPixel, which share its packed row layout. The writers take
 * their rows from the same Picture, so a test can compare what a reader delivers with the pixels
 * it started from. Nothing is kept between calls: each writer opens and closes its own file.
 */
#include "image_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <jpeglib.h>
#include <png.h>
#include <stdexcept>
#include <tiffio.h>

namespace imagefix {

namespace {

// The value is 0 or 1 at 1 bit, a grey byte at 8, and 0xRRGGBB at 24, stored red first. The
// coordinates are not checked against the picture.
void SetPixel(Picture& p, uint32_t x, uint32_t y, uint32_t v) {
  uint8_t* row = p.pixels.data() + y * p.Stride();
  if (p.bpp == 1) {
    if (v) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    else row[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
  } else if (p.bpp == 8) {
    row[x] = static_cast<uint8_t>(v);
  } else {
    row[3 * x] = static_cast<uint8_t>(v >> 16);
    row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
    row[3 * x + 2] = static_cast<uint8_t>(v);
  }
}

// BMP fields are little-endian, so the low byte goes first: 0x1234 becomes 34 12.
void Put16(std::string& s, uint32_t v) { s += char(v & 0xFF); s += char(v >> 8 & 0xFF); }
void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xFFFF); Put16(s, v >> 16); }
}  // namespace

Picture Pattern(uint32_t width, uint32_t height, int bpp) {
  Picture p{width, height, bpp, {}};
  p.pixels.assign(p.Stride() * height, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // At 1 bit row 0 repeats 1 0 0 1 0. At 8 bits the values stay within 0 to 250, pixel (7, 0)
      // being 259 % 251 = 8. At 24 bits a step right adds 1, 2, 3 to red, green and blue and a
      // step down adds 3, 2, 1, so swapped channels or axes show.
      const uint32_t v = bpp == 1 ? ((x * 7 + y * 3) % 5 < 2) : bpp == 8 ? (x * 37 + y * 11) % 251 : (x * 0x010203u + y * 0x30201u) & 0xFFFFFF;
      SetPixel(p, x, y, v);
    }
  return p;
}

uint32_t PixelAt(const Picture& p, uint32_t x, uint32_t y) {
  const uint8_t* row = p.Row(y);
  if (p.bpp == 1) return row[x / 8] >> (7 - x % 8) & 1;
  if (p.bpp == 8) return row[x];
  return uint32_t{row[3 * x]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x + 2];
}

Picture Transformed(const Picture& p, int angle, bool flip, bool reverse) {
  // The angle becomes a count of quarter turns from 0 to 3, negative ones included: -90 gives -1,
  // then 3, the same as 270.
  const int q = ((angle / 90) % 4 + 4) % 4;
  const bool swap = q % 2 == 1;
  Picture out{swap ? p.height : p.width, swap ? p.width : p.height, p.bpp, {}};
  out.pixels.assign(out.Stride() * out.height, 0);
  for (uint32_t y = 0; y < out.height; ++y)
    for (uint32_t x = 0; x < out.width; ++x) {
      // Where (x, y) of the result was before flip and reverse, then before the turn.
      const uint32_t tx = reverse ? out.width - 1 - x : x, ty = flip ? out.height - 1 - y : y;
      // Each result pixel looks up its source, so none is left unset. For a 3 x 2 picture turned
      // by 90 the result is 2 x 3, and its pixel (0, 0) comes from (0, 1): the bottom left corner
      // moves to the top left, as a clockwise turn does.
      uint32_t sx = tx, sy = ty;
      if (q == 1) { sx = ty; sy = p.height - 1 - tx; }
      if (q == 2) { sx = p.width - 1 - tx; sy = p.height - 1 - ty; }
      if (q == 3) { sx = p.width - 1 - ty; sy = tx; }
      SetPixel(out, x, y, PixelAt(p, sx, sy));
    }
  return out;
}

void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages, const char* mode) {
  TIFF* tif = TIFFOpen(path.c_str(), mode);
  if (!tif) throw std::runtime_error("cannot write " + path);
  // TIFFWriteDirectory ends a page and the next one starts with fresh fields, so the tags are set
  // again for every page, and before its first row.
  for (const TiffPage& page : pages) {
    const Picture& p = page.picture;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bpp == 24 ? 8 : p.bpp);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.bpp == 24 ? 3 : 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, page.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, page.compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.rowsPerStrip);
    if (!page.pageName.empty()) TIFFSetField(tif, TIFFTAG_PAGENAME, page.pageName.c_str());
    std::vector<uint16_t> map(256 * 3);
    if (page.photometric == PHOTOMETRIC_PALETTE) {
      for (int i = 0; i < 256; ++i) {
        // The palette gives red, green and blue different ramps, so a reader that mixes them up or
        // takes the index for grey is noticed. The factor 257 widens a byte to 16 bits: 255 * 257
        // = 65535.
        map[i] = static_cast<uint16_t>((255 - i) * 257);
        map[256 + i] = static_cast<uint16_t>(i * 257);
        map[512 + i] = static_cast<uint16_t>((i / 2) * 257);
      }
      TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    if (page.xres > 0) {
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, page.xres);
      TIFFSetField(tif, TIFFTAG_YRESOLUTION, page.yres);
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, page.unit);
    }
    if (!page.tag.empty()) {
      const TIFFFieldInfo field[] = {{page.tagNumber, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_UNDEFINED, FIELD_CUSTOM, 1,
                                      1, const_cast<char*>("TestTag")}};
      // libtiff refuses to set a tag it has no field for, so the number is registered unless it is
      // already known. TIFF_VARIABLE2 makes the count a uint32_t argument, hence the cast in the
      // next call.
      if (!TIFFFindField(tif, page.tagNumber, TIFF_ANY)) TIFFMergeFieldInfo(tif, field, 1);
      TIFFSetField(tif, page.tagNumber, static_cast<uint32_t>(page.tag.size()), page.tag.data());
    }
    if (pages.size() > 1) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    for (uint32_t y = 0; y < p.height; ++y)
      TIFFWriteScanline(tif, const_cast<uint8_t*>(p.Row(y)), y, 0);
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
}

std::vector<uint8_t> ReadTiffTag(const std::string& path, int page, uint16_t tag) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  std::vector<uint8_t> out;
  if (!tif) return out;
  uint32_t count = 0;
  const uint8_t* data = nullptr;
  // The pointer leads into libtiff's own memory, so the bytes are copied before TIFFClose frees
  // it. A missing page or tag leaves the result empty.
  if (TIFFSetDirectory(tif, static_cast<tdir_t>(page)) && TIFFGetField(tif, tag, &count, &data) && data)
    out.assign(data, data + count);
  TIFFClose(tif);
  return out;
}

std::vector<uint8_t> ReadTiffPixels(const std::string& path, int page) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  std::vector<uint8_t> out;
  if (!tif) return out;
  if (TIFFSetDirectory(tif, static_cast<tdir_t>(page))) {
    uint32_t h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // Rows come as stored, so a palette page gives its indices and not its colours.
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
    for (uint32_t y = 0; y < h; ++y) {
      TIFFReadScanline(tif, row.data(), y, 0);
      out.insert(out.end(), row.begin(), row.end());
    }
  }
  TIFFClose(tif);
  return out;
}

void WriteBmp(const std::string& path, const Picture& p, const std::vector<uint8_t>& palette, bool topDown,
              int pixelsPerMetre) {
  // BMP rows are padded to 4 bytes: 9 pixels at 1 bit take 4 bytes, and 29 pixels at 24 bits take
  // 88 for their 87.
  const uint32_t stride = ((p.width * p.bpp + 31) / 32) * 4;
  const uint32_t entries = static_cast<uint32_t>(palette.size() / 3);
  // The pixels follow the 14-byte file header, the 40-byte info header and 4 bytes per palette
  // entry; 256 entries put them at 1078.
  const uint32_t offset = 14 + 40 + entries * 4;
  std::string s = "BM";
  Put32(s, offset + stride * p.height);
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, 40);
  Put32(s, p.width);
  // A negative height marks rows stored top-down; a positive one means the bottom row comes first,
  // and the row loop below follows the same flag.
  Put32(s, topDown ? static_cast<uint32_t>(-static_cast<int32_t>(p.height)) : p.height);
  Put16(s, 1);
  Put16(s, p.bpp);
  Put32(s, 0);
  Put32(s, stride * p.height);
  Put32(s, pixelsPerMetre);
  Put32(s, pixelsPerMetre);
  Put32(s, entries);
  Put32(s, 0);
  for (uint32_t i = 0; i < entries; ++i) {
    // Palette entries are stored blue, green, red and a zero byte, the reverse of the RGB triples
    // passed in.
    s += char(palette[3 * i + 2]);
    s += char(palette[3 * i + 1]);
    s += char(palette[3 * i]);
    s += char(0);
  }
  for (uint32_t i = 0; i < p.height; ++i) {
    const uint8_t* row = p.Row(topDown ? i : p.height - 1 - i);
    // The line starts as zeros, so the padding behind the pixels is 0.
    std::string line(stride, '\0');
    if (p.bpp == 24) {
      for (uint32_t x = 0; x < p.width; ++x) {
        line[3 * x] = char(row[3 * x + 2]);
        line[3 * x + 1] = char(row[3 * x + 1]);
        line[3 * x + 2] = char(row[3 * x]);
      }
    } else {
      std::memcpy(line.data(), row, p.Stride());
    }
    s += line;
  }
  std::ofstream(path, std::ios::binary) << s;
}

void WritePng(const std::string& path, const Picture& grey8, uint32_t pixelsPerMetre) {
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, grey8.width, grey8.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The resolution chunk has to be set before png_write_info, which writes it; 0 leaves it out.
  if (pixelsPerMetre) png_set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (uint32_t y = 0; y < grey8.height; ++y) png_write_row(png, grey8.Row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

void WriteJpeg(const std::string& path, const Picture& grey8, int densityUnit, int density) {
  FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // libjpeg reports errors through this struct, so it is set before jpeg_create_compress.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = grey8.width;
  c.image_height = grey8.height;
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  // jpeg_set_defaults resets the density and needs the colour space, so it stands between the two.
  c.density_unit = static_cast<UINT8>(densityUnit);
  c.X_density = c.Y_density = static_cast<UINT16>(density);
  jpeg_start_compress(&c, TRUE);
  // jpeg_write_scanlines advances next_scanline itself, which ends the loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(grey8.Row(c.next_scanline));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

}  // namespace imagefix
