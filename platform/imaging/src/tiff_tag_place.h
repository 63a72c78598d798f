#pragma once

// Where a TIFF keeps the bytes of a tag of its first directory, so that a
// value of the same length can take the old one's place instead of a new
// directory being appended at every save.

#include <cstdint>
#include <optional>

namespace imaging {

// The file offset of the bytes of `tag` in the first directory when it is
// stored as `count` bytes (type BYTE or UNDEFINED) in a place of its own;
// nullopt otherwise (no such tag, another length, a damaged directory).
std::optional<uint64_t> TagDataPlace(int fd, uint16_t tag, uint32_t count);

}  // namespace imaging
