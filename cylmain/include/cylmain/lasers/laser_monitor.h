#pragma once

// The laser monitor: the state block it shares with the GUI thread, and the
// one worker thread that polls the laser controller, keeps every valid
// status packet and appends them to the daily data log.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cylmain/lasers/data_packet.h"
#include "cylmain/lasers/laser_port.h"
#include "orv/export.h"

class CEngrApp;

// A manual-reset event; waits are bounded and in real time.
class ORV_EXPORT CDoneEvent {
 public:
  void Reset();
  void Signal();
  bool IsSignalled() const;
  // True when signalled within the timeout.
  bool Wait(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  bool signalled_ = false;
};

// Shared by the monitor and the GUI: the flags and set-points are atomic, the
// packets live under the packet lock and are handed out as copies.
class ORV_EXPORT CLaserMonitorBlock {
 public:
  CLaserMonitorBlock();

  SDataPacket CurrentPacket() const;
  std::vector<SDataPacket> Packets() const;
  size_t PacketCount() const;
  // Under the packet lock: the current packet and one more in the array,
  // dropping the oldest beyond maxPackets.
  void AddPacket(const SDataPacket& packet, size_t maxPackets);
  // The packets from the one with the given serial number on (serials count
  // every packet ever added); *next gets the serial after the last.
  std::vector<SDataPacket> PacketsFrom(uint64_t serial, uint64_t* next) const;
  // The serial the next packet will get.
  uint64_t NextSerial() const;
  // Hands the array to the reader under the packet lock, for a reader that
  // takes its own copy of what it needs; keep it short, the monitor waits.
  template <typename Reader>
  void ReadPackets(Reader&& reader) const {
    std::lock_guard<std::mutex> lock(packetLock_);
    reader(static_cast<const std::deque<SDataPacket>&>(packets_));
  }

  // Wakes the monitor from its pause; run is cleared first. A stop asked for
  // before the monitor got going holds until ClearStop.
  void RequestStop();
  void ClearStop();
  // Sets run at the start unless a stop was asked for meanwhile.
  void BeginRun(bool run);
  // The pause of a round: true when it ended because run was cleared.
  bool WaitForStop(std::chrono::milliseconds timeout);

  std::array<std::atomic<WORD>, 3> m_wSetPoints;         // to send
  std::array<std::atomic<WORD>, 3> m_wConfiguredPoints;  // as read from the settings
  std::atomic<bool> m_bDataWordFlag{true};
  std::atomic<bool> m_bForceSend{false};
  std::atomic<bool> m_bRun{false};
  CDoneEvent m_Done;

 private:
  mutable std::mutex packetLock_;
  SDataPacket current_;
  std::deque<SDataPacket> packets_;
  uint64_t added_ = 0;  // serial of the next packet
  std::mutex stopMutex_;
  std::condition_variable stopCv_;
  bool stopRequested_ = false;
};

struct LaserMonitorOptions {
  // Opens the line; the default opens LaserPortPath() as a serial port.
  std::function<std::unique_ptr<ILaserPort>(std::string* error)> openPort;
  // New packets reach the log this often (real time) and at the end.
  std::chrono::milliseconds logPeriod{std::chrono::minutes(1)};
  size_t maxPackets = 2'000'000;
  // Local wall time that stamps each packet and so picks its day's log;
  // the default is the system's.
  std::function<std::time_t()> wallClock;
};

// The thread procedure: 0 after a normal end, -1 when it could not start.
// The done event is signalled on every way out. A line that hangs up while
// it runs is logged and opened again with a pause between tries.
ORV_EXPORT int LaserMonitorProc(CEngrApp* app, const LaserMonitorOptions& options);

// Owns the thread: Start once, Stop clears run, waits for done and joins.
class ORV_EXPORT CLaserMonitorThread {
 public:
  ~CLaserMonitorThread();
  bool Start(CEngrApp& app, LaserMonitorOptions options = {});
  // The exit code, or 0 when the thread never ran.
  int Stop();
  bool IsRunning() const { return thread_.joinable(); }
  // The thread procedure has returned (Stop then joins at once).
  bool HasEnded() const { return ended_; }

 private:
  CEngrApp* app_ = nullptr;
  std::thread thread_;
  std::atomic<int> exitCode_{0};
  std::atomic<bool> ended_{false};
};
