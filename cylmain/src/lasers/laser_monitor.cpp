#include "cylmain/lasers/laser_monitor.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "cylmain/app/engr_app.h"
#include "cylmain/lasers/laser_data_log.h"
#include "cylmain/lasers/status_stream.h"
#include "faultbook/faultbook.h"
#include "rigsetup/rigsetup.h"
#include "winsys/operator_alerts.h"
#include "winsys/winsys.h"

namespace {

constexpr int SETUP_LASER_DATA_BYTE = 93;
constexpr WORD kDefaultSetPoint = 2300;
constexpr auto kRoundPause = std::chrono::milliseconds(10);

// The controller needs a gap between command bytes that a sleep of the
// scheduler's grain would overshoot by far; the monotonic clock keeps it short.
void ByteGap() {
  timespec gap{0, 90'000};
  while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &gap, &gap) == EINTR) {
  }
}

// A 115200-baud line carries about 480 frames a second, under 5 a round;
// a round held up by a busy machine finds more, all of which count. More
// than a second's worth in one round is a controller gone wild, whose
// oldest frames go.
constexpr size_t kFramesPerRound = 512;
// What one round drains at most, so that a line that never pauses still
// lets the round end.
constexpr size_t kDrainBytesPerRound = 64 * 1024;
// Between tries to open a line that hung up: a pulled adapter may take a
// while to come back, and each try costs next to nothing.
constexpr uint32_t kReopenPauseMs = 2000;

struct Round {
  std::deque<SDataPacket> frames;  // oldest first
  bool gone = false;
  bool purged = false;
};

// Everything the line delivered since the last round: the newest frames are
// the controller's state now, the older ones of a flood are dropped.
Round ReadRound(ILaserPort& port, lasers::StatusStream& stream, uint64_t* dropped) {
  Round round;
  std::array<BYTE, lasers::StatusStream::kCapacity> chunk;
  // Waits for the rest of a frame only; what else is there comes at once.
  int got = port.Read(chunk.data(), lasers::kStatusBytes - static_cast<int>(stream.Held()));
  size_t total = 0;
  while (got > 0) {
    stream.Feed(chunk.data(), static_cast<size_t>(got));
    while (std::optional<SDataPacket> packet = stream.Next()) {
      round.frames.push_back(*packet);
      if (round.frames.size() > kFramesPerRound) {
        round.frames.pop_front();
        ++*dropped;
      }
    }
    if (stream.OutOfStep()) {
      port.Purge();
      stream.Clear();
      round.purged = true;
      return round;
    }
    total += static_cast<size_t>(got);
    if (total >= kDrainBytesPerRound) return round;
    got = port.ReadWaiting(chunk.data(), static_cast<int>(stream.Space()));
  }
  round.gone = got < 0;
  return round;
}

int ReadSetting(const char* key, int defaultValue) { return winsys::GetProfileInt("Settings", key, defaultValue); }

constexpr const char* kDataLogAlert = "laser data log";
constexpr const char* kLineAlert = "laser line";

// Appends what arrived since the last call; one log line for a log that
// cannot be written, not one per period, and an alert while it cannot.
class DataLogWriter {
 public:
  // An earlier run of the monitor logged what the array holds already.
  explicit DataLogWriter(CLaserMonitorBlock& block) : block_(block), next_(block.NextSerial()) {}

  // Said once per period, not once per frame.
  void Flush(uint64_t dropped) {
    if (dropped > reportedDrops_) {
      ORVERROR_WriteToLOGFile("Laser monitor: %llu status frames dropped, the controller sent more than %zu in a round\n",
                              static_cast<unsigned long long>(dropped - reportedDrops_), kFramesPerRound);
      reportedDrops_ = dropped;
    }
    std::vector<SDataPacket> fresh = block_.PacketsFrom(next_, &next_);
    if (fresh.empty()) return;
    std::string error;
    if (lasers::AppendDataLogByDay(fresh, &error)) {
      winsys::ClearAlert(kDataLogAlert);
      reported_ = false;
      return;
    }
    if (!reported_) ORVERROR_WriteToLOGFile("Laser monitor: %s\n", error.c_str());
    reported_ = true;
    winsys::RaiseAlert(kDataLogAlert, "The laser data log cannot be written: " + error + ".");
  }

 private:
  CLaserMonitorBlock& block_;
  uint64_t next_;
  uint64_t reportedDrops_ = 0;
  bool reported_ = false;
};

}  // namespace

// ---- CDoneEvent -------------------------------------------------------------

void CDoneEvent::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

void CDoneEvent::Signal() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  cv_.notify_all();
}

bool CDoneEvent::IsSignalled() const {
  std::lock_guard lock(mutex_);
  return signalled_;
}

bool CDoneEvent::Wait(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [this] { return signalled_; });
}

// ---- CLaserMonitorBlock -----------------------------------------------------

CLaserMonitorBlock::CLaserMonitorBlock() {
  for (auto& w : m_wSetPoints) w = 2500;
  for (auto& w : m_wConfiguredPoints) w = 2500;
}

SDataPacket CLaserMonitorBlock::CurrentPacket() const {
  std::lock_guard lock(packetLock_);
  return current_;
}

std::vector<SDataPacket> CLaserMonitorBlock::Packets() const {
  std::lock_guard lock(packetLock_);
  return {packets_.begin(), packets_.end()};
}

size_t CLaserMonitorBlock::PacketCount() const {
  std::lock_guard lock(packetLock_);
  return packets_.size();
}

void CLaserMonitorBlock::AddPacket(const SDataPacket& packet, size_t maxPackets) {
  std::lock_guard lock(packetLock_);
  current_ = packet;
  packets_.push_back(packet);
  ++added_;
  while (packets_.size() > maxPackets) packets_.pop_front();
}

std::vector<SDataPacket> CLaserMonitorBlock::PacketsFrom(uint64_t serial, uint64_t* next) const {
  std::lock_guard lock(packetLock_);
  const uint64_t first = added_ - packets_.size();
  if (serial < first) serial = first;  // dropped from memory before they were asked for
  if (serial > added_) serial = added_;
  *next = added_;
  return {packets_.begin() + static_cast<std::ptrdiff_t>(serial - first), packets_.end()};
}

uint64_t CLaserMonitorBlock::NextSerial() const {
  std::lock_guard lock(packetLock_);
  return added_;
}

void CLaserMonitorBlock::RequestStop() {
  {
    std::lock_guard lock(stopMutex_);
    stopRequested_ = true;
    m_bRun = false;
  }
  stopCv_.notify_all();
}

void CLaserMonitorBlock::ClearStop() {
  std::lock_guard lock(stopMutex_);
  stopRequested_ = false;
}

void CLaserMonitorBlock::BeginRun(bool run) {
  std::lock_guard lock(stopMutex_);
  m_bRun = run && !stopRequested_;
}

bool CLaserMonitorBlock::WaitForStop(std::chrono::milliseconds timeout) {
  if (winsys::IsVirtualTime()) {
    winsys::Sleep(static_cast<uint32_t>(timeout.count()));
    return !m_bRun.load();
  }
  std::unique_lock lock(stopMutex_);
  return stopCv_.wait_for(lock, timeout, [this] { return !m_bRun.load(); });
}

// ---- The thread ---------------------------------------------------------------

int LaserMonitorProc(CEngrApp* app, const LaserMonitorOptions& options) {
  if (!app) return -1;
  CLaserMonitorBlock& block = app->LaserMonitor();
  block.m_Done.Reset();

  std::string error;
  const std::string path = options.openPort ? std::string() : LaserPortPath();
  auto open = [&](std::string* why) {
    return options.openPort ? options.openPort(why) : OpenSerialLaserPort(path, why);
  };
  std::unique_ptr<ILaserPort> port = open(&error);
  if (!port) {
    ORVERROR_WriteToLOGFile("Laser monitor: %s\n", error.empty() ? "no port" : error.c_str());
    block.m_Done.Signal();
    return -1;
  }

  const BYTE dataByte = lasers::DataByteFromSetup(HDWSETUP_GetSetupValue(SETUP_LASER_DATA_BYTE));
  const bool check = ReadSetting("CheckLasers", 1) != 0;
  winsys::WriteProfileInt("Settings", "CheckLasers", check ? 1 : 0);
  block.BeginRun(check);
  static const char* const kPower[3] = {"PowerLaser1", "PowerLaser2", "PowerLaser3"};
  static const char* const kUncontrolled[3] = {"LaserUnControlled1", "LaserUnControlled2", "LaserUnControlled3"};
  for (int i = 0; i < 3; ++i) {
    const WORD setPoint = lasers::ClampSetPoint(ReadSetting(kPower[i], kDefaultSetPoint));
    winsys::WriteProfileInt("Settings", kPower[i], setPoint);
    block.m_wConfiguredPoints[i] = setPoint;
    const int uncontrolled = ReadSetting(kUncontrolled[i], 0);
    winsys::WriteProfileInt("Settings", kUncontrolled[i], uncontrolled);
    block.m_wSetPoints[i] = static_cast<WORD>(setPoint + (uncontrolled != 0 ? lasers::kMaxSetPoint : 0));
  }
  CEngrApp::PostLaserValues();
  const std::function<std::time_t()> wallClock =
      options.wallClock ? options.wallClock : [] { return std::time(nullptr); };

  DataLogWriter log(block);
  auto lastFlush = std::chrono::steady_clock::now();
  // A frame the read's time cut short is completed by the next round's read:
  // its bytes are on the line, only later than the time allowed.
  lasers::StatusStream stream;
  uint64_t dropped = 0;
  int tries = 0;
  while (block.m_bRun) {
    if (!port) {
      if (block.WaitForStop(std::chrono::milliseconds(kReopenPauseMs))) break;
      ++tries;
      port = open(&error);
      if (port) {
        ORVERROR_WriteToLOGFile("Laser monitor: the line is open again, at try %d\n", tries);
        winsys::ClearAlert(kLineAlert);
      }
      continue;
    }
    Round round = ReadRound(*port, stream, &dropped);
    const std::array<WORD, 3> toSend = {block.m_wSetPoints[0], block.m_wSetPoints[1], block.m_wSetPoints[2]};
    bool needSend = false;
    for (SDataPacket& packet : round.frames) {
      packet.sSuction = static_cast<int16_t>(app->m_wSuction.load());
      packet.bEngraving = app->m_bEngravingRunning ? 1 : 0;
      packet.tTime = wallClock();
      packet.nReceivedMs = winsys::NowMs();
      block.AddPacket(packet, options.maxPackets);
    }
    if (!round.frames.empty()) {
      const SDataPacket& newest = round.frames.back();
      block.m_bDataWordFlag = lasers::DataWordFlag(newest);
      needSend = lasers::SendNeeded(newest, toSend, block.m_bForceSend);
    }
    if (round.gone) {
      // Reported once per loss; the tries after it are quiet.
      ORVERROR_WriteToLOGFile("Laser monitor: the line hung up or failed; it is opened again every %u s\n",
                              kReopenPauseMs / 1000);
      winsys::RaiseAlert(kLineAlert, "The laser line" + (path.empty() ? std::string() : " " + path) +
                                         " hung up; the laser values are not read until it is open again (tried every " +
                                         std::to_string(kReopenPauseMs / 1000) + " s).");
      port.reset();
      stream.Clear();
      tries = 0;
    } else if (needSend) {
      const BYTE code = block.m_bForceSend.exchange(false) ? lasers::kCodeForced : lasers::kCodeNormal;
      for (BYTE byte : lasers::BuildCommand(toSend, code, dataByte)) {
        if (!port->WriteByte(byte)) break;
        ByteGap();
      }
    }
    if (std::chrono::steady_clock::now() - lastFlush >= options.logPeriod) {
      log.Flush(dropped);
      lastFlush = std::chrono::steady_clock::now();
    }
    // A purged line starts again at once: the next frame is already coming.
    if (round.purged && round.frames.empty()) continue;
    block.WaitForStop(kRoundPause);
  }

  port.reset();
  log.Flush(dropped);
  // A line that is not read any more is no failure to show.
  winsys::ClearAlert(kLineAlert);
  block.m_Done.Signal();
  return 0;
}

CLaserMonitorThread::~CLaserMonitorThread() { Stop(); }

bool CLaserMonitorThread::Start(CEngrApp& app, LaserMonitorOptions options) {
  if (thread_.joinable()) return false;
  app_ = &app;
  exitCode_ = 0;
  ended_ = false;
  app.LaserMonitor().ClearStop();
  thread_ = std::thread([this, options = std::move(options)] {
    // Below the GUI thread, as far as the system lets us.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 5);
    exitCode_ = LaserMonitorProc(app_, options);
    ended_ = true;
  });
  return true;
}

int CLaserMonitorThread::Stop() {
  if (!thread_.joinable()) return exitCode_;
  CLaserMonitorBlock& block = app_->LaserMonitor();
  block.RequestStop();
  // A round ends by its read timeout, so the event comes soon; the join
  // follows in any case.
  block.m_Done.Wait(std::chrono::seconds(2));
  thread_.join();
  return exitCode_;
}
