#pragma once

// Where a tag's value lies in a TIFF file, read from the directory itself:
// libtiff tells the directory's offset but not its entries' offsets, and a
// record is rewritten in place there.

#include <cstdint>
#include <optional>

namespace compbridge {

struct IfdEntry {
  uint16_t type = 0;
  uint64_t count = 0;
  uint64_t valueOffset = 0;  // of the value in the file, when it does not fit the entry
};

// The entry of the tag in the directory at dirOffset of the open file; none
// when it is absent or the directory cannot be read.
std::optional<IfdEntry> FindIfdEntry(int fd, uint64_t dirOffset, bool bigEndian, bool bigTiff, uint16_t tag);

}  // namespace compbridge
