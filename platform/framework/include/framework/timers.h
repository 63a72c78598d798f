#pragma once

// Timers by id, as a window has them: SetTimer(id, period) delivers OnTimer(id)
// every period until KillTimer(id); setting an id again restarts it.
// Due times are kept on the platform clock. On real time a Qt timer drives
// them; on virtual time they fire when the pump or a test calls DeliverDue
// after the clock has passed their due time, so tests never wait.

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>

#include "orv/export.h"

class QTimer;

namespace framework {

class ORV_EXPORT TimerSet : public QObject {
 public:
  using Callback = std::function<void(int id)>;

  explicit TimerSet(Callback onTimer, QObject* parent = nullptr);
  ~TimerSet() override;

  // A period of 0 is taken as 1 ms.
  void SetTimer(int id, uint32_t periodMs);
  // False when no such timer runs.
  bool KillTimer(int id);
  bool IsRunning(int id) const { return timers_.count(id) != 0; }

  // Delivers each timer whose due time has passed once (late ticks are not
  // queued up, as with window timers) and schedules its next tick.
  void DeliverDue();
  // DeliverDue on every live timer set (the pump calls it on virtual time).
  static void DeliverAllDue();

 private:
  struct Entry {
    uint32_t periodMs;
    uint64_t dueMs;
    QTimer* timer;  // null on virtual time
  };
  void Fire(int id);

  Callback onTimer_;
  std::map<int, Entry> timers_;
};

// Mix-in for a window class: SetTimer/KillTimer and a virtual OnTimer.
class ORV_EXPORT TimerHost {
 public:
  TimerHost();
  virtual ~TimerHost();
  void SetTimer(int id, uint32_t periodMs) { timers_.SetTimer(id, periodMs); }
  bool KillTimer(int id) { return timers_.KillTimer(id); }
  TimerSet& Timers() { return timers_; }
  virtual void OnTimer(int id) { (void)id; }

 private:
  TimerSet timers_;
};

}  // namespace framework
