// A user threshold tile of any bytes, read as the raster engine reads it.
// Traps when a tile is taken that is larger than its limit, whose thresholds
// do not fill it, or when a refusal gives no reason.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_home.h"
#include "screener/screener.h"
#include "threshold_tile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = orvfuzz::WriteInput("tile.pgm", data, size);
  screener::ThresholdTile tile;
  std::string why;
  if (!screener::ReadPgmTile(path, &tile, &why)) {
    if (why.empty()) __builtin_trap();
    return 0;
  }
  if (tile.width == 0 || tile.height == 0 || tile.width > ORVRST_MAX_TILE_SIDE || tile.height > ORVRST_MAX_TILE_SIDE)
    __builtin_trap();
  if (tile.threshold.size() != size_t{tile.width} * tile.height) __builtin_trap();
  return 0;
}
