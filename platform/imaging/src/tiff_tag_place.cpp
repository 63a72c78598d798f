/*
 * Finds where a TIFF stores one tag's bytes by reading the file through a descriptor. TagDataPlace
 * checks the header, loads the first directory in one read and turns each entry's data into a
 * Region of the file. The asked tag's region is set apart in `ours`; the header, the directory,
 * other entries' data and the strips or tiles collect in `used`. An offset comes back only if
 * `ours` overlaps none of them, and a check that fails on the way gives nullopt.
 */
#include "tiff_tag_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace imaging {

namespace {

constexpr uint16_t kTypeByte = 1, kTypeUndefined = 7;
constexpr uint16_t kStripOffsets = 273, kStripByteCounts = 279, kTileOffsets = 324, kTileByteCounts = 325;
// Far more than any picture's first directory holds, or strips or tiles it
// has; bounds on the walk.
constexpr uint64_t kMostEntries = 4096;
constexpr uint64_t kMostPieces = 1u << 22;

struct Region {
  uint64_t at = 0, bytes = 0;
};

// A count of 0 also marks a strip or tile tag that the directory walk did not meet.
struct Entry {
  uint16_t tag = 0, type = 0;
  uint64_t count = 0, value = 0;
  uint64_t field = 0;  // where the value (or its offset) stands
};

// Written without a sum that a damaged offset could make wrap.
bool Overlap(const Region& a, const Region& b) {
  // Ends are exclusive: 10 bytes at 100 and a region at 110 give 10 < 10, so they only touch,
  // while one at 109 overlaps. An empty region overlaps nothing.
  if (a.bytes == 0 || b.bytes == 0) return false;
  return a.at <= b.at ? b.at - a.at < a.bytes : a.at - b.at < b.bytes;
}

// Bytes per value of a type; 0 for a type no writer uses.
int TypeBytes(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
  }
  return 0;
}

bool ReadAt(int fd, uint64_t at, uint8_t* to, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, to + done, count - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended early, which fails like an error, so true means the buffer is
    // full.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

class Reader {
 public:
  explicit Reader(bool big) : m_big(big) {}
  uint64_t Get(const uint8_t* p, int bytes) const {
    uint64_t v = 0;
    // Byte i of the result comes from the far end when big-endian: 01 02 reads as 0x0102 there and
    // as 0x0201 otherwise.
    for (int i = 0; i < bytes; ++i) v |= uint64_t{p[m_big ? bytes - 1 - i : i]} << (8 * i);
    return v;
  }

 private:
  bool m_big;
};

// The values of an array entry of SHORT, LONG or LONG8 values.
std::optional<std::vector<uint64_t>> Values(int fd, const Reader& r, const Entry& entry, int wordBytes) {
  const int unit = entry.type == 3 ? 2 : entry.type == 4 ? 4 : entry.type == 16 ? 8 : 0;
  if (unit == 0) return std::nullopt;
  const uint64_t bytes = entry.count * static_cast<uint64_t>(unit);
  std::vector<uint8_t> raw(static_cast<size_t>(std::max<uint64_t>(bytes, static_cast<uint64_t>(wordBytes))));
  // Values that fit the entry's own word stand in the entry, and the whole word is read, hence the
  // minimum buffer size. With 4-byte words, two SHORTs are read from `field`, three (6 bytes) from
  // the offset in `value`.
  if (!ReadAt(fd, bytes <= static_cast<uint64_t>(wordBytes) ? entry.field : entry.value, raw.data(), raw.size()))
    return std::nullopt;
  std::vector<uint64_t> values(static_cast<size_t>(entry.count));
  for (size_t i = 0; i < values.size(); ++i) values[i] = r.Get(raw.data() + i * static_cast<size_t>(unit), unit);
  return values;
}

}  // namespace

std::optional<uint64_t> TagDataPlace(int fd, uint16_t tag, uint32_t count) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  uint8_t head[16];
  if (size < 8 || !ReadAt(fd, 0, head, 8)) return std::nullopt;
  if (!((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'))) return std::nullopt;
  const Reader r(head[0] == 'M');
  const uint64_t magic = r.Get(head + 2, 2);
  if (magic != 42 && magic != 43) return std::nullopt;
  const bool big = magic == 43;
  uint64_t directory = 0;
  if (big) {
    if (size < 16 || !ReadAt(fd, 0, head, 16) || r.Get(head + 4, 2) != 8) return std::nullopt;
    directory = r.Get(head + 8, 8);
  } else {
    directory = r.Get(head + 4, 4);
  }
  const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, wordBytes = big ? 8 : 4;
  const uint64_t headBytes = big ? 16 : 8;
  uint8_t number[8];
  if (directory < headBytes || directory > size - countBytes || !ReadAt(fd, directory, number, countBytes))
    return std::nullopt;
  const uint64_t entries = r.Get(number, countBytes);
  // Dividing the room left avoids a product: in a 200-byte classic file with its directory at 8,
  // (200 - 8 - 2) / 12 lets at most 15 entries pass.
  if (entries == 0 || entries > kMostEntries || (size - directory - countBytes) / entryBytes < entries)
    return std::nullopt;
  std::vector<uint8_t> table(static_cast<size_t>(entries * entryBytes));
  if (!ReadAt(fd, directory + countBytes, table.data(), table.size())) return std::nullopt;
  // The directory with its link to the next one.
  std::vector<Region> used{{0, headBytes}, {directory, countBytes + entries * entryBytes + wordBytes}};
  std::optional<Region> ours;
  Entry offsets[2] = {}, counts[2] = {};  // strips, tiles
  for (uint64_t i = 0; i < entries; ++i) {
    const uint8_t* e = table.data() + i * entryBytes;
    Entry entry{static_cast<uint16_t>(r.Get(e, 2)), static_cast<uint16_t>(r.Get(e + 2, 2)), r.Get(e + 4, wordBytes),
                r.Get(e + 4 + wordBytes, wordBytes), directory + countBytes + i * entryBytes + 4 + wordBytes};
    const int unit = TypeBytes(entry.type);
    // Without a known unit the extent of the entry's data is unknown, so no overlap with it could
    // be ruled out.
    if (unit == 0 || entry.count > size) return std::nullopt;
    const uint64_t bytes = entry.count * static_cast<uint64_t>(unit);
    const Region data = bytes <= static_cast<uint64_t>(wordBytes) ? Region{entry.field, bytes} : Region{entry.value, bytes};
    // The first test keeps the subtraction in the second from wrapping.
    if (data.at > size || size - data.at < data.bytes) return std::nullopt;
    if (entry.tag == tag) {
      if ((entry.type != kTypeUndefined && entry.type != kTypeByte) || entry.count != count || ours)
        return std::nullopt;
      ours = data;
      // Kept out of `used`, where it would overlap itself.
      continue;
    }
    // Data inside an entry is already covered by the directory's region.
    if (bytes > static_cast<uint64_t>(wordBytes)) used.push_back(data);
    if (entry.tag == kStripOffsets) offsets[0] = entry;
    if (entry.tag == kStripByteCounts) counts[0] = entry;
    if (entry.tag == kTileOffsets) offsets[1] = entry;
    if (entry.tag == kTileByteCounts) counts[1] = entry;
  }
  if (!ours) return std::nullopt;
  // The picture's own bytes.
  for (int kind = 0; kind < 2; ++kind) {
    if (offsets[kind].count == 0 && counts[kind].count == 0) continue;
    // Offset i pairs with byte count i, so the lengths must agree; the limit comes before Values
    // allocates by count.
    if (offsets[kind].count != counts[kind].count || offsets[kind].count > kMostPieces) return std::nullopt;
    const auto at = Values(fd, r, offsets[kind], wordBytes), bytes = Values(fd, r, counts[kind], wordBytes);
    if (!at || !bytes) return std::nullopt;
    for (size_t i = 0; i < at->size(); ++i) used.push_back({(*at)[i], (*bytes)[i]});
  }
  // This also refuses a non-empty value held inside its own entry, since those bytes lie in the
  // directory's region: 4 bytes in a classic file are refused, 5 can pass.
  for (const Region& region : used)
    if (Overlap(*ours, region)) return std::nullopt;
  return ours->at;
}

}  // namespace imaging
