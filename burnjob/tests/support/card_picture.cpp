/*
 * Reads back what the simulated card recorded, in forms a test can compare with the expected
 * picture. CardBlocks works from the block records, while MovesBeforeWrites sums up the short
 * trace that BlockCalls makes from the call trace. Both sources are the simulator's shared
 * records, so read them before those are cleared.
 */
#include "support/card_picture.h"

#include <cstdlib>

#include "iocards/sim_machine.h"
#include "support/expected_picture.h"

namespace e2e {
namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The steps of a forward head command "Fp" with six digits in a traced call.
bool ForwardSteps(const std::string& call, uint64_t* steps) {
  // Just the first "Fp" is tried, and six digits must follow it: "Fp000120" gives 120.
  const size_t at = call.find("Fp");
  if (at == std::string::npos || call.size() < at + 8) return false;
  const std::string digits = call.substr(at + 2, 6);
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  *steps = std::strtoull(digits.c_str(), nullptr, 10);
  return true;
}

}  // namespace

std::vector<CardBlock> CardBlocks() {
  std::vector<CardBlock> out;
  for (const iocards::BlockRecord& r : iocards::sim::Blocks()) {
    CardBlock b;
    b.bank = r.bank;
    b.dataFormat = r.dataFormat;
    b.blockPixels = r.blockPixels;
    b.bitsPerPixel = r.bitsPerPixel;
    b.advanceSteps = r.advanceSteps;
    b.rowPulses = r.rowPulses;
    b.triggered = r.triggeredMs != 0;
    b.data = r.data;
    if (r.dataFormat == 1 && r.bitsPerPixel > 0 && r.bitsPerPixel <= 16) {
      b.channels.assign(r.bitsPerPixel, Bytes(r.blockPixels, 0));
      for (uint32_t c = 0; c < r.bitsPerPixel; ++c)
        for (uint32_t y = 0; y < r.blockPixels; ++y) {
          // The packing keeps four pixels of a channel side by side: pixel 5 of channel 2 is bit
          // 25, mask 0x40 of byte 3. Bits past the recorded data stay 0.
          const size_t bit = PackedBit(y, c);
          if (bit / 8 < r.data.size() && (r.data[bit / 8] & (0x80u >> (bit % 8)))) b.channels[c][y] = 255;
        }
    }
    out.push_back(std::move(b));
  }
  return out;
}

std::vector<std::string> BlockCalls() {
  std::vector<std::string> out;
  for (const std::string& call : iocards::sim::CallTrace()) {
    uint64_t steps = 0;
    if (StartsWith(call, "MBUTarn_WriteBlock"))
      out.push_back("W");
    else if (StartsWith(call, "MBUTarn_TriggerBlock"))
      out.push_back("T");
    else if (ForwardSteps(call, &steps))
      out.push_back(std::string("M").append(std::to_string(steps)));
  }
  return out;
}

std::vector<uint64_t> MovesBeforeWrites() {
  std::vector<uint64_t> out;
  uint64_t moved = 0;
  // Moves add up until a write takes the sum: M3 W T M2 M4 W gives 3 and 6. Moves after the last
  // write are dropped.
  for (const std::string& c : BlockCalls()) {
    if (c == "W") {
      out.push_back(moved);
      moved = 0;
    } else if (c[0] == 'M') {
      moved += std::strtoull(c.c_str() + 1, nullptr, 10);
    }
  }
  return out;
}

}  // namespace e2e
