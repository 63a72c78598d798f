// A ".SEP" file of any bytes, read the way callers read one with every
// parameter set (the plotter set reads the plotter mapping of the header),
// then a copy of it written back: header and first row, and closed.

#include <cstddef>
#include <cstdint>

#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = orvfuzz::WriteInput("input.SEP", data, size);
  for (PARAMETERSET set : {PARSET_ENGRAVER, PARSET_SCANNER, PARSET_PLOTTER, PARSET_ENGRAVER_B})
    orvfuzz::ReadPatternFile(path, set);
  const std::string copy = orvfuzz::WriteInput("write.SEP", data, size);
  orvfuzz::WritePatternFile(copy, static_cast<PARAMETERSET>(size % 4));
  orvfuzz::TrimLog();
  return 0;
}
