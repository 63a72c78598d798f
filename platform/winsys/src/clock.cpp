/*
 * Serves time in microseconds from one of two sources, the steady clock or an atomic counter,
 * chosen by a flag on each reading. Tick counts and the performance counter derive from that one
 * reading, so they agree in both modes. Sleeps, polls and explicit advances move the counter in
 * virtual mode; wall-clock text ignores the mode.
 */
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "winsys/winsys.h"

namespace winsys {
namespace {
// Virtual time starts well above 0 so that no caller sees a zero tick.
constexpr uint64_t kVirtualStartMs = 1'000'000;
std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualUs{kVirtualStartMs * 1000};
std::atomic<uint32_t> g_pollStepMs{1};

uint64_t RealUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}
uint64_t NowUs() { return g_virtual ? g_virtualUs.load() : RealUs(); }
}  // namespace

uint64_t NowMs() { return NowUs() / 1000; }
// Wraps to 0 after 2^32 ms, about 49.7 days.
uint32_t GetTickCount() { return static_cast<uint32_t>(NowMs()); }

void Sleep(uint32_t ms) {
  if (g_virtual) {
    g_virtualUs += static_cast<uint64_t>(ms) * 1000;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void NotePoll() {
  if (g_virtual) g_virtualUs += static_cast<uint64_t>(g_pollStepMs.load()) * 1000;
}

void SetVirtualTime(bool on, uint32_t pollStepMs) {
  g_pollStepMs = pollStepMs;
  // The counter is reset before the flag is set, so no reader in virtual mode sees the old count;
  // switching on again while on keeps the time.
  if (on && !g_virtual) g_virtualUs = kVirtualStartMs * 1000;
  g_virtual = on;
}

bool IsVirtualTime() { return g_virtual; }

void AdvanceVirtualTime(uint64_t ms) {
  if (g_virtual) g_virtualUs += ms * 1000;
}

bool QueryPerformanceCounter(int64_t* value) {
  if (!value) return false;
  *value = static_cast<int64_t>(NowUs());
  return true;
}

bool QueryPerformanceFrequency(int64_t* ticksPerSecond) {
  if (!ticksPerSecond) return false;
  *ticksPerSecond = 1'000'000;
  return true;
}

std::string LocalTimeText(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[128];
  // strftime returns 0 when the text does not fit the buffer, which gives an empty string.
  size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

}  // namespace winsys
