// A tagged pattern of any bytes. The first byte picks the extension (bits 0
// and 1: ".D08", ".G08", ".D16", ".G16") and the parameter set (bits 2 and
// 3). The rest is the file, read the way callers read one, its rows masked
// by the designs of each of the first screens, then a copy written back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_home.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "patternio/row_buffer.h"

namespace {

// The masks come from the design images and mask colours of the file.
void MaskRows(const std::string& path, PARAMETERSET set) {
  HORV h = ORVFILE_GetHandle(path.c_str());
  if (!h) return;
  if (ORVFILE_OpenORVEx(h, 1, set)) {
    DWORD rows = 0;
    ORVFILE_GetParameter(h, KGV_PIXEL_X, rows);
    CBuffer buffer(std::max<DWORD>(1, std::min<DWORD>(ORVFILE_GetRowlen(h, 0), 1u << 20)));
    for (DWORD screens : {1u, 2u, 4u, 0u}) {
      ORVFILE_SetSchablonenindexEx(h, screens);
      for (DWORD r : {DWORD{0}, DWORD{1}, rows / 2, rows - 1, rows}) {
        DWORD length = 0;
        if (buffer.IsValid() && ORVFILE_ReadRowEx(h, r, buffer, length, ROW_TRANSLATED))
          ORVFILE_MaskRow(h, reinterpret_cast<char*>(buffer.GetData()), r, length);
      }
      std::vector<BYTE> row(64, 0);
      ORVFILE_MaskRow(h, reinterpret_cast<char*>(row.data()), 0xFFFFFFFF, static_cast<DWORD>(row.size()));
      BYTE table[256];
      for (WORD level : {0, 127, 255}) ORVFILE_Recalculate2LVGraph(h, level, table);
    }
  }
  ORVFILE_DeleteHandle(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kExtensions[] = {".D08", ".G08", ".D16", ".G16"};
  const std::string extension = kExtensions[data[0] & 3];
  const PARAMETERSET set = static_cast<PARAMETERSET>((data[0] >> 2) % 4);
  ++data;
  --size;
  const std::string input = orvfuzz::WriteInput("input" + extension, data, size);
  orvfuzz::ReadPatternFile(input, set);
  MaskRows(input, set);
  orvfuzz::WritePatternFile(orvfuzz::WriteInput("write" + extension, data, size), set);
  orvfuzz::TrimLog();
  return 0;
}
