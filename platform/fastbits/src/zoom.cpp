#include <cmath>

#include "bits_internal.h"

using namespace fastbits;

BOOL ASM_Zoom(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize, DWORD count, double factor,
              WORD mode) {
  if (mode != 1) return FALSE;
  if (!Usable(src, srcLen) || !Usable(dst, dstSize) || dstSize < count) return FALSE;
  if (!std::isfinite(factor) || factor < 0.0) return FALSE;
  if (count == 0) return TRUE;
  if (srcLen == 0) return FALSE;
  if (Overlaps(src, srcLen, dst, count)) return FALSE;
  const DWORD last = srcLen - 1;
  const double lastPos = static_cast<double>(last);
  // A double counter is exact here and avoids an integer conversion per pixel.
  double di = 0.0;
  for (DWORD i = 0; i < count; ++i, di += 1.0) {
    const double pos = di * factor;
    // Below lastPos the truncation is in range; past it the row's last pixel repeats.
    dst[i] = src[pos < lastPos ? static_cast<DWORD>(pos) : last];
  }
  return TRUE;
}

void ASM_ClearReferenzZoomBuffer() {}
