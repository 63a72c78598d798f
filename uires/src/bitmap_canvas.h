#pragma once

// A small 16-colour canvas the bitmaps are drawn on; coordinates top-down.

#include <cstdint>
#include <vector>

#include "uires/resource_types.h"

namespace uires::pictures {

// The standard 16 colours.
enum Colour : uint8_t {
  kBlack, kMaroon, kGreen, kOlive, kNavy, kPurple, kTeal, kSilver,
  kGrey, kRed, kLime, kYellow, kBlue, kFuchsia, kAqua, kWhite,
};

class Canvas {
 public:
  Canvas(int width, int height, uint8_t background);

  // Every drawing call clips to the canvas.
  void Set(int x, int y, uint8_t colour);
  void Fill(int x, int y, int w, int h, uint8_t colour);
  void Frame(int x, int y, int w, int h, uint8_t colour);
  void Line(int x0, int y0, int x1, int y1, uint8_t colour);
  void Disc(int cx, int cy, int radius, uint8_t colour);
  void Ring(int cx, int cy, int radius, uint8_t colour);
  // A raised 3-D frame: light top-left, dark bottom-right.
  void Raised(int x, int y, int w, int h);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // 4 bits per pixel, rows bottom-up padded to 4 bytes, the 16-colour palette.
  BitmapResource ToBitmap(int id) const;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;  // one colour index per pixel, top row first
};

}  // namespace uires::pictures
