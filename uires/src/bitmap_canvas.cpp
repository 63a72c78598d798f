/*
 * Draws shapes into an array of colour indexes, one byte per pixel, and packs the result into a
 * 4-bit DIB. The shape methods all end in Set, directly or through Fill, so clipping and masking
 * happen in that one place. Later calls overwrite earlier ones, which makes the order of drawing
 * matter. ToBitmap reads the finished canvas without changing it, turning the rows upside down and
 * adding the palette.
 */
#include "bitmap_canvas.h"

#include <cstdlib>

namespace uires::pictures {
namespace {

// R, G, B of the standard 16 colours, in Colour order.
constexpr uint8_t kPaletteRgb[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

}  // namespace

// The background must be a colour index from 0 to 15, because it is stored without the mask that
// Set applies.
Canvas::Canvas(int width, int height, uint8_t background)
    : width_(width), height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), background) {}

void Canvas::Set(int x, int y, uint8_t colour) {
  // This test must come before the casts below, since a negative coordinate would turn into a huge
  // index.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
      colour & 0x0F;
}

void Canvas::Fill(int x, int y, int w, int h, uint8_t colour) {
  for (int row = y; row < y + h; ++row) {
    for (int col = x; col < x + w; ++col) Set(col, row, colour);
  }
}

void Canvas::Frame(int x, int y, int w, int h, uint8_t colour) {
  // Without this check an empty frame would still leave marks: with h = 0 the first two fills
  // would draw rows y and y - 1.
  if (w <= 0 || h <= 0) return;
  Fill(x, y, w, 1, colour);
  Fill(x, y + h - 1, w, 1, colour);
  Fill(x, y, 1, h, colour);
  Fill(x + w - 1, y, 1, h, colour);
}

// Bresenham's algorithm in integers for any direction, with both end points drawn. From (0, 0) to
// (3, 1) it sets (0, 0), (1, 0), (2, 1) and (3, 1).
void Canvas::Line(int x0, int y0, int x1, int y1, uint8_t colour) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Set(x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    // Both tests use the error from before either step, so one pass can move in x and y together
    // and give a diagonal step.
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

void Canvas::Disc(int cx, int cy, int radius, uint8_t colour) {
  for (int y = -radius; y <= radius; ++y) {
    for (int x = -radius; x <= radius; ++x) {
      // For whole numbers, r * r + r is the same limit as (r + 0.5) squared, which gives a rounder
      // edge than r * r. With radius 2 the limit is 6: the offset (2, 1) gives 5 and is drawn, (2,
      // 2) gives 8 and is not.
      if (x * x + y * y <= radius * radius + radius) Set(cx + x, cy + y, colour);
    }
  }
}

void Canvas::Ring(int cx, int cy, int radius, uint8_t colour) {
  const int outer = radius * radius + radius;
  // This is Disc's limit for the next smaller radius, so the ring is exactly the outermost layer
  // of a disc with the same centre and radius.
  const int inner = (radius - 1) * (radius - 1) + (radius - 1);
  for (int y = -radius; y <= radius; ++y) {
    for (int x = -radius; x <= radius; ++x) {
      const int d = x * x + y * y;
      if (d <= outer && d > inner) Set(cx + x, cy + y, colour);
    }
  }
}

void Canvas::Raised(int x, int y, int w, int h) {
  Fill(x, y, w, 1, kWhite);
  Fill(x, y, 1, h, kWhite);
  // The grey edges come last and so own the top-right and bottom-left corners.
  Fill(x, y + h - 1, w, 1, kGrey);
  Fill(x + w - 1, y, 1, h, kGrey);
}

BitmapResource Canvas::ToBitmap(int id) const {
  BitmapResource bitmap;
  bitmap.id = id;
  bitmap.width = width_;
  bitmap.height = height_;
  bitmap.bitsPerPixel = 4;
  bitmap.palette.reserve(16 * 4);
  for (const auto& rgb : kPaletteRgb) {
    bitmap.palette.insert(bitmap.palette.end(), {rgb[2], rgb[1], rgb[0], 0});
  }
  // Rounds the row up to whole 32-bit words: 10 pixels are 40 bits, which makes two words or 8
  // bytes.
  const size_t stride = (static_cast<size_t>(width_) * 4 + 31) / 32 * 4;
  // The zero fill is needed because the nibbles are ORed in below; it also clears the padding.
  bitmap.pixels.assign(stride * static_cast<size_t>(height_), 0);
  for (int y = 0; y < height_; ++y) {
    uint8_t* out = &bitmap.pixels[stride * static_cast<size_t>(height_ - 1 - y)];
    const uint8_t* in = &pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_)];
    for (int x = 0; x < width_; ++x) {
      // The left pixel of each pair is the high nibble.
      out[x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(in[x] << 4) : in[x];
    }
  }
  return bitmap;
}

}  // namespace uires::pictures
