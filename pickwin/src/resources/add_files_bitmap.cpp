// IDB_ADD_FILES: an open folder with a pattern sheet being taken out.

#include <cstdint>

#include "resources/pickwin_module.h"
#include "resources/resource_ids.h"

namespace pickwin {

namespace {

constexpr int kSide = 32;

struct Rgb {
  uint8_t r, g, b;
};

class Picture {
 public:
  Picture() : bitmap_{IDB_ADD_FILES, kSide, kSide, 24, {}, {}} {
    bitmap_.pixels.assign(static_cast<size_t>(Stride()) * kSide, 0);
    Fill(0, 0, kSide, kSide, {192, 192, 192});
  }
  // Top-down coordinates; the bitmap's rows are bottom-up.
  void Fill(int x, int y, int w, int h, Rgb c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
  void Set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return;
    // Rows are stored bottom-up, three bytes a pixel. For (2, 10) the row is 32 - 1 - 10 = 21, so
    // the offset is 21 * 96 + 2 * 3 = 2022.
    uint8_t* p = &bitmap_.pixels[static_cast<size_t>(kSide - 1 - y) * Stride() + static_cast<size_t>(x) * 3];
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
  }
  uires::BitmapResource Take() { return std::move(bitmap_); }

 private:
  // Bitmap rows are padded to a multiple of four bytes. At 32 pixels a row is 96 bytes and needs
  // no padding; a width of 33 would give 99, rounded up to 100.
  static int Stride() { return (kSide * 3 + 3) & ~3; }
  uires::BitmapResource bitmap_;
};

uires::BitmapResource Draw() {
  constexpr Rgb kFolder{224, 176, 48}, kFolderDark{160, 112, 16}, kSheet{255, 255, 255}, kInk{0, 0, 0},
      kArrow{0, 96, 0};
  Picture p;
  p.Fill(2, 10, 10, 3, kFolderDark);   // tab
  p.Fill(2, 12, 24, 16, kFolderDark);  // back
  p.Fill(6, 4, 16, 18, kSheet);        // the pattern sheet
  // Lines fall at y = 7, 10, 13, 16, 19 and 22. The last two vanish under the folder's front,
  // which therefore has to be painted afterwards.
  for (int i = 0; i < 16; i += 3) p.Fill(8 + i % 12, 7 + i, 8, 1, kInk);
  p.Fill(2, 18, 24, 10, kFolder);      // front
  // The tip is one pixel at x = 29; the column at x = 24 runs from y = 7 to 17, centred on the
  // shaft.
  for (int i = 0; i < 6; ++i) p.Fill(29 - i, 12 - i, 1, 2 * i + 1, kArrow);  // arrow head to the right
  p.Fill(17, 11, 7, 3, kArrow);
  return p.Take();
}

}  // namespace

const uires::BitmapResource& AddFilesBitmap() {
  static const uires::BitmapResource bitmap = Draw();
  return bitmap;
}

}  // namespace pickwin
