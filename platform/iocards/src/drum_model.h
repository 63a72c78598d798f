#pragma once

#include <cstdint>

namespace iocards {

// The drum: follows its drive set-point with a ramp while started; the PLL
// locks once the drum has stood steady at its target for a while. An
// emulated drum is at its target at once, with the PLL locked.
class DrumModel {
 public:
  void Reset();
  void SetVoltage(double volts, double maxDriveRpm);
  void Start(bool on) { started_ = on; }
  void Advance(uint64_t nowMs, bool noSpeedFault, bool emulated);
  double Rpm() const { return rpm_; }
  double Target() const { return target_; }
  double Voltage() const { return volts_; }
  bool Started() const { return started_; }
  bool PllLocked(uint64_t nowMs, uint64_t lockDelayMs, bool noLockFault, bool emulated) const;
  double rampPerSecond = 300.0;

 private:
  double volts_ = 0.0;
  double setpointRpm_ = 0.0;
  double target_ = 0.0;
  double rpm_ = 0.0;
  bool started_ = false;
  bool steady_ = false;
  uint64_t steadySinceMs_ = 0;
  uint64_t lastMs_ = 0;
};

}  // namespace iocards
