// A colour file of any bytes: the first byte picks the type and the parameter
// set, the rest is the file.

#include <cstddef>
#include <cstdint>

#include "fuzz_home.h"

namespace {
const char* const kNames[] = {"input.GRT", "input.C08", "input.C15", "input.C24", "input.X24"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr size_t kTypes = sizeof kNames / sizeof kNames[0];
  const char* name = kNames[data[0] % kTypes];
  const PARAMETERSET set = static_cast<PARAMETERSET>(data[0] / kTypes % 4);
  const std::string path = orvfuzz::WriteInput(name, data + 1, size - 1);
  orvfuzz::ReadPatternFile(path, set);
  orvfuzz::TrimLog();
  return 0;
}
