/*
 * Holds the process-wide message pump, guarded by a mutex, and the last requested priority, kept
 * in an atomic.
 */
#include <sys/resource.h>

#include <atomic>
#include <mutex>

#include "winsys/winsys.h"

namespace winsys {
namespace {
std::mutex g_pumpMutex;
MessagePump g_pump;
std::atomic<Priority> g_priority{Priority::Normal};

int NiceFor(Priority p) {
  switch (p) {
    case Priority::BelowNormal: return 5;
    case Priority::Normal: return 0;
    case Priority::AboveNormal: return -5;
    case Priority::High: return -10;
  }
  return 0;
}
}  // namespace

void SetMessagePump(MessagePump pump) {
  std::lock_guard lock(g_pumpMutex);
  g_pump = std::move(pump);
}

MessagePump CurrentMessagePump() {
  std::lock_guard lock(g_pumpMutex);
  return g_pump;
}

void PumpMessages() {
  // The pump runs as a copy with the mutex released, so it may itself call SetMessagePump without
  // a deadlock.
  if (const MessagePump pump = CurrentMessagePump()) pump();
}

bool RequestProcessPriority(Priority priority) {
  // Stored first, so the request is remembered even when setpriority refuses it.
  g_priority = priority;
  return ::setpriority(PRIO_PROCESS, 0, NiceFor(priority)) == 0;
}

Priority CurrentRequestedPriority() { return g_priority; }

}  // namespace winsys
