#include <mutex>

#include "iocards/sim_machine.h"
#include "machine.h"

namespace iocards::sim {
namespace {
// Reads the machine brought to now, without a poll step (no clock advance).
struct Reader {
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
const MachineGeometry& Geometry() { return Machine::Get().geometry; }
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
  return r.m.drum.PllLocked(now, r.m.geometry.pllLockDelayMs, r.m.faults.pllNoLock);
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
std::vector<std::string> CallTrace() {
  Reader r;
  return r.m.trace;
}
std::vector<CommandRecord> Commands() {
  Reader r;
  return r.m.commands;
}
std::vector<MoveRecord> Moves() {
  Reader r;
  return r.m.moves;
}
std::vector<BlockRecord> Blocks() {
  Reader r;
  r.m.Update();
  return r.m.laser.Records();
}
void ClearRecords() {
  Reader r;
  r.m.trace.clear();
  r.m.commands.clear();
  r.m.moves.clear();
  r.m.laser.ClearRecords();
}

}  // namespace iocards::sim
