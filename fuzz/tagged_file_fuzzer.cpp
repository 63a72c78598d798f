// A tagged pattern of any bytes. The first byte picks the extension (bits 0
// and 1: ".D08", ".G08", ".D16", ".G16") and the parameter set (bits 2 and
// 3). The rest is the file, read the way callers read one, then a copy
// written back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kExtensions[] = {".D08", ".G08", ".D16", ".G16"};
  const std::string extension = kExtensions[data[0] & 3];
  const PARAMETERSET set = static_cast<PARAMETERSET>((data[0] >> 2) % 4);
  ++data;
  --size;
  orvfuzz::ReadPatternFile(orvfuzz::WriteInput("input" + extension, data, size), set);
  orvfuzz::WritePatternFile(orvfuzz::WriteInput("write" + extension, data, size), set);
  orvfuzz::TrimLog();
  return 0;
}
