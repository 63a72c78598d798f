// A foreign image (TIFF, PNG, JPEG or BMP) of any bytes through the pattern
// library's foreign class. The first byte picks the name's extension (bits 0
// and 1), the turn (bits 2 and 3), grey (bit 4) and a second turn of the
// loaded image (bit 5). The rest is the file: read the way callers read one,
// then loaded and every row read. Traps when a row read fails without a
// recorded error, or when a row is longer than the length the file gives.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "faultbook/faultbook.h"
#include "fuzz_home.h"
#include "imaging/imaging.h"
#include "patternio/parameter_api.h"

namespace {

// Inputs past this add no syntax, only time, and what the decoders believe
// a file can hold grows with it.
constexpr size_t kMaxInput = 16 * 1024;
// The decoders bound a declared size by the file, and every other file is
// loaded, so that the bound is what keeps the memory in check. A fax coding
// alone honestly gives a row of any width for a bit: a large one of those
// is left out rather than loaded.
constexpr uint64_t kMaxFaxBytes = uint64_t{64} << 20;
constexpr uint32_t kMaxRows = 4096;

bool LargeFax(const std::string& path) {
  imaging::FileInfo info;
  if (imaging::GetInfo(path, info) != imaging::kSuccess) return false;
  const bool fax = info.format == imaging::kFormatTiffCcittRle || info.format == imaging::kFormatTiffCcittG3 ||
                   info.format == imaging::kFormatTiffCcittG4;
  return fax && uint64_t{info.width} * info.height / 8 > kMaxFaxBytes;
}

void LoadAndReadRows(const std::string& path, int angle, bool grey, bool turnAgain) {
  HORV h = ORVFILE_GetHandle(path.c_str());
  if (!h) return;
  if (ORVFILE_OpenORVEx(h, 1, PARSET_ENGRAVER)) {
    ORVERROR_ClearError();
    if (ORVFILE_LoadImage(h, angle, grey, false) == 1 && (!turnAgain || ORVFILE_LoadImage(h, 90, grey, true) == 1)) {
      const DWORD length = ORVFILE_GetRowlen(h, 0);
      CBuffer buffer(std::max<DWORD>(length, 1));
      DWORD rows = 0;
      ORVFILE_GetParameter(h, KGV_PIXEL_X, rows);
      for (DWORD r = 0; r < std::min(rows, kMaxRows); ++r) {
        DWORD got = 0;
        ORVERROR_ClearError();
        if (!ORVFILE_ReadRowEx(h, r, buffer, got, r % 2 ? ROW_TRANSLATED : ROW_RAW)) {
          if (ORVERROR_GetLastError() == 0) __builtin_trap();
          break;
        }
        if (got > length) __builtin_trap();
      }
    }
    ORVFILE_CloseORV(h);
  }
  ORVFILE_DeleteHandle(h);
  ORVERROR_ClearError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  static const char* const kNames[] = {"input.tif", "input.png", "input.jpg", "input.bmp"};
  const uint8_t selector = data[0];
  const std::string path = orvfuzz::WriteInput(kNames[selector & 3], data + 1, size - 1);
  if (LargeFax(path)) return 0;
  orvfuzz::ReadPatternFile(path, PARSET_ENGRAVER);
  LoadAndReadRows(path, 90 * ((selector >> 2) & 3), selector & 0x10, selector & 0x20);
  orvfuzz::TrimLog();
  return 0;
}
