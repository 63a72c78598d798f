#include "cylmain/lasers/status_stream.h"

#include <algorithm>
#include <cstring>

namespace lasers {

size_t StatusStream::Feed(const BYTE* data, size_t size) {
  if (!data) return 0;
  // What Next consumed is given back only when the tail runs out of room,
  // so a byte is moved at most once per pass through the buffer.
  if (kCapacity - end_ < size && begin_ > 0) {
    std::memmove(bytes_.data(), bytes_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const size_t taken = std::min(size, kCapacity - end_);
  std::memcpy(bytes_.data() + end_, data, taken);
  end_ += taken;
  return taken;
}

std::optional<SDataPacket> StatusStream::Next() {
  while (end_ - begin_ >= static_cast<size_t>(kStatusBytes)) {
    StatusFrame frame;
    std::memcpy(frame.data(), bytes_.data() + begin_, frame.size());
    if (std::optional<SDataPacket> packet = ParseStatus(frame)) {
      begin_ += kStatusBytes;
      skippedRun_ = 0;
      return packet;
    }
    ++begin_;
    ++skippedRun_;
    ++skipped_;
  }
  if (begin_ == end_) begin_ = end_ = 0;
  return std::nullopt;
}

void StatusStream::Clear() {
  begin_ = end_ = 0;
  skippedRun_ = 0;
}

}  // namespace lasers
