// Bytes from the laser controller's line, taken 24 at a time as the monitor
// takes its status frames. Traps when a frame is taken whose checksum does
// not close it, or one that does is refused, or when a taken frame does not
// build back to the same bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cylmain/lasers/data_packet.h"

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
    const std::array<int16_t, 11> words = {packet->sSetPoint[0], packet->sSetPoint[1], packet->sSetPoint[2],
                                           packet->sActual[0],   packet->sActual[1],   packet->sActual[2],
                                           packet->sControl[0],  packet->sControl[1],  packet->sControl[2],
                                           packet->sTemperature, packet->sData};
    if (lasers::BuildStatus(words) != frame) __builtin_trap();
    lasers::DataWordFlag(*packet);
  }
  return 0;
}
