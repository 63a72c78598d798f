#pragma once

#include <cstdint>
#include <cstddef>
#include <deque>
#include <vector>

#include "iocards/sim_machine.h"
#include "orv/machine_records.h"

namespace iocards {

// The MBU card's banks: a written block waits in its bank until triggered,
// is engraved in one drum revolution (in trigger order) and frees its bank.
class LaserCardModel {
 public:
  void Reset(int bankCount, uint32_t memoryBytes);
  void Prepare();
  bool Write(const SBLOCKDATA& block, uint64_t nowMs, bool memoryFull);
  bool Trigger(const SBLOCKDATA& block, uint64_t nowMs);
  void Advance(uint64_t nowMs, double drumRpm);
  int FreeBanks() const;
  bool Engraving() const { return !queue_.empty(); }
  const std::vector<BlockRecord>& Records() const { return records_; }
  void ClearRecords();
  uint32_t plotHeight = 0;
  uint32_t dataFormat = 0;

 private:
  enum class BankState { Free, Written, Triggered };
  struct Bank {
    BankState state = BankState::Free;
    size_t record = SIZE_MAX;  // index into records_, none after a clear
  };
  std::vector<Bank> banks_;
  std::deque<int> queue_;  // triggered banks in order
  uint64_t currentStartMs_ = 0;
  uint32_t memoryBytes_ = 0;
  std::vector<BlockRecord> records_;
};

}  // namespace iocards
