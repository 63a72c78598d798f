#include "framework/timers.h"

#include <QTimer>
#include <algorithm>
#include <vector>

#include "winsys/winsys.h"

namespace framework {

namespace {
// Live sets for the pump; GUI thread only.
std::vector<TimerSet*>& LiveSets() {
  static std::vector<TimerSet*> sets;
  return sets;
}
}  // namespace

TimerSet::TimerSet(Callback onTimer, QObject* parent) : QObject(parent), onTimer_(std::move(onTimer)) {
  LiveSets().push_back(this);
}

TimerSet::~TimerSet() {
  std::erase(LiveSets(), this);
  for (auto& [id, entry] : timers_) delete entry.timer;
}

void TimerSet::SetTimer(int id, uint32_t periodMs) {
  if (periodMs == 0) periodMs = 1;
  KillTimer(id);
  Entry entry{periodMs, winsys::NowMs() + periodMs, nullptr};
  if (!winsys::IsVirtualTime()) {
    entry.timer = new QTimer();
    entry.timer->setTimerType(Qt::PreciseTimer);
    entry.timer->setInterval(static_cast<int>(std::min<uint32_t>(periodMs, 0x7FFFFFFF)));
    QObject::connect(entry.timer, &QTimer::timeout, this, [this, id] { Fire(id); });
    entry.timer->start();
  }
  timers_[id] = entry;
}

bool TimerSet::KillTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  delete it->second.timer;
  timers_.erase(it);
  return true;
}

void TimerSet::Fire(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second.dueMs = winsys::NowMs() + it->second.periodMs;
  // The handler may kill or reset this very timer.
  if (onTimer_) onTimer_(id);
}

void TimerSet::DeliverDue() {
  const uint64_t now = winsys::NowMs();
  std::vector<int> due;
  for (const auto& [id, entry] : timers_)
    if (!entry.timer && entry.dueMs <= now) due.push_back(id);
  for (int id : due) Fire(id);
}

void TimerSet::DeliverAllDue() {
  // The engine pumps about once per millisecond of its waits and nearly
  // every pump finds nothing due: look before copying anything.
  const uint64_t now = winsys::NowMs();
  const auto due = [now](const TimerSet* set) {
    return std::any_of(set->timers_.begin(), set->timers_.end(),
                       [now](const auto& timer) { return !timer.second.timer && timer.second.dueMs <= now; });
  };
  if (std::none_of(LiveSets().begin(), LiveSets().end(), due)) return;
  // A handler may create or destroy sets; walk a copy and check each is live.
  const std::vector<TimerSet*> sets = LiveSets();
  for (TimerSet* set : sets)
    if (std::find(LiveSets().begin(), LiveSets().end(), set) != LiveSets().end()) set->DeliverDue();
}

TimerHost::TimerHost() : timers_([this](int id) { OnTimer(id); }) {}
TimerHost::~TimerHost() = default;

}  // namespace framework
