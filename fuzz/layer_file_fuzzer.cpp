// A layer file of any bytes. The first byte picks the parameter set (bits 0
// and 1) and how many screens are visited (bits 2 to 4). The rest is the
// file: read the way callers read one, each screen visited with rows through
// a small row cache that wraps, then a copy written back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_home.h"
#include "patternio/parameter_api.h"

namespace {

// Rows twice round through a cache of three slots, with look-backs.
void VisitScreens(const std::string& path, PARAMETERSET set, int screens) {
  HORV h = ORVFILE_GetHandle(path.c_str());
  if (!h) return;
  if (ORVFILE_OpenORVEx(h, 1, set)) {
    for (int screen = 0; screen < screens; ++screen) {
      ORVFILE_SetSchablonenindexEx(h, DWORD{1} << (screen % 32));
      DWORD rows = 0;
      ORVFILE_GetParameter(h, KGV_PIXEL_X, rows);
      if (ORVFILE_EnableReadCache(h, 3, 1) != 0) continue;
      CBuffer buffer(4096);
      DWORD length = 0;
      const DWORD bound = rows < 24 ? rows : 24;
      for (DWORD i = 0; i < 2 * bound; ++i) {
        ORVFILE_ReadRowEx(h, i % rows, buffer, length, i % 3 == 0 ? ROW_INVERTED : ROW_TRANSLATED);
        if (i % 4 == 0 && i >= 2) ORVFILE_ReadRowEx(h, (i - 2) % rows, buffer, length, ROW_RAW);
      }
      ORVFILE_EnableReadCache(h, 0, 1);
    }
    ORVFILE_CloseORV(h);
  }
  ORVFILE_DeleteHandle(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const PARAMETERSET set = static_cast<PARAMETERSET>(data[0] % 4);
  const int screens = 1 + ((data[0] >> 2) & 7);
  ++data;
  --size;
  const std::string input = orvfuzz::WriteInput("input.LYR", data, size);
  orvfuzz::ReadPatternFile(input, set);
  VisitScreens(input, set, screens);
  orvfuzz::WritePatternFile(orvfuzz::WriteInput("write.LYR", data, size), set);
  orvfuzz::TrimLog();
  return 0;
}
