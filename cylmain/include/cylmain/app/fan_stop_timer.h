#pragma once

// Switches the suction off a set delay after an output ended. Program-wide:
// it outlives the Output sheet and the screen view that started it, so it
// belongs to the application object.

#include "framework/timers.h"
#include "orv/export.h"

class ORV_EXPORT CFanStopTimer {
 public:
  static constexpr int kTimerId = 1;
  static constexpr uint32_t kPeriodMs = 1000;

  CFanStopTimer();

  // Starts the 1 s timer afresh (one at a time): counter and armed flag cleared.
  void Start();
  // From now on the ticks count towards the switch-off (sheet closed, or the
  // automatic power off).
  void SetArmed() { m_bArmed = true; }

  bool IsArmed() const { return m_bArmed; }
  bool IsRunning() const { return m_Timers.IsRunning(kTimerId); }
  int Counter() const { return m_nCounter; }

  // One tick; the timer calls it.
  void OnTick();

 private:
  framework::TimerSet m_Timers;
  bool m_bArmed = false;
  int m_nCounter = 0;
};
