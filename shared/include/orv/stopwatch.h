#pragma once

#include <cstdint>

// Elapsed wall time in seconds on the system's one steady clock (the
// high-resolution counter of winsys; its millisecond tick when that fails).
class CStopWatch {
 public:
  CStopWatch();
  double Start();
  double Restart();
  double Stop();
  double GetElapsed();
  bool IsRunning() const { return m_bRunning != 0; }

 private:
  static int64_t ReadCounter();
  static double ToSeconds(int64_t a, int64_t b);

  int64_t m_nStart = 0;
  int64_t m_nEnd = 0;
  double m_dbElapsed = 0.0;
  int32_t m_bRunning = 0;
  static int64_t s_nFrequency;
};
