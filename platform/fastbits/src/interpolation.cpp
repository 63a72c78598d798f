/*
 * Interpolates linearly between points at 0, 500 and 1000, clamping the focus and treating NaN as
 * 0.
 */
#include <cmath>

#include "fastbits/fastbits.h"

double ASM_GetLinearInterpoliertenWert(DWORD mvAt0, DWORD mvAt500, DWORD mvAt1000, double focusUm) {
  double f = std::isnan(focusUm) ? 0.0 : focusUm;
  if (f < 0.0) f = 0.0;
  if (f > 1000.0) f = 1000.0;
  // As doubles, b - a can go negative; unsigned values would wrap.
  const double a = mvAt0, b = mvAt500, c = mvAt1000;
  const double mv = f <= 500.0 ? a + (b - a) * (f / 500.0) : b + (c - b) * ((f - 500.0) / 500.0);
  return mv / 1000.0;
}
