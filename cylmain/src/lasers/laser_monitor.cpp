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
#include "faultbook/faultbook.h"
#include "rigsetup/rigsetup.h"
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

// After a frame that fails its checksum the window slides on by single bytes,
// at most one frame's length, for a frame that checks: a stream without gaps
// entered in the middle of a frame never lines up again after a purge alone.
std::optional<SDataPacket> Resync(ILaserPort& port, lasers::StatusFrame& frame) {
  for (int shift = 0; shift < lasers::kStatusBytes; ++shift) {
    std::memmove(frame.data(), frame.data() + 1, frame.size() - 1);
    if (port.Read(&frame.back(), 1) != 1) return std::nullopt;
    if (std::optional<SDataPacket> packet = lasers::ParseStatus(frame)) return packet;
  }
  return std::nullopt;
}

int ReadSetting(const char* key, int defaultValue) { return winsys::GetProfileInt("Settings", key, defaultValue); }

// Appends what arrived since the last call; one log line for a log that
// cannot be written, not one per period.
class DataLogWriter {
 public:
  // An earlier run of the monitor logged what the array holds already.
  explicit DataLogWriter(CLaserMonitorBlock& block) : block_(block), next_(block.NextSerial()) {}

  void Flush() {
    std::vector<SDataPacket> fresh = block_.PacketsFrom(next_, &next_);
    if (fresh.empty()) return;
    std::string error;
    if (lasers::AppendDataLogByDay(fresh, &error)) return;
    if (!reported_) ORVERROR_WriteToLOGFile("Laser monitor: %s\n", error.c_str());
    reported_ = true;
  }

 private:
  CLaserMonitorBlock& block_;
  uint64_t next_;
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
  std::unique_lock lock(stopMutex_);
  return stopCv_.wait_for(lock, timeout, [this] { return !m_bRun.load(); });
}

// ---- The thread ---------------------------------------------------------------

int LaserMonitorProc(CEngrApp* app, const LaserMonitorOptions& options) {
  if (!app) return -1;
  CLaserMonitorBlock& block = app->LaserMonitor();
  block.m_Done.Reset();

  std::string error;
  std::unique_ptr<ILaserPort> port =
      options.openPort ? options.openPort(&error) : OpenSerialLaserPort(LaserPortPath(), &error);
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
  lasers::StatusFrame frame{};
  int have = 0;
  while (block.m_bRun) {
    const int got = port->Read(frame.data() + have, lasers::kStatusBytes - have);
    if (got > 0) have += got;
    bool valid = false;
    bool needSend = false;
    const std::array<WORD, 3> toSend = {block.m_wSetPoints[0], block.m_wSetPoints[1], block.m_wSetPoints[2]};
    if (have == lasers::kStatusBytes) {
      have = 0;
      std::optional<SDataPacket> packet = lasers::ParseStatus(frame);
      if (!packet) packet = Resync(*port, frame);
      if (!packet) {
        port->Purge();
        continue;
      }
      packet->sSuction = static_cast<int16_t>(app->m_wSuction.load());
      packet->bEngraving = app->m_bEngravingRunning ? 1 : 0;
      packet->tTime = wallClock();
      packet->nReceivedMs = winsys::NowMs();
      block.m_bDataWordFlag = lasers::DataWordFlag(*packet);
      needSend = lasers::SendNeeded(*packet, toSend, block.m_bForceSend);
      block.AddPacket(*packet, options.maxPackets);
      valid = true;
    }
    if (valid && needSend) {
      const BYTE code = block.m_bForceSend.exchange(false) ? lasers::kCodeForced : lasers::kCodeNormal;
      for (BYTE byte : lasers::BuildCommand(toSend, code, dataByte)) {
        if (!port->WriteByte(byte)) break;
        ByteGap();
      }
    }
    if (std::chrono::steady_clock::now() - lastFlush >= options.logPeriod) {
      log.Flush();
      lastFlush = std::chrono::steady_clock::now();
    }
    block.WaitForStop(kRoundPause);
  }

  port.reset();
  log.Flush();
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
