// A colour file of any bytes: the first byte picks the type and the parameter
// set, the rest is the file. It is read the way callers read one, then a copy
// of it written back: header and first row, and closed.

#include <cstddef>
#include <cstdint>

#include "fuzz_home.h"

namespace {
const char* const kNames[] = {"input.GRT", "input.C08", "input.C15", "input.C24", "input.X24"};
const char* const kCopies[] = {"write.GRT", "write.C08", "write.C15", "write.C24", "write.X24"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr size_t kTypes = sizeof kNames / sizeof kNames[0];
  const size_t type = data[0] % kTypes;
  const PARAMETERSET set = static_cast<PARAMETERSET>(data[0] / kTypes % 4);
  const std::string path = orvfuzz::WriteInput(kNames[type], data + 1, size - 1);
  orvfuzz::ReadPatternFile(path, set);
  const std::string copy = orvfuzz::WriteInput(kCopies[type], data + 1, size - 1);
  orvfuzz::WritePatternFile(copy, set);
  orvfuzz::TrimLog();
  return 0;
}
