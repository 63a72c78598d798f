#pragma once

// The raster block of a grey colour file: the raster type, threshold, width,
// angle, resolutions, the raster graph at 101 points and the file name of a
// user-defined raster. 256 bytes, little-endian.

#include <cstdint>
#include <string>

#include "orv/export.h"
#include "orv/wintypes.h"

struct ORV_EXPORT SRasterBlock {
  static constexpr DWORD kSize = 256;
  static constexpr int kGraphPoints = 101;
  static constexpr int kNameBytes = 22;
  static constexpr const char* kMagic = "RSTDATEN";  // with its NUL: 9 bytes

  char szMagic[9] = {};
  int16_t nTypeMinusOne = 0;  // raster type - 1, not below 0
  int16_t nThreshold = 0;     // two-level threshold for type 0, else -2
  float fWidth = 0.0f;
  float fAngle = 0.0f;
  float fResX = 0.0f;
  float fResY = 0.0f;
  WORD awGraph[kGraphPoints] = {};
  char szName[kNameBytes] = {};
  // The bytes as read; 9 .. 11 are never written by this program.
  BYTE abImage[kSize] = {};

  void Clear() { *this = SRasterBlock(); }
  void Decode(const BYTE* bytes);
  void Encode(BYTE* bytes) const;
  bool HasMagic() const;
  // The name field as text (never more than its 22 bytes).
  std::string Name() const;
};

// The last part of a path: a name read from a file is a plain name, and any
// folder part it carries is dropped before it is joined to a folder.
ORV_EXPORT std::string PlainFileName(const std::string& name);
