// A multi-part or a raw pattern of any bytes. The first byte picks the format
// (bit 0: multi-part) and the parameter set (bits 1 and 2). A raw pattern is
// the rest; a multi-part pattern takes the lengths of its header and run list
// from the next two 16-bit words, then those two files, then the rows. Each
// is read the way callers read one, then a copy written back; the companions
// of a multi-part pattern are never changed.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_home.h"
#include "winsys/winsys.h"

namespace {

std::string ReadAll(const std::string& path) {
  auto text = winsys::ReadWholeFile(path);
  return text ? *text : std::string();
}

// Splits the input into the three files of stem.MST; gives the ".MST" path.
std::string WriteMultiPart(const std::string& stem, const uint8_t* data, size_t size) {
  size_t header = 0, runList = 0;
  if (size >= 4) {
    header = data[0] | (data[1] << 8);
    runList = data[2] | (data[3] << 8);
    data += 4;
    size -= 4;
  }
  header = std::min(header, size);
  runList = std::min(runList, size - header);
  orvfuzz::WriteInput(stem + ".HD2", data, header);
  orvfuzz::WriteInput(stem + ".HD1", data + header, runList);
  return orvfuzz::WriteInput(stem + ".MST", data + header + runList, size - header - runList);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool multiPart = (data[0] & 1) != 0;
  const PARAMETERSET set = static_cast<PARAMETERSET>((data[0] >> 1) % 4);
  ++data;
  --size;
  if (multiPart) {
    const std::string path = WriteMultiPart("input", data, size);
    const std::string header = ReadAll(orvfuzz::Home() + "/input.HD2"), runs = ReadAll(orvfuzz::Home() + "/input.HD1");
    orvfuzz::ReadPatternFile(path, set);
    const std::string copy = WriteMultiPart("write", data, size);
    orvfuzz::WritePatternFile(copy, set);
    if (ReadAll(orvfuzz::Home() + "/input.HD2") != header || ReadAll(orvfuzz::Home() + "/input.HD1") != runs ||
        ReadAll(orvfuzz::Home() + "/write.HD2") != header || ReadAll(orvfuzz::Home() + "/write.HD1") != runs)
      __builtin_trap();
  } else {
    const std::string path = orvfuzz::WriteInput("input.PUB", data, size);
    orvfuzz::ReadPatternFile(path, set);
    orvfuzz::WritePatternFile(orvfuzz::WriteInput("write.PUB", data, size), set);
  }
  orvfuzz::TrimLog();
  return 0;
}
