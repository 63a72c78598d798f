/*
 * Scales a pattern into a square of 150 by 150 and maps overview positions back to pattern rows
 * and pixels. The column count and height from the geometry are the divisors of the two mapping
 * functions, which clamp to the last row or pixel.
 */
#include "colour/colour_overview.h"

#include <algorithm>
#include <cmath>

#include "orv/convert.h"

namespace colour_overview {

Geometry GeometryFor(DWORD rows, DWORD pixels, double resX, double resY) {
  Geometry g;
  if (rows == 0 || pixels == 0) return g;
  double ratio = static_cast<double>(rows) / static_cast<double>(pixels);
  if (resX > 0.0 && resY > 0.0 && std::isfinite(resX) && std::isfinite(resY))
    ratio = (rows / resX) / (pixels / resY);
  // The longer side gets 150: 3000 rows by 1000 pixels at equal resolutions give ratio 3, so 150
  // columns and height 50.
  if (ratio > 1.0) {
    g.columns = kSide;
    g.height = std::max<DWORD>(1, orv::ToInt<DWORD>(kSide / ratio));
  } else {
    g.columns = std::max<DWORD>(1, orv::ToInt<DWORD>(kSide * ratio));
    g.height = kSide;
  }
  return g;
}

DWORD SourceRow(DWORD column, DWORD rows, DWORD columns) {
  if (rows == 0 || columns == 0) return 0;
  DWORD row = orv::ToInt<DWORD>(column * (static_cast<double>(rows) / columns));
  return std::min(row, rows - 1);
}

DWORD SourcePixel(DWORD j, DWORD pixels, DWORD height) {
  if (pixels == 0 || height == 0) return 0;
  DWORD pixel = orv::ToInt<DWORD>(std::floor(j * (static_cast<double>(pixels) / height)));
  return std::min(pixel, pixels - 1);
}

}  // namespace colour_overview
