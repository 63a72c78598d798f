#pragma once

#include <cstdint>

namespace iocards {

// One axis that moves at constant speed from a start to a planned end.
class AxisModel {
 public:
  void Place(int64_t position);
  void MoveTo(int64_t target, uint64_t nowMs);
  void Stop(uint64_t nowMs);
  // Position at nowMs; the move ends when it reaches its target.
  void Advance(uint64_t nowMs);
  int64_t Position() const { return position_; }
  int64_t Target() const { return target_; }
  bool Moving() const { return moving_; }
  double stepsPerSecond = 1000.0;

 private:
  int64_t start_ = 0;
  int64_t position_ = 0;
  int64_t target_ = 0;
  uint64_t startMs_ = 0;
  bool moving_ = false;
};

}  // namespace iocards
