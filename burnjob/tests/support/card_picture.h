#pragma once

// The picture as it reached the simulated laser card: every written block
// from the machine's record, its packed bits unpacked to one row per
// channel, and the order of the writes and triggers.

#include <cstdint>
#include <string>
#include <vector>

#include "support/engrave_model.h"

namespace e2e {

struct CardBlock {
  uint16_t bank = 0;
  uint32_t dataFormat = 0;
  uint32_t blockPixels = 0;
  uint32_t bitsPerPixel = 0;
  uint32_t advanceSteps = 0;
  uint32_t rowPulses = 0;
  bool triggered = false;
  Bytes data;
  // Packed bits: one row of block pixels per channel, 255 for a set bit.
  std::vector<Bytes> channels;
};

// The written blocks in the order they were written.
std::vector<CardBlock> CardBlocks();

// Card and head calls in order: "W" a block write, "T" a trigger, "M<steps>"
// a head advance move by the stepper; other calls are left out.
std::vector<std::string> BlockCalls();

// Head steps moved by advance moves before each write, one entry per write.
std::vector<uint64_t> MovesBeforeWrites();

}  // namespace e2e
