/*
 * Holds blocks in banks and passes each through free, written and triggered back to free. Write
 * fills a free bank, Trigger queues it by the number it was written under, and NextEngraved takes
 * finished blocks off the front of the queue as time goes on. One revolution runs at a time, so
 * the start time kept here belongs to the front block alone. The caller repeats NextEngraved until
 * it returns false.
 */
#include "laser_card_model.h"

namespace iocards {

void LaserCardModel::Reset(int bankCount, uint32_t memoryBytes) {
  banks_.assign(static_cast<size_t>(bankCount > 0 ? bankCount : 1), Bank{});
  queue_.clear();
  memoryBytes_ = memoryBytes;
  plotHeight = dataFormat = 0;
}

void LaserCardModel::Prepare() {
  for (auto& b : banks_) b = Bank{};
  queue_.clear();
}

int LaserCardModel::FreeBank() const {
  for (size_t i = 0; i < banks_.size(); ++i)
    if (banks_[i].state == BankState::Free) return static_cast<int>(i);
  return -1;
}

bool LaserCardModel::Write(const SBLOCKDATA& block, uint64_t nowMs, bool memoryFull) {
  if (memoryFull) return false;
  // Every bank gets an equal share: 16777216 bytes on two banks allow 8388608 per block. Reset
  // keeps at least one bank, so the division holds.
  if (block.dwByteLength > memoryBytes_ / banks_.size()) return false;
  if (block.dwByteLength > 0 && block.pData == nullptr) return false;
  // The same number written twice before its trigger is the engine's fault.
  for (const Bank& b : banks_)
    if (b.state == BankState::Written && b.engineBank == block.wBank) return false;
  const int free = FreeBank();
  if (free < 0) return false;
  Bank& bank = banks_[static_cast<size_t>(free)];
  bank.state = BankState::Written;
  bank.engineBank = block.wBank;
  bank.advanceSteps = block.dwAdvanceSteps;
  bank.record = RecordRing<BlockRecord>::kNone;
  if (!records_.On()) return true;
  BlockRecord r{};
  r.writtenMs = nowMs;
  r.bank = block.wBank;
  r.cardBank = static_cast<uint16_t>(free);
  r.bitsPerPixel = block.dwBitsPerPixel;
  r.blockPixels = block.dwBlockPixels;
  r.advanceSteps = block.dwAdvanceSteps;
  r.rowPulses = block.dwRowPulses;
  r.dataFormat = block.dwDataFormat;
  if (block.dwByteLength) r.data.assign(block.pData, block.pData + block.dwByteLength);
  bank.record = records_.Push(std::move(r));
  return true;
}

// Once triggered, a bank no longer counts as written, so its number can be written again while it
// is still being engraved.
bool LaserCardModel::Trigger(const SBLOCKDATA& block, uint64_t nowMs) {
  int index = -1;
  for (size_t i = 0; i < banks_.size() && index < 0; ++i)
    if (banks_[i].state == BankState::Written && banks_[i].engineBank == block.wBank) index = static_cast<int>(i);
  if (index < 0) {
    // Nothing written under that number: an empty revolution in a free bank.
    index = FreeBank();
    if (index < 0) return false;
    Bank& empty = banks_[static_cast<size_t>(index)];
    empty.engineBank = block.wBank;
    empty.advanceSteps = block.dwAdvanceSteps;
    empty.record = RecordRing<BlockRecord>::kNone;
  }
  Bank& bank = banks_[static_cast<size_t>(index)];
  bank.state = BankState::Triggered;
  if (BlockRecord* r = records_.Find(bank.record)) r->triggeredMs = nowMs;
  // Only an idle card starts at the trigger; otherwise the revolution starts when the one before
  // it ends.
  if (queue_.empty()) currentStartMs_ = nowMs;
  queue_.push_back(index);
  return true;
}

bool LaserCardModel::NextEngraved(uint64_t nowMs, double drumRpm, Engraved* out) {
  // A standing drum still finishes a block, as if at 60 rpm, so no run hangs.
  uint64_t revolutionMs = drumRpm >= 1.0 ? static_cast<uint64_t>(60000.0 / drumRpm) : 1000;
  if (queue_.empty() || nowMs < currentStartMs_ + revolutionMs) return false;
  Bank& bank = banks_[static_cast<size_t>(queue_.front())];
  // At 600 rpm a revolution takes 100 ms: blocks triggered at 1000 and 1010 end at 1100 and 1200,
  // however late the poll.
  uint64_t doneMs = currentStartMs_ + revolutionMs;
  if (BlockRecord* r = records_.Find(bank.record)) r->engravedMs = doneMs;
  *out = Engraved{doneMs, bank.advanceSteps, bank.record};
  bank = Bank{};
  queue_.pop_front();
  currentStartMs_ = doneMs;
  return true;
}

int LaserCardModel::FreeBanks() const {
  int n = 0;
  for (const auto& b : banks_) n += b.state == BankState::Free;
  return n;
}

}  // namespace iocards
