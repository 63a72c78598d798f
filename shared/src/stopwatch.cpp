/*
 * Times the span between two counter readings. A running watch measures up to now, a stopped one
 * up to its recorded end, so repeated reads of a stopped watch agree. The frequency is shared by
 * all watches and read again by each constructor.
 */
#include "orv/stopwatch.h"

#include "winsys/winsys.h"

int64_t CStopWatch::s_nFrequency = 0;

CStopWatch::CStopWatch() {
  int64_t f = 0;
  s_nFrequency = winsys::QueryPerformanceFrequency(&f) ? f : 0;
}

int64_t CStopWatch::ReadCounter() {
  int64_t value = 0;
  if (!winsys::QueryPerformanceCounter(&value)) value = static_cast<int64_t>(winsys::NowMs());
  return value == 0 ? 1 : value;
}

double CStopWatch::ToSeconds(int64_t a, int64_t b) {
  double ticks = static_cast<double>(a - b);
  // Without a frequency the ticks count as milliseconds: 1500 give 1.5 seconds.
  return s_nFrequency != 0 ? ticks / static_cast<double>(s_nFrequency) : ticks * 0.001;
}

double CStopWatch::Start() {
  int64_t now = ReadCounter();
  if (m_bRunning) return GetElapsed();
  m_bRunning = 1;
  m_nStart = m_nEnd = now;
  m_dbElapsed = 0.0;
  return 0.0;
}

double CStopWatch::Restart() {
  int64_t now = ReadCounter();
  if (m_bRunning)
    GetElapsed();
  else
    m_dbElapsed = 0.0;
  m_bRunning = 1;
  m_nStart = m_nEnd = now;
  return m_dbElapsed;
}

double CStopWatch::Stop() {
  if (m_bRunning) {
    m_bRunning = 0;
    m_nEnd = ReadCounter();
  }
  return GetElapsed();
}

double CStopWatch::GetElapsed() {
  m_dbElapsed = m_bRunning ? ToSeconds(ReadCounter(), m_nStart) : ToSeconds(m_nEnd, m_nStart);
  return m_dbElapsed;
}
