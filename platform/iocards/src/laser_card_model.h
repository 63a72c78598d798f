#pragma once

#include <cstdint>
#include <cstddef>
#include <deque>
#include <vector>

#include "iocards/sim_machine.h"
#include "orv/machine_records.h"
#include "record_ring.h"

namespace iocards {

// The MBU card's banks: a written block goes into any free bank of the card,
// whatever bank number the engine gave it, waits there until triggered by that
// number, is engraved in one drum revolution (in trigger order) and frees its
// bank. A trigger of a number that no written bank holds turns one empty
// revolution, with the record's advance after it.
class LaserCardModel {
 public:
  // A block whose revolution has ended: the head advances after it.
  struct Engraved {
    uint64_t doneMs;
    uint32_t advanceSteps;
    uint64_t record;  // in Records(), RecordRing::kNone when not kept
  };

  void Reset(int bankCount, uint32_t memoryBytes);
  void Prepare();
  void SetMemoryBytes(uint32_t bytes) { memoryBytes_ = bytes; }
  bool Write(const SBLOCKDATA& block, uint64_t nowMs, bool memoryFull);
  bool Trigger(const SBLOCKDATA& block, uint64_t nowMs);
  // The next block whose revolution ended by nowMs, in trigger order; false
  // when none has.
  bool NextEngraved(uint64_t nowMs, double drumRpm, Engraved* out);
  int FreeBanks() const;
  bool Engraving() const { return !queue_.empty(); }
  RecordRing<BlockRecord>& Records() { return records_; }
  const RecordRing<BlockRecord>& Records() const { return records_; }
  uint32_t plotHeight = 0;
  uint32_t dataFormat = 0;

 private:
  enum class BankState { Free, Written, Triggered };
  struct Bank {
    BankState state = BankState::Free;
    uint16_t engineBank = 0;  // the number the engine wrote it under
    uint32_t advanceSteps = 0;
    uint64_t record = RecordRing<BlockRecord>::kNone;
  };
  int FreeBank() const;  // -1 when every bank is taken
  std::vector<Bank> banks_;
  std::deque<int> queue_;  // triggered banks in order
  uint64_t currentStartMs_ = 0;
  uint32_t memoryBytes_ = 0;
  RecordRing<BlockRecord> records_;
};

}  // namespace iocards
