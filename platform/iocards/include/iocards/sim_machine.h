#pragma once

// The simulated machine behind the card calls, for tests and the emulated
// run: its state on the winsys clock, what reached it, and fault injection.
// With the card library's emulation flag on, every motion completes at once:
// head and lens stand at their target, the drum turns at its set speed with
// the PLL locked. Without it, motion takes its modelled time on the clock.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "orv/export.h"

namespace iocards {

enum class Sensor { None, LeftSensor, RightSensor, LeftSwitch, RightSwitch };

// Faults the machine can be told to show.
struct Faults {
  bool drumNoSpeed = false;     // the drum stops at half its target speed
  bool pllNoLock = false;       // the PLL never locks
  Sensor stuckSensor = Sensor::None;  // this sensor or switch reads active always
  bool headNeverStands = false;  // the head reports moving always, even after "Hs"
  bool memoryFull = false;      // every block write fails
  int transmissionErrors = 0;   // the next n commands fail (-1: all of them)
  bool garbledAnswer = false;   // every answer is garbled
  bool deviceNotReady = false;  // the I/O card reports the machine not ready
  bool turnOffRefused = false;  // the laser card never allows switching off
  bool lensNeverStands = false;  // the lens drive reports moving always
  bool nextWriteTwoTurns = false;  // the next accepted block write reports 2 turns, then this clears
  bool triggerRefused = false;     // every block trigger fails
  bool cardStalled = false;        // triggered blocks are never engraved, so no bank frees
};

// One command as it reached the machine.
struct CommandRecord {
  uint64_t timeMs;
  std::string channel;  // "IOD" or "Vesk"
  std::string text;
  bool withAnswer;
  bool accepted;
  std::string answer;
};

// One head or lens move: start and planned end in steps of the axis.
struct MoveRecord {
  uint64_t timeMs;
  std::string axis;  // "head" or "lens"
  std::string command;  // the command text, "step", or "advance" after a block
  int64_t from;
  int64_t to;
};

// One block as written, with a copy of its data. A trigger of a number
// nothing was written under (the block kept while resuming after a power
// failure) turns an empty revolution and leaves no record.
struct BlockRecord {
  uint64_t writtenMs;
  uint64_t triggeredMs;  // 0 until triggered
  uint64_t engravedMs;   // 0 until engraved
  uint16_t bank;  // the number the engine wrote it under
  uint32_t bitsPerPixel;
  uint32_t blockPixels;
  uint32_t advanceSteps;
  uint32_t rowPulses;
  uint32_t dataFormat;
  int64_t headSteps;  // head position while the block was engraved (0 until then)
  std::vector<uint8_t> data;
  uint16_t cardBank;  // the card's own bank that held it
};

// Fixed geometry and speeds of the simulated machine. Head positions are in
// normal steps; at high stepper speed one step is highSpeedFactor of them.
struct MachineGeometry {
  int64_t headStart = 40000;
  int64_t leftSensorAt = 0;          // active at or below
  int64_t leftSwitchAt = -400;
  int64_t rightSensorAt = 1200000;   // active at or above
  int64_t rightSwitchAt = 1200400;
  int64_t headHardLeft = -800;
  int64_t headHardRight = 1200800;
  int highSpeedFactor = 5;
  double headStepsPerSecond = 40000.0;
  int64_t lensStart = 3000;          // lens back sensor active at or below 0
  int64_t lensFrontLimit = 65533;
  int64_t lensOffSensorSteps = 20;
  double lensStepsPerSecond = 20000.0;
  double drumRampRpmPerSecond = 300.0;
  uint64_t pllLockDelayMs = 500;
  int bankCount = 2;
  uint32_t cardMemoryBytes = 16777216;
};

namespace sim {

// A fresh machine: drum standing, head and lens at their start, banks free,
// records and faults cleared.
ORV_EXPORT void Reset();
ORV_EXPORT void SetFaults(const Faults& faults);
ORV_EXPORT Faults GetFaults();
ORV_EXPORT const MachineGeometry& Geometry();
// The card memory that GetCardInfo reports and block writes are checked
// against, until Reset (which restores the default).
ORV_EXPORT void SetCardMemoryBytes(uint32_t bytes);
// Records: the call trace, commands, moves and blocks (with copies of their
// data) are kept only while recording is on, each as a ring of its last
// `entries` entries. Off by default; the environment variable
// ORV_MACHINE_RECORDS=<entries> switches it on for a diagnostic run. Reset
// returns to that default.
ORV_EXPORT void SetRecording(size_t entries);  // 0: off
ORV_EXPORT size_t RecordingEntries();
struct RecordSize {
  size_t entries;  // all four records together
  size_t bytes;    // what they hold, copies of block data included
};
ORV_EXPORT RecordSize RecordedSize();

// The controller's status word, answered to "St" low byte first (Reset: 0x0801,
// ready and bit 11).
ORV_EXPORT void SetStatusWord(uint16_t word);
// The controller answers the code with this text instead of its own, until Reset.
ORV_EXPORT void SetAnswer(const std::string& code, const std::string& answer);

ORV_EXPORT double DrumRpm();
ORV_EXPORT double DrumTargetRpm();
ORV_EXPORT double DriveVoltage();
ORV_EXPORT bool PllLocked();
ORV_EXPORT int64_t HeadPosition();
ORV_EXPORT bool HeadMoving();
ORV_EXPORT int64_t LensPosition();
ORV_EXPORT bool LensMoving();
ORV_EXPORT double FocusVoltage();
ORV_EXPORT int FreeBanks();
ORV_EXPORT bool CardsCreated();

// Every card call in order, as "name" or "name argument" (while recording).
ORV_EXPORT std::vector<std::string> CallTrace();
ORV_EXPORT std::vector<CommandRecord> Commands();
ORV_EXPORT std::vector<MoveRecord> Moves();
ORV_EXPORT std::vector<BlockRecord> Blocks();
ORV_EXPORT void ClearRecords();

}  // namespace sim
}  // namespace iocards
