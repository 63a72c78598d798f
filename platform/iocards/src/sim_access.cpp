/*
 * Lets tests set up and inspect the simulated machine behind the card calls. Every function except
 * Geometry holds the machine's mutex through a Reader for its whole body. Readers of state that
 * changes with time call Update first, which brings drum, axes and laser to the present without
 * moving the clock, while plain settings are read as they stand. Results are returned as copies,
 * so they stay usable after the lock is gone.
 */
#include <mutex>

#include "iocards/sim_machine.h"
#include "machine.h"

namespace iocards::sim {
namespace {
// Reads the machine brought to now, without a poll step (no clock advance).
struct Reader {
  // m is declared before lock and so is bound first, which the lock needs. std::mutex is not
  // recursive: a function holding a Reader must not call another one here that takes it.
  Reader() : m(Machine::Get()), lock(m.mutex) {}
  Machine& m;
  std::lock_guard<std::mutex> lock;
};
}  // namespace

void Reset() {
  Reader r;
  r.m.ResetLocked();
}
void SetFaults(const Faults& faults) {
  Reader r;
  r.m.faults = faults;
}
Faults GetFaults() {
  Reader r;
  return r.m.faults;
}
// Takes no lock and returns a reference into the machine itself, not a copy.
const MachineGeometry& Geometry() { return Machine::Get().geometry; }
void SetCardMemoryBytes(uint32_t bytes) {
  Reader r;
  // The reported size and the laser model's own size are separate values and must change together.
  r.m.cardMemoryBytes = bytes;
  r.m.laser.SetMemoryBytes(bytes);
}
void SetStatusWord(uint16_t word) {
  Reader r;
  r.m.statusWord = word;
}
void SetAnswer(const std::string& code, const std::string& answer) {
  Reader r;
  r.m.answerOverrides[code] = answer;
}
double DrumRpm() {
  Reader r;
  r.m.Update();
  return r.m.drum.Rpm();
}
double DrumTargetRpm() {
  Reader r;
  r.m.Update();
  return r.m.drum.Target();
}
double DriveVoltage() {
  Reader r;
  return r.m.drum.Voltage();
}
bool PllLocked() {
  Reader r;
  uint64_t now = r.m.Update();
  return r.m.drum.PllLocked(now, r.m.geometry.pllLockDelayMs, r.m.faults.pllNoLock, r.m.emulation);
}
int64_t HeadPosition() {
  Reader r;
  r.m.Update();
  return r.m.head.Position();
}
bool HeadMoving() {
  Reader r;
  r.m.Update();
  return r.m.head.Moving();
}
int64_t LensPosition() {
  Reader r;
  r.m.Update();
  return r.m.lens.Position();
}
bool LensMoving() {
  Reader r;
  r.m.Update();
  // With the fault set this stays true even after the lens has reached its target position.
  return r.m.lens.Moving() || r.m.faults.lensNeverStands;
}
double FocusVoltage() {
  Reader r;
  return r.m.focusVolts;
}
int FreeBanks() {
  Reader r;
  r.m.Update();
  return r.m.laser.FreeBanks();
}
bool CardsCreated() {
  Reader r;
  return r.m.cardsCreated;
}
void SetRecording(size_t entries) {
  Reader r;
  r.m.SetRecording(entries);
}
size_t RecordingEntries() {
  Reader r;
  return r.m.recordEntries;
}
RecordSize RecordedSize() {
  Reader r;
  const Machine& m = r.m;
  // Heap text beyond the string objects themselves; short texts live inside them.
  auto text = [](const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : size_t{0}; };
  RecordSize size{};
  size.entries = m.trace.Size() + m.commands.Size() + m.moves.Size() + m.laser.Records().Size();
  // Counts the ring entries, their heap text and the block data, but not the deques' own overhead.
  size.bytes = m.trace.Bytes(text) +
               m.commands.Bytes([&](const CommandRecord& c) { return text(c.channel) + text(c.text) + text(c.answer); }) +
               m.moves.Bytes([&](const MoveRecord& v) { return text(v.axis) + text(v.command); }) +
               m.laser.Records().Bytes([](const BlockRecord& b) { return b.data.capacity(); });
  return size;
}
std::vector<std::string> CallTrace() {
  Reader r;
  return r.m.trace.Snapshot();
}
std::vector<CommandRecord> Commands() {
  Reader r;
  return r.m.commands.Snapshot();
}
std::vector<MoveRecord> Moves() {
  Reader r;
  // Blocks that have finished by now may start head advances, so the model is updated before the
  // moves are copied.
  r.m.Update();
  return r.m.moves.Snapshot();
}
std::vector<BlockRecord> Blocks() {
  Reader r;
  r.m.Update();
  return r.m.laser.Records().Snapshot();
}
void ClearRecords() {
  Reader r;
  r.m.trace.Clear();
  r.m.commands.Clear();
  r.m.moves.Clear();
  r.m.laser.Records().Clear();
}

}  // namespace iocards::sim
