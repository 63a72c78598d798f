// A ".SEP" file of any bytes, read the way callers read one.

#include <cstddef>
#include <cstdint>

#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = orvfuzz::WriteInput("input.SEP", data, size);
  orvfuzz::ReadPatternFile(path, PARSET_ENGRAVER);
  orvfuzz::TrimLog();
  return 0;
}
