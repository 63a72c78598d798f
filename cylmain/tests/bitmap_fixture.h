#pragma once

// Small 24-bit bitmaps for the image controls, made from colours per column.

#include <functional>

#include "framework/resource_source.h"
#include "uires/resource_types.h"

// Rows bottom-up, B G R, each row padded to 4 bytes.
inline uires::BitmapResource SolidColumns(int id, int width, int height,
                                          const std::function<QColor(int x)>& colourAt) {
  uires::BitmapResource bitmap{id, width, height, 24, {}, {}};
  const int stride = (width * 3 + 3) / 4 * 4;
  bitmap.pixels.assign(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const QColor c = colourAt(x);
      uint8_t* p = &bitmap.pixels[static_cast<size_t>(y) * stride + x * 3];
      p[0] = static_cast<uint8_t>(c.blue());
      p[1] = static_cast<uint8_t>(c.green());
      p[2] = static_cast<uint8_t>(c.red());
    }
  return bitmap;
}

// Makes the table current for its lifetime.
class ScopedResources {
 public:
  ScopedResources() { framework::SetResources(&table); }
  ~ScopedResources() { framework::SetResources(nullptr); }
  framework::TableResources table;
};
