#pragma once

// The pixel walk every reducer shares: each pixel of a 24-bit DIB, in stored
// order, is given to choose, which returns the colour it stands for; with
// diffusion on, the error is spread 3/8 to the right, 3/8 to the same pixel of
// the next stored row and 1/4 to the one right of that, clamped, and those
// pixels are read later with their new values.

#include <algorithm>
#include <cstdint>

namespace bitmapkit {

struct Rgb {
  int r, g, b;
};

inline int CellOf(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }
inline Rgb CellColour(int cell) { return {((cell >> 10) & 31) * 8, ((cell >> 5) & 31) * 8, (cell & 31) * 8}; }

inline int SquaredDistance(const Rgb& a, const Rgb& b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The lowest index wins a tie.
inline int Nearest(const Rgb& colour, const Rgb* palette, int count) {
  int best = 0, bestDistance = SquaredDistance(colour, palette[0]);
  for (int i = 1; i < count; ++i) {
    const int d = SquaredDistance(colour, palette[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// rowAt(i) gives stored row i (blue, green, red bytes); choose(i, j, rgb)
// stores the output pixel and returns the chosen colour; onRow(i) is called
// before each row.
template <typename RowAt, typename Choose, typename OnRow>
void WalkPixels(int32_t width, int32_t height, bool diffuse, RowAt rowAt, Choose choose, OnRow onRow) {
  auto spread = [](uint8_t* p, int e) { *p = static_cast<uint8_t>(std::clamp(*p + e, 0, 255)); };
  for (int32_t i = 0; i < height; ++i) {
    onRow(i);
    uint8_t* row = rowAt(i);
    uint8_t* next = diffuse && i + 1 < height ? rowAt(i + 1) : nullptr;
    for (int32_t j = 0; j < width; ++j) {
      uint8_t* p = row + 3 * static_cast<int64_t>(j);
      const Rgb chosen = choose(i, j, Rgb{p[2], p[1], p[0]});
      if (!diffuse) continue;
      const int error[3] = {p[0] - chosen.b, p[1] - chosen.g, p[2] - chosen.r};
      const bool right = j + 1 < width;
      for (int c = 0; c < 3; ++c) {
        if (right) spread(p + 3 + c, error[c] * 3 / 8);
        if (next) spread(next + 3 * static_cast<int64_t>(j) + c, error[c] * 3 / 8);
        if (next && right) spread(next + 3 * static_cast<int64_t>(j) + 3 + c, error[c] / 4);
      }
    }
  }
}

}  // namespace bitmapkit
