/*
 * Walks one TIFF directory with positioned reads, which leave the descriptor's file position
 * alone, and gives the first entry with the wanted tag. The entry table is read whole before the
 * search.
 */
#include "ifd_entry.h"

#include <unistd.h>

#include <vector>

namespace compbridge {

namespace {

// Byte i counted from the least significant end goes to bit 8 * i: the bytes 01 02 give 258
// big-endian and 513 little-endian.
uint64_t Number(const uint8_t* p, int bytes, bool bigEndian) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t{p[bigEndian ? bytes - 1 - i : i]} << (8 * i);
  return v;
}

bool ReadAt(int fd, uint64_t offset, uint8_t* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    // End of file counts as failure too, so a directory cut short is not searched.
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

std::optional<IfdEntry> FindIfdEntry(int fd, uint64_t dirOffset, bool bigEndian, bool bigTiff, uint16_t tag) {
  // An entry is tag (2), type (2), count and value: 12 bytes with 4-byte fields, 20 with BigTIFF's
  // 8-byte ones.
  const int countBytes = bigTiff ? 8 : 2, entryBytes = bigTiff ? 20 : 12, fieldBytes = bigTiff ? 8 : 4;
  uint8_t head[8];
  if (!ReadAt(fd, dirOffset, head, static_cast<size_t>(countBytes))) return std::nullopt;
  const uint64_t entries = Number(head, countBytes, bigEndian);
  // A directory holds one entry per tag number at most.
  if (entries == 0 || entries > 65536) return std::nullopt;
  std::vector<uint8_t> table(entries * static_cast<uint64_t>(entryBytes));
  if (!ReadAt(fd, dirOffset + static_cast<uint64_t>(countBytes), table.data(), table.size())) return std::nullopt;
  for (uint64_t i = 0; i < entries; ++i) {
    const uint8_t* e = table.data() + i * static_cast<uint64_t>(entryBytes);
    if (Number(e, 2, bigEndian) != tag) continue;
    IfdEntry entry;
    entry.type = static_cast<uint16_t>(Number(e + 2, 2, bigEndian));
    entry.count = Number(e + 4, fieldBytes, bigEndian);
    entry.valueOffset = Number(e + 4 + fieldBytes, fieldBytes, bigEndian);
    return entry;
  }
  return std::nullopt;
}

}  // namespace compbridge
