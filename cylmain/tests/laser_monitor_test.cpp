// The monitor thread against the simulated controller on a pseudo-terminal:
// what it sends, what it keeps, what it logs and how it ends.

#include <gtest/gtest.h>

#include <QApplication>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include "cylmain/app/engr_app.h"
#include "cylmain/lasers/laser_data_log.h"
#include "cylmain/lasers/laser_monitor.h"
#include "faultbook/faultbook.h"
#include "laser_controller_sim.h"
#include "rigsetup/rigsetup.h"
#include "test_home.h"
#include "winsys/operator_alerts.h"
#include "winsys/winsys.h"

namespace {

using lasertest::LaserControllerSim;
using lasertest::WaitUntil;

constexpr BYTE kData = 123;

class LaserMonitorTest : public orvtest::HomeTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Ok());
    HDWSETUP_SetSetupValue(93, 12.37);
    winsys::WriteProfileString("Settings", "LaserPort", sim_.SlavePath());
  }

  void Start(LaserMonitorOptions options = {}) { ASSERT_TRUE(app_.LaserMonitorThread().Start(app_, std::move(options))); }
  CLaserMonitorBlock& Block() { return app_.LaserMonitor(); }

  // A case of its own: a fresh controller on its own line and a monitor running on it.
  static void StartOwnLine(LaserControllerSim& sim, CEngrApp& app) {
    winsys::WriteProfileString("Settings", "LaserPort", sim.SlavePath());
    ASSERT_TRUE(app.LaserMonitorThread().Start(app));
    ASSERT_TRUE(WaitUntil([&] { return app.LaserMonitor().m_bRun.load(); }));
  }

  // Waits for n packets while reading copies as the GUI does.
  bool WaitForPackets(size_t n) {
    return WaitUntil([&] {
      (void)Block().CurrentPacket();
      return Block().Packets().size() >= n;
    });
  }

  // An alert in force holds the text.
  static bool Said(const std::string& text) {
    for (const std::string& alert : winsys::Alerts())
      if (alert.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> LogLines() {
    const std::string text = orvtest::ReadFile(lasers::DataLogPath(std::time(nullptr)));
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      if (end == std::string::npos) break;
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  // The laser-value notices the monitor posted go now, not to a later test
  // of this process.
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }

  LaserControllerSim sim_;
  CEngrApp app_;
};

std::array<int16_t, 11> Status(int16_t setPoint, int16_t temperature = 25) {
  return {setPoint, setPoint, setPoint, 1, 2, 3, 4, 5, 6, temperature, 0};
}

// Under load the simulator may answer before a command arrived; a round
// whose newest status is such an unconfirmed one asks for the command again,
// and only those do (two of them can arrive in one round).
size_t Unconfirmed(const LaserControllerSim& sim) {
  size_t n = 0;
  for (const auto& w : sim.Sent()) n += w[0] != 2300 ? 1 : 0;
  return n;
}

// A controller line on the virtual clock: frames come at a rate of the
// clock or all at once, the line can hang up and come back. It notes how far
// the shown values are behind the frames sent at each round's read.
struct ClockedLine {
  std::mutex mutex;
  std::vector<BYTE> bytes;  // sent and not read yet
  double framesPerSecond = 0;
  uint64_t startMs = 0;
  int sent = 0, limit = 0;
  bool gone = false;
  int readsWhileGone = 0;
  int failingOpens = 0;                 // tries that fail before the line is back
  std::vector<uint64_t> opens;          // the clock at each try
  std::vector<BYTE> onReopen;           // sent once the line is back
  const CLaserMonitorBlock* block = nullptr;
  int maxLag = 0;

  void Send(int from, int to) {
    for (int n = from; n <= to; ++n) {
      const lasers::StatusFrame f = lasers::BuildStatus(Status(2300, static_cast<int16_t>(n)));
      bytes.insert(bytes.end(), f.begin(), f.end());
    }
  }
  void SendDue() {
    if (framesPerSecond <= 0) return;
    const int due = std::min(limit, static_cast<int>((winsys::NowMs() - startMs) * framesPerSecond / 1000));
    if (due > sent) Send(sent + 1, due);
    sent = std::max(sent, due);
  }
  int Take(void* buffer, int count) {
    const int n = std::min(count, static_cast<int>(bytes.size()));
    if (n == 0) return 0;
    std::memcpy(buffer, bytes.data(), static_cast<size_t>(n));
    bytes.erase(bytes.begin(), bytes.begin() + n);
    return n;
  }
};

class ClockedPort : public ILaserPort {
 public:
  explicit ClockedPort(std::shared_ptr<ClockedLine> line) : line_(std::move(line)) {}
  int Read(void* buffer, int count) override {
    std::lock_guard lock(line_->mutex);
    if (line_->gone) return ++line_->readsWhileGone, -1;
    line_->SendDue();
    if (line_->block && line_->sent > 0)
      line_->maxLag = std::max(line_->maxLag, line_->sent - line_->block->CurrentPacket().sTemperature);
    return line_->Take(buffer, count);
  }
  int ReadWaiting(void* buffer, int count) override {
    std::lock_guard lock(line_->mutex);
    if (line_->gone) return ++line_->readsWhileGone, -1;
    return line_->Take(buffer, count);
  }
  bool WriteByte(unsigned char) override { return true; }
  void Purge() override {
    std::lock_guard lock(line_->mutex);
    line_->bytes.clear();
  }

 private:
  std::shared_ptr<ClockedLine> line_;
};

LaserMonitorOptions OnClockedLine(const std::shared_ptr<ClockedLine>& line) {
  LaserMonitorOptions options;
  options.openPort = [line](std::string* error) -> std::unique_ptr<ILaserPort> {
    std::lock_guard lock(line->mutex);
    line->opens.push_back(winsys::NowMs());
    if (line->failingOpens > 0) {
      --line->failingOpens;
      *error = "no such line";
      return nullptr;
    }
    if (line->gone) {
      line->gone = false;
      line->bytes = line->onReopen;
    }
    return std::make_unique<ClockedPort>(line);
  };
  return options;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A pulled adapter: the line reads as empty with a hang-up for ever. It is
// gone, not silent; a live line without bytes stays silent.
TEST_F(LaserMonitorTest, AHungUpLineReadsAsGoneAndASilentOneAsEmpty) {
  std::string error;
  std::unique_ptr<ILaserPort> port = OpenSerialLaserPort(sim_.SlavePath(), &error);
  ASSERT_NE(port, nullptr) << error;
  BYTE buffer[lasers::kStatusBytes];
  EXPECT_EQ(port->Read(buffer, lasers::kStatusBytes), 0);
  EXPECT_EQ(port->ReadWaiting(buffer, lasers::kStatusBytes), 0);
  sim_.Write({1, 2, 3});
  ASSERT_TRUE(WaitUntil([&] { return port->ReadWaiting(buffer, lasers::kStatusBytes) == 3; }));
  ASSERT_TRUE(sim_.HangUp());
  EXPECT_EQ(port->Read(buffer, lasers::kStatusBytes), -1);
  EXPECT_EQ(port->ReadWaiting(buffer, lasers::kStatusBytes), -1);
  EXPECT_FALSE(port->WriteByte(1));
}

// The monitor says that the line is gone, reads it no more, and opens it
// again with a pause between tries, so that a pulled adapter costs nothing;
// the frames of the line that came back count.
TEST_F(LaserMonitorTest, AHungUpLineIsToldAndOpenedAgainWithAPauseBetweenTries) {
  auto line = std::make_shared<ClockedLine>();
  line->Send(1, 3);
  Start(OnClockedLine(line));
  ASSERT_TRUE(WaitForPackets(3));
  {
    std::lock_guard lock(line->mutex);
    line->gone = true;
    line->failingOpens = 3;
    line->Send(4, 4);  // lost with the line
    line->onReopen = {};
  }
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(line->mutex);
    return line->opens.size() >= 5;
  }));
  {
    std::lock_guard lock(line->mutex);
    line->Send(5, 6);
  }
  ASSERT_TRUE(WaitForPackets(5));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);

  std::lock_guard lock(line->mutex);
  EXPECT_LE(line->readsWhileGone, 1) << "no read of a line that is gone";
  ASSERT_EQ(line->opens.size(), 5u) << "the first open, three that failed, the one that worked";
  for (size_t i = 2; i < line->opens.size(); ++i) EXPECT_GE(line->opens[i] - line->opens[i - 1], 1000u) << i;
  const std::vector<SDataPacket> packets = Block().Packets();
  ASSERT_EQ(packets.size(), 5u);
  EXPECT_EQ(packets[3].sTemperature, 5);
  EXPECT_EQ(packets[4].sTemperature, 6);
  const std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
  EXPECT_EQ(Count(log, "Laser monitor: the line hung up or failed"), 1u) << log;
  EXPECT_EQ(Count(log, "Laser monitor: the line is open again"), 1u) << log;
}

// A line that hung up is told on screen for as long as it stays away.
TEST_F(LaserMonitorTest, AHungUpLineIsToldWhileItStaysAway) {
  auto line = std::make_shared<ClockedLine>();
  line->Send(1, 2);
  Start(OnClockedLine(line));
  ASSERT_TRUE(WaitForPackets(2));
  EXPECT_TRUE(winsys::Alerts().empty());
  {
    std::lock_guard lock(line->mutex);
    line->gone = true;
    line->failingOpens = std::numeric_limits<int>::max();
  }
  ASSERT_TRUE(WaitUntil([&] { return Said("The laser line hung up"); }));
  EXPECT_EQ(winsys::Alerts().size(), 1u) << "told once";
  {
    std::lock_guard lock(line->mutex);
    line->failingOpens = 0;
  }
  EXPECT_TRUE(WaitUntil([&] { return winsys::Alerts().empty(); })) << "still told with the line open again";
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
  const std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
  EXPECT_EQ(Count(log, "Laser monitor: the line hung up or failed"), 1u) << "the log keeps it";
}

// The same on a real line: the adapter comes back, the monitor opens the
// line again and takes its frames.
TEST_F(LaserMonitorTest, AfterAHangUpTheLineThatCameBackIsReadAgain) {
  Start();
  sim_.StartEcho(2);
  ASSERT_TRUE(WaitForPackets(2));
  ASSERT_TRUE(sim_.HangUp());
  ASSERT_TRUE(WaitUntil([&] {
    return orvtest::ReadFile(ORVERROR_GetLogFilePath()).find("Laser monitor: the line is open again") != std::string::npos;
  }));
  sim_.StartEcho(2);
  ASSERT_TRUE(WaitForPackets(4));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
}

// A controller that sends faster than the monitor polls: what is shown is
// the newest frame, not one that waited in the line's buffer.
TEST_F(LaserMonitorTest, UnderAFloodTheShownValuesAreTheNewestFrames) {
  auto line = std::make_shared<ClockedLine>();
  line->framesPerSecond = 106;
  line->limit = 3000;
  line->startMs = winsys::NowMs();
  line->block = &Block();
  Start(OnClockedLine(line));
  ASSERT_TRUE(WaitUntil([&] { return Block().CurrentPacket().sTemperature == 3000; }, std::chrono::seconds(20)));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
  std::lock_guard lock(line->mutex);
  EXPECT_LE(line->maxLag, 2);
  EXPECT_EQ(Block().PacketCount(), 3000u) << "at this pace none is dropped";
}

// More than a round can take at once: the newest are kept, the rest are
// dropped and their number logged.
TEST_F(LaserMonitorTest, AFloodBeyondARoundKeepsTheNewestAndLogsHowManyWentDropped) {
  auto line = std::make_shared<ClockedLine>();
  line->Send(1, 548);  // a round takes 512, a second of a line that never pauses
  Start(OnClockedLine(line));
  ASSERT_TRUE(WaitUntil([&] { return Block().CurrentPacket().sTemperature == 548; }));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
  const std::vector<SDataPacket> packets = Block().Packets();
  ASSERT_EQ(packets.size(), 512u);
  EXPECT_EQ(packets.front().sTemperature, 37);
  const std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
  EXPECT_NE(log.find("Laser monitor: 36 status frames dropped"), std::string::npos) << log;
}

TEST_F(LaserMonitorTest, SendsTheSetPointsUntilEchoedAndCode5WhenForced) {
  Start();
  sim_.StartEcho(12);
  ASSERT_TRUE(WaitForPackets(12));
  std::vector<lasers::CommandFrame> commands = sim_.Commands();
  ASSERT_GE(commands.size(), 1u);
  EXPECT_LE(commands.size(), Unconfirmed(sim_));
  for (const auto& c : commands) EXPECT_EQ(c, lasers::BuildCommand({2300, 2300, 2300}, lasers::kCodeNormal, kData));
  EXPECT_EQ(sim_.Sent().back()[0], 2300);

  const size_t before = commands.size();
  Block().m_bForceSend = true;
  sim_.StartEcho(3);
  ASSERT_TRUE(WaitForPackets(15));
  commands = sim_.Commands();
  ASSERT_EQ(commands.size(), before + 1);
  EXPECT_EQ(commands.back(), lasers::BuildCommand({2300, 2300, 2300}, lasers::kCodeForced, kData));
  EXPECT_FALSE(Block().m_bForceSend);
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
  EXPECT_TRUE(Block().m_Done.IsSignalled());
}

// The controller's frames as the line delivers them: each byte on its own,
// a frame in two pieces, frames without a pause between them, also when the
// line is entered in the middle of a frame. Every one is a packet, in the
// order sent.
TEST_F(LaserMonitorTest, FramesAtTheLinesPaceAllArrive) {
  using std::chrono::milliseconds;
  auto frame = [](int n) {
    const lasers::StatusFrame f = lasers::BuildStatus(Status(2300, static_cast<int16_t>(n)));
    return std::vector<BYTE>(f.begin(), f.end());
  };
  constexpr milliseconds kAtLinePace{-1};
  const struct Case {
    const char* name;
    int frames;
    milliseconds halvesApart;  // a frame in two writes so far apart, or at the line's pace
    milliseconds pause;        // after each frame
    bool tailFirst;            // the monitor comes in on the tail of a frame
  } cases[] = {
      {"byte by byte every 20 ms", 12, kAtLinePace, milliseconds(20), false},
      {"two halves 3 ms apart", 12, milliseconds(3), milliseconds(20), false},
      // Longer than a read's time: the next round's read completes it.
      {"two halves 60 ms apart", 5, milliseconds(60), milliseconds(20), false},
      {"back to back", 40, kAtLinePace, milliseconds(0), false},
      {"back to back after a frame's tail", 40, kAtLinePace, milliseconds(0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaserControllerSim sim;
    CEngrApp app;
    ASSERT_NO_FATAL_FAILURE(StartOwnLine(sim, app));
    for (int n = 1; n <= c.frames; ++n) {
      const std::vector<BYTE> whole = frame(n);
      std::vector<BYTE> bytes = whole;
      if (n == 1 && c.tailFirst) bytes.insert(bytes.begin(), whole.begin() + 14, whole.end());
      if (c.halvesApart == kAtLinePace) {
        sim.WriteAtLinePace(bytes);
      } else {
        sim.Write({bytes.begin(), bytes.begin() + 12});
        std::this_thread::sleep_for(c.halvesApart);
        sim.Write({bytes.begin() + 12, bytes.end()});
      }
      std::this_thread::sleep_for(c.pause);
    }
    WaitUntil([&] { return app.LaserMonitor().PacketCount() >= static_cast<size_t>(c.frames); },
              std::chrono::seconds(30));
    EXPECT_EQ(app.LaserMonitorThread().Stop(), 0);
    const std::vector<SDataPacket> packets = app.LaserMonitor().Packets();
    ASSERT_EQ(packets.size(), static_cast<size_t>(c.frames));
    for (int n = 1; n <= c.frames; ++n) EXPECT_EQ(packets[n - 1].sTemperature, n);
    EXPECT_TRUE(sim.Commands().empty());
  }
}

TEST_F(LaserMonitorTest, DamagedShortOrGarbledStatusIsDroppedAndTheNextGoodOneCounts) {
  lasers::StatusFrame offByOne = lasers::BuildStatus(Status(1000));
  ++offByOne[22];
  std::vector<BYTE> garbage(24);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<BYTE>(i * 37 + 11);
  const lasers::StatusFrame whole = lasers::BuildStatus(Status(1000));
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  } cases[] = {{"checksum + 1", {offByOne.begin(), offByOne.end()}},
               {"garbage", garbage},
               {"half a packet", {whole.begin(), whole.begin() + 12}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaserControllerSim sim;
    CEngrApp app;
    ASSERT_NO_FATAL_FAILURE(StartOwnLine(sim, app));
    sim.Write(c.bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    // Under load the damaged bytes and a good frame can reach one read
    // together and both be dropped; the controller keeps sending, as a real
    // one does, until a good frame is taken.
    bool counted = false;
    for (int attempt = 0; attempt < 50 && !counted; ++attempt) {
      sim.WriteStatus(Status(2300, 40));
      counted = WaitUntil([&] { return app.LaserMonitor().PacketCount() >= 1; }, std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(counted);
    EXPECT_EQ(app.LaserMonitorThread().Stop(), 0);
    const std::vector<SDataPacket> packets = app.LaserMonitor().Packets();
    ASSERT_FALSE(packets.empty());
    for (const SDataPacket& packet : packets) EXPECT_EQ(packet.sTemperature, 40);
    EXPECT_TRUE(sim.Commands().empty());
  }
}

TEST_F(LaserMonitorTest, ASilentPortEndsOnStopAndLeavesNoLog) {
  Start();
  ASSERT_TRUE(WaitUntil([&] { return Block().m_bRun.load(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
  EXPECT_TRUE(Block().m_Done.IsSignalled());
  EXPECT_EQ(Block().PacketCount(), 0u);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(LaserMonitorTest, StopRightAfterStartStillEnds) {
  Start();
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
  EXPECT_TRUE(Block().m_Done.IsSignalled());
}

TEST_F(LaserMonitorTest, NoPortEndsWithMinus1AndSignalsDone) {
  winsys::WriteProfileString("Settings", "LaserPort", home_.File("no-such-port"));
  Start();
  ASSERT_TRUE(Block().m_Done.Wait(std::chrono::seconds(5)));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), -1);
}

TEST_F(LaserMonitorTest, SettingsAreClampedAndWrittenBackAndCheckLasers0RunsNoRounds) {
  winsys::WriteProfileInt("Settings", "PowerLaser2", 5000);
  winsys::WriteProfileInt("Settings", "PowerLaser3", -20);
  winsys::WriteProfileInt("Settings", "LaserUnControlled2", 1);
  winsys::WriteProfileInt("Settings", "CheckLasers", 0);
  Start();
  ASSERT_TRUE(Block().m_Done.Wait(std::chrono::seconds(5)));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
  EXPECT_EQ(Block().m_wConfiguredPoints[0], 2300);
  EXPECT_EQ(Block().m_wConfiguredPoints[1], 4095);
  EXPECT_EQ(Block().m_wConfiguredPoints[2], 0);
  EXPECT_EQ(Block().m_wSetPoints[1], 8190);
  EXPECT_EQ(Block().m_wSetPoints[2], 0);
  EXPECT_EQ(winsys::GetProfileString("Settings", "CheckLasers", ""), "0");
  EXPECT_EQ(winsys::GetProfileString("Settings", "PowerLaser1", ""), "2300");
  EXPECT_EQ(winsys::GetProfileString("Settings", "PowerLaser2", ""), "4095");
  EXPECT_EQ(winsys::GetProfileString("Settings", "PowerLaser3", ""), "0");
  EXPECT_EQ(winsys::GetProfileString("Settings", "LaserUnControlled2", ""), "1");
  EXPECT_EQ(winsys::GetProfileString("Settings", "LaserUnControlled1", ""), "0");
  sim_.StartEcho(3);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(Block().PacketCount(), 0u);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(LaserMonitorTest, LogHoldsTheValidPacketsAndASecondRunAppendsWithoutHeader) {
  app_.m_wSuction = 77;
  Start();
  sim_.StartEcho(4);
  ASSERT_TRUE(WaitForPackets(4));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
  app_.m_bEngravingRunning = true;
  Start();
  sim_.StartEcho(2);
  ASSERT_TRUE(WaitForPackets(6));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);

  const std::vector<std::string> lines = LogLines();
  const std::vector<std::array<int16_t, 11>> sent = sim_.Sent();
  ASSERT_EQ(sent.size(), 6u);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], lasers::kDataLogHeader);
  for (size_t i = 0; i < sent.size(); ++i) {
    const auto& w = sent[i];
    char expected[160];
    std::snprintf(expected, sizeof expected, "->;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;77;%d", w[0], w[1], w[2], w[3],
                  w[4], w[5], w[6], w[7], w[8], w[10], w[9], i >= 4 ? 1 : 0);
    const std::string& line = lines[i + 1];
    const size_t arrow = line.find("->;");
    ASSERT_NE(arrow, std::string::npos) << line;
    EXPECT_EQ(line.substr(arrow), expected);
  }
}

TEST_F(LaserMonitorTest, EachPeriodsPacketsAreOnDiskBeforeTheStop) {
  LaserMonitorOptions options;
  options.logPeriod = std::chrono::milliseconds(0);
  Start(options);
  sim_.StartEcho(3);
  EXPECT_TRUE(WaitUntil([&] { return LogLines().size() == 4; }));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
  EXPECT_EQ(LogLines().size(), 4u);
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST_F(LaserMonitorTest, AtMidnightTheNextDaysPacketsGoToTheNextDaysLog) {
  const std::time_t beforeMidnight = LocalTime(2026, 12, 31, 23, 59, 58);
  const std::time_t afterMidnight = LocalTime(2027, 1, 1, 0, 0, 1);
  auto now = std::make_shared<std::atomic<std::time_t>>(beforeMidnight);
  LaserMonitorOptions options;
  options.wallClock = [now] { return now->load(); };
  Start(options);
  sim_.StartEcho(2);
  ASSERT_TRUE(WaitForPackets(2));
  *now = afterMidnight;
  sim_.StartEcho(3);
  ASSERT_TRUE(WaitForPackets(5));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);

  const std::string first = orvtest::ReadFile(home_.File("Laserdata-31-12-2026.txt"));
  const std::string second = orvtest::ReadFile(home_.File("Laserdata-01-01-2027.txt"));
  const std::string header = std::string(lasers::kDataLogHeader) + "\r\n";
  EXPECT_EQ(first.rfind(header, 0), 0u) << first;
  EXPECT_EQ(second.rfind(header, 0), 0u) << "the new day's file starts with its header\n" << second;
  auto count = [](const std::string& text, const char* what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(first, "2026.12.31-23:59:58->;"), 2u) << first;
  EXPECT_EQ(count(first, "->;"), 2u) << first;
  EXPECT_EQ(count(second, "2027.01.01-00:00:01->;"), 3u) << second;
  EXPECT_EQ(count(second, "->;"), 3u) << second;
}

TEST_F(LaserMonitorTest, AnUnwritableLogIsOneLogLineAndTheMonitorGoesOn) {
  const std::string path = lasers::DataLogPath(std::time(nullptr));
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  LaserMonitorOptions options;
  options.logPeriod = std::chrono::milliseconds(0);
  Start(options);
  sim_.StartEcho(3);
  ASSERT_TRUE(WaitForPackets(3));
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
  const std::string log = orvtest::ReadFile(ORVERROR_GetLogFilePath());
  const size_t first = log.find("Laser monitor: cannot open " + path);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("Laser monitor:", first + 1), std::string::npos) << log;
}

// What stands in the way of the day's log is told on screen while it lasts;
// once the log can be written again, the alert is gone.
TEST_F(LaserMonitorTest, AnUnwritableLogIsToldWhileItLasts) {
  const std::string path = lasers::DataLogPath(std::time(nullptr));
  struct Case {
    const char* what;
    std::function<int(const std::string&)> make;
  } const cases[] = {
      {"a folder", [](const std::string& at) { return ::mkdir(at.c_str(), 0755); }},
      {"a FIFO", [](const std::string& at) { return ::mkfifo(at.c_str(), 0644); }},
      {"a link", [&](const std::string& at) { return ::symlink((path + ".gone/x").c_str(), at.c_str()); }},
  };
  LaserMonitorOptions options;
  options.logPeriod = std::chrono::milliseconds(0);
  // The folder before the first write; the others put in place of the log the monitor wrote.
  ASSERT_EQ(cases[0].make(path), 0);
  Start(options);
  sim_.StartEcho(100000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != &cases[0]) {
      ASSERT_EQ(c.make(path + ".new"), 0);
      ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return Said("The laser data log cannot be written") && Said(path); }));
    EXPECT_EQ(winsys::Alerts().size(), 1u) << "told once";
    std::filesystem::remove(path);
    EXPECT_TRUE(WaitUntil([&] { return winsys::Alerts().empty(); })) << "still told with the log written again";
  }
  EXPECT_EQ(app_.LaserMonitorThread().Stop(), 0);
  EXPECT_NE(orvtest::ReadFile(ORVERROR_GetLogFilePath()).find("Laser monitor: cannot open " + path), std::string::npos);
}

}  // namespace
