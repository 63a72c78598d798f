#include "laser_controller_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace lasertest {

LaserControllerSim::LaserControllerSim() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
  slavePath_ = ::ptsname(master_);
  slaveKeep_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios tio{};
  if (slaveKeep_ >= 0 && ::tcgetattr(slaveKeep_, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(slaveKeep_, TCSANOW, &tio);
  }
  thread_ = std::thread([this] { Loop(); });
}

LaserControllerSim::~LaserControllerSim() {
  quit_ = true;
  if (thread_.joinable()) thread_.join();
  if (slaveKeep_ >= 0) ::close(slaveKeep_);
  if (master_ >= 0) ::close(master_);
}

bool LaserControllerSim::HangUp() {
  if (slaveKeep_ < 0 || ::ioctl(slaveKeep_, TIOCVHANGUP) != 0) return false;
  ::close(slaveKeep_);
  slaveKeep_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  return true;
}

bool LaserControllerSim::Write(const std::vector<BYTE>& bytes) {
  size_t done = 0;
  auto lastProgress = std::chrono::steady_clock::now();
  while (done < bytes.size()) {
    if (quit_) return false;
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      lastProgress = std::chrono::steady_clock::now();
      continue;
    }
    // A line that takes nothing for a while has nobody reading it: the rest
    // is dropped, as a real line drops what its reader does not take.
    if (std::chrono::steady_clock::now() - lastProgress > kFullLineWait) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

size_t LaserControllerSim::Unread() const {
  int waiting = 0;
  if (slaveKeep_ < 0 || ::ioctl(slaveKeep_, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<size_t>(waiting);
}

bool LaserControllerSim::WriteAtLinePace(const std::vector<BYTE>& bytes) {
  // Each byte at its time on the line: a sleep that overshoots on a busy
  // machine makes the next byte follow at once, not the whole frame late.
  timespec next{};
  ::clock_gettime(CLOCK_MONOTONIC, &next);
  for (BYTE byte : bytes) {
    if (!Write({byte})) return false;
    next.tv_nsec += 87'000;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
    }
  }
  return true;
}

void LaserControllerSim::WriteStatus(const std::array<int16_t, 11>& words) {
  if (recording_) {
    std::lock_guard lock(mutex_);
    sent_.push_back(words);
  }
  const lasers::StatusFrame frame = lasers::BuildStatus(words);
  // Nobody reads the line: the frame would only wait in it, or not fit.
  if (Unread() + frame.size() > kUnreadLimit || !WriteAtLinePace({frame.begin(), frame.end()})) ++dropped_;
}

void LaserControllerSim::StartEcho(int frames) { echoLeft_ = frames; }

std::vector<lasers::CommandFrame> LaserControllerSim::Commands() const {
  std::lock_guard lock(mutex_);
  std::vector<lasers::CommandFrame> commands;
  for (size_t at = 0; at + lasers::kCommandBytes <= received_.size(); at += lasers::kCommandBytes) {
    lasers::CommandFrame c{};
    std::memcpy(c.data(), received_.data() + at, c.size());
    commands.push_back(c);
  }
  return commands;
}

std::vector<std::array<int16_t, 11>> LaserControllerSim::Sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

void LaserControllerSim::ReadPending(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return;
  BYTE buffer[256];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return;
  std::lock_guard lock(mutex_);
  received_.insert(received_.end(), buffer, buffer + n);
  const size_t whole = received_.size() / lasers::kCommandBytes * lasers::kCommandBytes;
  if (!recording_ && whole > 64 * lasers::kCommandBytes)
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(whole - lasers::kCommandBytes));
}

void LaserControllerSim::Loop() {
  int16_t number = 0;
  while (!quit_) {
    ReadPending(5);
    if (echoLeft_ <= 0) continue;
    // Answer only once a command the monitor began has fully arrived.
    for (int i = 0; i < 20; ++i) {
      ReadPending(5);
      std::lock_guard lock(mutex_);
      if (i >= 2 && received_.size() % lasers::kCommandBytes == 0) break;
    }
    std::array<int16_t, 11> words{};
    {
      std::lock_guard lock(mutex_);
      const size_t whole = received_.size() / lasers::kCommandBytes * lasers::kCommandBytes;
      if (whole) {
        const BYTE* last = received_.data() + whole - lasers::kCommandBytes;
        for (int i = 0; i < 3; ++i) words[i] = static_cast<int16_t>(last[2 * i] | (last[2 * i + 1] << 8));
      }
    }
    if (healthy_) {
      for (int i = 0; i < 3; ++i) {
        words[3 + i] = words[i];
        words[6 + i] = 2048;
      }
    }
    ++number;
    words[9] = temperature_ >= 0 ? static_cast<int16_t>(temperature_.load()) : number;
    // Counted before it goes out: the monitor may take the frame before its
    // last byte's time on the line is over, and the test ask for more then.
    --echoLeft_;
    WriteStatus(words);
  }
}

}  // namespace lasertest
