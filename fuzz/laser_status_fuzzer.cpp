// Bytes from the laser controller's line. Taken 24 at a time as single
// frames: traps when a frame is taken whose checksum does not close it, or
// one that does is refused, or when a taken frame does not build back to the
// same bytes. Taken as the monitor takes its stream, in pieces whose size the
// first byte picks: traps when the frames differ from those of the whole
// stream, when a frame is no run of the input's bytes, or when the bytes
// taken, skipped and held do not add up to those fed.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cylmain/lasers/data_packet.h"
#include "cylmain/lasers/status_stream.h"

namespace {

std::array<int16_t, 11> WordsOf(const SDataPacket& packet) {
  return {packet.sSetPoint[0], packet.sSetPoint[1], packet.sSetPoint[2], packet.sActual[0], packet.sActual[1],
          packet.sActual[2],   packet.sControl[0],  packet.sControl[1],  packet.sControl[2], packet.sTemperature,
          packet.sData};
}

std::vector<std::array<int16_t, 11>> StreamFrames(const uint8_t* data, size_t size, size_t piece) {
  lasers::StatusStream stream;
  std::vector<std::array<int16_t, 11>> frames;
  for (size_t at = 0; at < size;) {
    const size_t taken = stream.Feed(data + at, std::min(piece, size - at));
    if (taken == 0) __builtin_trap();
    at += taken;
    while (std::optional<SDataPacket> packet = stream.Next()) frames.push_back(WordsOf(*packet));
    if (stream.Held() >= static_cast<size_t>(lasers::kStatusBytes)) __builtin_trap();
  }
  if (stream.SkippedBytes() + frames.size() * lasers::kStatusBytes + stream.Held() != size) __builtin_trap();
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + lasers::kStatusBytes <= size; at += lasers::kStatusBytes) {
    lasers::StatusFrame frame;
    std::memcpy(frame.data(), data + at, frame.size());
    WORD sum = lasers::kChecksumStart;
    for (int i = 0; i < 11; ++i) sum = static_cast<WORD>(sum + (frame[2 * i] | frame[2 * i + 1] << 8));
    const bool closes = sum == (frame[22] | frame[23] << 8);
    const auto packet = lasers::ParseStatus(frame);
    if (packet.has_value() != closes) __builtin_trap();
    if (!packet) continue;
    if (lasers::BuildStatus(WordsOf(*packet)) != frame) __builtin_trap();
    lasers::DataWordFlag(*packet);
  }

  if (size == 0) return 0;
  const size_t piece = data[0] % 31 + 1;
  const std::vector<std::array<int16_t, 11>> whole = StreamFrames(data, size, size);
  if (StreamFrames(data, size, piece) != whole) __builtin_trap();
  for (const auto& words : whole) {
    const lasers::StatusFrame frame = lasers::BuildStatus(words);
    if (std::search(data, data + size, frame.begin(), frame.end()) == data + size) __builtin_trap();
  }
  return 0;
}
