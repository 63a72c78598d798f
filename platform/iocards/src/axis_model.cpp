/*
 * Moves an axis along a straight line in time, each position computed afresh from the start of the
 * move, so frequent polling adds up no rounding.
 */
#include "axis_model.h"

#include <cmath>

namespace iocards {

void AxisModel::Place(int64_t position) {
  start_ = position_ = target_ = position;
  moving_ = false;
}

void AxisModel::MoveTo(int64_t target, uint64_t nowMs) {
  // Brings the position up to now first, so a move redirected halfway starts where the axis really
  // is.
  Advance(nowMs);
  start_ = position_;
  target_ = target;
  startMs_ = nowMs;
  moving_ = target_ != position_;
}

void AxisModel::Stop(uint64_t nowMs) {
  Advance(nowMs);
  start_ = target_ = position_;
  moving_ = false;
}

void AxisModel::Advance(uint64_t nowMs) {
  if (!moving_ || nowMs < startMs_) return;
  double travelled = stepsPerSecond * static_cast<double>(nowMs - startMs_) / 1000.0;
  int64_t distance = target_ > start_ ? target_ - start_ : start_ - target_;
  if (travelled >= static_cast<double>(distance)) {
    position_ = target_;
    moving_ = false;
    return;
  }
  int64_t done = static_cast<int64_t>(std::floor(travelled));
  position_ = target_ > start_ ? start_ + done : start_ - done;
}

}  // namespace iocards
