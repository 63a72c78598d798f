#pragma once

// A simulated laser controller on the master side of a pseudo-terminal: the
// monitor opens SlavePath() as its serial line. It writes status frames (as
// told, or answering with the set-points of the last command it got) and
// collects what the monitor sends.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cylmain/lasers/data_packet.h"

namespace lasertest {

class LaserControllerSim {
 public:
  LaserControllerSim();
  ~LaserControllerSim();
  LaserControllerSim(const LaserControllerSim&) = delete;
  LaserControllerSim& operator=(const LaserControllerSim&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  bool Ok() const { return master_ >= 0; }

  // Hangs the line up as a pulled adapter does: what has it open reads as
  // empty with a hang-up for ever. The line can be opened again afterwards.
  bool HangUp();

  // Raw bytes to the monitor at once, waiting while the line's buffer is
  // full; false when it stayed full for kFullLineWait (the rest is dropped)
  // or the controller is ending.
  bool Write(const std::vector<BYTE>& bytes);
  // Byte by byte at the pace of the line (115200 baud, 8N1: one byte each
  // 87 microseconds), as Write.
  bool WriteAtLinePace(const std::vector<BYTE>& bytes);
  // A valid status frame at the line's pace; kept in Sent(). Dropped when
  // more than kUnreadLimit bytes would wait in the line unread.
  void WriteStatus(const std::array<int16_t, 11>& words);
  // Status frames dropped because nobody read the line.
  int Dropped() const { return dropped_; }
  // Bytes written that the other end has not read yet.
  size_t Unread() const;

  static constexpr std::chrono::milliseconds kFullLineWait{100};
  static constexpr size_t kUnreadLimit = 4096;
  // Answers `frames` times, about every 15 ms, with a valid status holding
  // the set-points of the last command (0 before any) and the frame's number
  // as temperature.
  void StartEcho(int frames);
  // A fixed temperature word in the echo instead of the frame's number.
  void SetTemperature(int16_t hundredths) { temperature_ = hundredths; }
  // Healthy lasers: the echo reports the actual powers at their set-points
  // and the regulators at half range (else actuals and regulators are 0).
  void SetHealthy(bool on) { healthy_ = on; }
  // Off: only the last command is kept and nothing sent is recorded, so a
  // controller that runs for hours stays the same size.
  void SetRecording(bool on) { recording_ = on; }

  std::vector<lasers::CommandFrame> Commands() const;
  std::vector<std::array<int16_t, 11>> Sent() const;

 private:
  void Loop();
  void ReadPending(int timeoutMs);

  int master_ = -1;
  int slaveKeep_ = -1;  // keeps the line's settings while the monitor reopens it
  std::string slavePath_;
  mutable std::mutex mutex_;
  std::vector<BYTE> received_;
  std::vector<std::array<int16_t, 11>> sent_;
  std::atomic<int> echoLeft_{0};
  std::atomic<int> temperature_{-1};
  std::atomic<bool> recording_{true};
  std::atomic<bool> healthy_{false};
  std::atomic<bool> quit_{false};
  std::atomic<int> dropped_{0};
  std::thread thread_;
};

// Polls pred in short real-time steps; false when it did not hold in time.
template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace lasertest
