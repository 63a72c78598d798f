#pragma once

// The 150 x 150 overview of a colour file: which rows and pixels it samples
// and how a stored pixel becomes an overview pixel.

#include "orv/export.h"
#include "orv/wintypes.h"

namespace colour_overview {

constexpr DWORD kSide = 150;
constexpr BYTE kBackground = 239;

struct Geometry {
  DWORD columns = 0;  // pattern rows shown, left to right
  DWORD height = 0;   // pixels per row shown, bottom to top
};

// By the aspect of the pattern (rows / resX against pixels / resY). A pattern
// without rows or pixels has nothing to show (0 x 0); resolutions that are
// not positive count as equal.
ORV_EXPORT Geometry GeometryFor(DWORD rows, DWORD pixels, double resX, double resY);

// The pattern row shown in column c, and the pixel shown at height j, both
// bounded by the pattern.
ORV_EXPORT DWORD SourceRow(DWORD column, DWORD rows, DWORD columns);
ORV_EXPORT DWORD SourcePixel(DWORD j, DWORD pixels, DWORD height);

// Stored pixel to overview pixel.
inline BYTE GreyToOverview(BYTE value) { return static_cast<BYTE>(value * 240 / 256); }
inline BYTE Rgb15ToOverview(WORD v) {
  return static_cast<BYTE>(((v >> 2) & 248) * 144 / 256 + ((v >> 7) & 248) * 3 / 32 + (v & 31) * 72 / 32);
}

}  // namespace colour_overview
