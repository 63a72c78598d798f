#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orv/wintypes.h"

namespace screener {

// One raster cell as thresholds 0 .. 254, row-major, side x side or w x h.
struct ThresholdTile {
  DWORD width = 0;
  DWORD height = 0;
  std::vector<BYTE> threshold;
};

// Tile of a spot-function type (1 .. 6, 8 but 4): the cell's places ranked by
// the spot value, so that over whole cells grey g sets about g / 255 of them.
ThresholdTile MakeSpotTile(WORD type);

// Reads a P2 or P5 grey map of at most ORVRST_MAX_TILE_SIDE per side with a
// maxval of 1 .. 255; false with why on anything else.
bool ReadPgmTile(const std::string& path, ThresholdTile* tile, std::string* why);

// Path checks for the user tile: the part after the last '/' is a plain name.
bool IsPlainTileName(const char* path, size_t size);

// Deterministic noise (fixed seed per open).
class Noise {
 public:
  void Reset() { state_ = kSeed; }
  uint32_t Next() {
    // xorshift32: fast and reproducible on every platform
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  static uint32_t Hash(uint32_t a, uint32_t b);

 private:
  static constexpr uint32_t kSeed = 0x2545F491u;
  uint32_t state_ = kSeed;
};

}  // namespace screener
