/*
 * Converts 4-byte elements in place from XYZ to gamma-encoded sRGB, leaving each fourth byte
 * alone.
 */
#include <cmath>

#include "bits_internal.h"
#include "orv/convert.h"

using namespace fastbits;

namespace {

BYTE Encode(double linear) {
  if (!(linear > 0.0)) return 0;  // also NaN
  if (linear >= 1.0) return 255;
  // The sRGB curve is a straight line near 0 and a power function above it.
  const double c =
      linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
  return orv::Saturate<BYTE>(orv::ToInt<int>(c * 255.0 + 0.5));
}

}  // namespace

BOOL ASM_ConvertXYZToRGB(BYTE* data, DWORD dataSize, DWORD count) {
  if (!Usable(data, dataSize) || dataSize < 4ull * count) return FALSE;
  for (DWORD k = 0; k < count; ++k) {
    BYTE* e = data + 4 * static_cast<size_t>(k);
    // All three inputs are read before e is overwritten, since each output needs all of them.
    const double x = e[0] / 255.0;
    const double y = e[1] / 255.0;
    const double z = e[2] / 255.0;
    e[0] = Encode(3.2406 * x - 1.5372 * y - 0.4986 * z);
    e[1] = Encode(-0.9689 * x + 1.8758 * y + 0.0415 * z);
    e[2] = Encode(0.0557 * x - 0.2040 * y + 1.0570 * z);
  }
  return TRUE;
}
