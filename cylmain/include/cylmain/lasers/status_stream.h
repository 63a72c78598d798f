#pragma once

// The controller's bytes as the line delivers them, in pieces of any size:
// whole status frames come out in the order sent. Bytes that start no valid
// frame are skipped one at a time, so a stream entered in the middle of a
// frame, or damaged, lines up again on its next good frame whatever the
// pieces were.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "cylmain/lasers/data_packet.h"
#include "orv/export.h"

namespace lasers {

class ORV_EXPORT StatusStream {
 public:
  static constexpr size_t kCapacity = 64 * kStatusBytes;

  // Room for bytes before Next has taken some out.
  size_t Space() const { return kCapacity - (end_ - begin_); }
  // Takes up to Space() bytes; the number taken.
  size_t Feed(const BYTE* data, size_t size);
  // The next whole valid frame; nullopt when the bytes held start none yet.
  std::optional<SDataPacket> Next();
  size_t Held() const { return end_ - begin_; }
  // More than a frame's length skipped since the last good frame (a damaged
  // frame and every place in the one after it): the line is out of step,
  // and the caller purges it.
  bool OutOfStep() const { return skippedRun_ > static_cast<size_t>(kStatusBytes); }
  uint64_t SkippedBytes() const { return skipped_; }
  // Forgets the bytes held (after a purge of the line).
  void Clear();

 private:
  std::array<BYTE, kCapacity> bytes_{};
  size_t begin_ = 0;
  size_t end_ = 0;
  size_t skippedRun_ = 0;
  uint64_t skipped_ = 0;
};

}  // namespace lasers
