#pragma once

// The one simulated machine behind every card call, guarded by its mutex.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "axis_model.h"
#include "drum_model.h"
#include "iocards/sim_machine.h"
#include "laser_card_model.h"
#include "record_ring.h"

namespace iocards {

class Machine {
 public:
  static Machine& Get();

  std::mutex mutex;

  // Moves the virtual clock on a little (a poll) and brings the model to now.
  uint64_t Tick();
  // Brings the model to now without moving the clock, for readers of its state.
  uint64_t Update();
  void ResetLocked();
  // Every record keeps its last `entries` entries; 0 keeps none.
  void SetRecording(size_t entries);

  bool SensorActive(Sensor which) const;
  bool HeadOnAnySensor() const;
  // A command text from either channel; the answer when one is asked for.
  bool Command(const char* channel, const char* text, bool withAnswer, std::string* answer);

  MachineGeometry geometry;
  Faults faults;
  bool cardsCreated = false;
  bool emulation = false;
  DrumModel drum;
  AxisModel head;
  AxisModel lens;
  int headDirection = 0;  // 0 left, 1 right
  bool headSpeedHigh = false;
  double focusVolts = 0.0;
  int64_t lensNotDone = 0;
  int64_t lensOffSensor = 0;
  uint32_t flcPulses = 0;
  bool laserPulse = false;
  LaserCardModel laser;
  uint32_t cardMemoryBytes = 0;  // what GetCardInfo reports (geometry's until a test sets it)
  uint16_t statusWord = 0x0801;
  std::map<std::string, std::string> answerOverrides;

  size_t recordEntries = 0;
  RecordRing<std::string> trace;
  RecordRing<CommandRecord> commands;
  RecordRing<MoveRecord> moves;

 private:
  Machine();
  void MoveAxis(AxisModel& axis, const char* name, std::string command, int64_t target, uint64_t now);
  void MoveHead(const std::string& command, int64_t target, uint64_t now);
  void MoveLens(const std::string& command, int64_t target, uint64_t now);
  // The head steps on after each engraved block by the block's advance steps.
  void AdvanceAfterBlocks(uint64_t now);
  bool HeadCommand(const std::string& code, const std::string& digits, uint64_t now);
  bool LensCommand(const std::string& code, const std::string& digits, uint64_t now);
  std::string AnswerFor(const std::string& code);
};

}  // namespace iocards
