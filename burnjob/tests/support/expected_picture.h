#pragma once

// The picture an engraving must give, computed from the rules of the valve
// rows, the advance and the block packing alone: for every block of the run
// the row each valve engraves, the channel rows and the bytes the laser card
// must receive.

#include <cstdint>
#include <string>
#include <vector>

#include "support/engrave_model.h"

namespace e2e {

struct ExpectedBlock {
  uint32_t number = 0;  // block of the run, 0 for the first prepared
  bool hasData = false;
  uint32_t steps = 0;  // head steps of this block by the carry rule
  std::vector<int64_t> valveRow;  // engraved row index per valve, -1 out of range
  std::vector<Bytes> channels;    // one row of block pixels per channel
};

struct ExpectedRun {
  uint32_t pulsesPerTurn = 0;
  uint32_t blockPixels = 0;
  uint32_t rowsToEngrave = 0;
  uint32_t rowsBetweenValves = 0;
  uint32_t dataFormat = 1;
  uint32_t plotPulses = 0;  // the rows' pulses: start Y + plot height
  int bitMode = 1;
  std::vector<ExpectedBlock> blocks;  // every prepared block, in order

  // The blocks with data: the ones the card must receive, in order.
  std::vector<const ExpectedBlock*> Written() const;
  // The bytes of a block as the card must receive them.
  Bytes Packed(const ExpectedBlock& block) const;
};

// The channel-2/1/0 fields of a three-plane word by bit mode 1 to 7.
uint32_t TableHigh(int bitMode, int value);
uint32_t TableMid(int bitMode, int value);
uint32_t TableLow(int bitMode, int value);

// Byte index of one channel's pixel in a packed-bits block: bit
// 16 (y div 4) + 4 c + (y mod 4), most significant bit first.
inline size_t PackedBit(uint32_t y, uint32_t channel) { return 16 * (y / 4) + 4 * channel + (y % 4); }

// ascent: mm per head step of the machine.
ExpectedRun ComputeExpected(const RunPlan& plan, const Pattern& pattern, double ascent);

}  // namespace e2e
