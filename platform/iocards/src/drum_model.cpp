/*
 * Turns drive voltage and start state into a target speed, ramps towards it on each Advance, and
 * from the time spent steady there derives the PLL lock.
 */
#include "drum_model.h"

#include <algorithm>
#include <cmath>

namespace iocards {

void DrumModel::Reset() { *this = DrumModel{}; }

void DrumModel::SetVoltage(double volts, double maxDriveRpm) {
  volts_ = std::clamp(std::isnan(volts) ? 0.0 : volts, 0.0, 10.0);
  setpointRpm_ = volts_ * maxDriveRpm / 10.0;
}

void DrumModel::Advance(uint64_t nowMs, bool noSpeedFault, bool emulated) {
  // The first call, or a clock set back, counts as no time passed, so the speed cannot jump.
  if (lastMs_ == 0 || nowMs < lastMs_) lastMs_ = nowMs;
  double dt = static_cast<double>(nowMs - lastMs_) / 1000.0;
  lastMs_ = nowMs;
  double target = started_ ? setpointRpm_ : 0.0;
  if (noSpeedFault) target *= 0.5;
  if (target != target_) steady_ = false;
  target_ = target;
  double step = rampPerSecond * dt;
  if (emulated)
    rpm_ = target_;
  else if (rpm_ < target_)
    rpm_ = std::min(target_, rpm_ + step);
  else if (rpm_ > target_)
    rpm_ = std::max(target_, rpm_ - step);
  // Exact comparison works because min and max land on the target itself.
  if (rpm_ == target_ && !steady_) {
    steady_ = true;
    steadySinceMs_ = nowMs;
  }
}

bool DrumModel::PllLocked(uint64_t nowMs, uint64_t lockDelayMs, bool noLockFault, bool emulated) const {
  if (noLockFault || !started_ || target_ <= 0.0 || !steady_) return false;
  return emulated || nowMs - steadySinceMs_ >= lockDelayMs;
}

}  // namespace iocards
