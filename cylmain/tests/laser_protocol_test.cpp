// The controller's frames, the set-point rules, the packet array and the
// data log's lines and file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "cylmain/lasers/laser_data_log.h"
#include "cylmain/lasers/laser_monitor.h"
#include "cylmain/lasers/status_stream.h"
#include "test_home.h"

namespace {

// The index counts 16-bit words, not bytes, and the low byte comes first: word 4 is made of bytes
// 8 and 9. 2300 is 0x08FC, so it lies in the frame as FC 08.
WORD WordOf(const lasers::CommandFrame& frame, int index) {
  return static_cast<WORD>(frame[2 * index] | (frame[2 * index + 1] << 8));
}

TEST(LaserProtocolTest, CommandCarriesCodeDataByteAndChecksum) {
  const lasers::CommandFrame normal = lasers::BuildCommand({2300, 2300, 2300}, lasers::kCodeNormal, 123);
  EXPECT_EQ(WordOf(normal, 0), 2300);
  EXPECT_EQ(WordOf(normal, 2), 2300);
  EXPECT_EQ(normal[6], 1);
  EXPECT_EQ(normal[7], 123);
  // The sum starts from a constant and adds the three set points, the code and the data byte: 7849
  // + 3 * 2300 + 1 + 123 = 14873.
  EXPECT_EQ(WordOf(normal, 4), 14873);
  // 8190 is above the 4095 that ClampSetPoint allows, yet it enters the expected sum in full:
  // BuildCommand must leave its set points unclamped.
  const lasers::CommandFrame forced = lasers::BuildCommand({8190, 0, 4095}, lasers::kCodeForced, 255);
  EXPECT_EQ(forced[6], 5);
  EXPECT_EQ(WordOf(forced, 4), static_cast<WORD>(7849 + 8190 + 4095 + 5 + 255));
}

TEST(LaserProtocolTest, StatusWithItsChecksumParsesAndAnyDamageIsRefused) {
  // The order is three set points, three actual values, three control values, the temperature and
  // the data word. The -1 shows that words come back with their sign.
  const std::array<int16_t, 11> words = {2300, -1, 4095, 10, 20, 30, 40, 50, 60, 25, 0x00F8};
  lasers::StatusFrame frame = lasers::BuildStatus(words);
  std::optional<SDataPacket> packet = lasers::ParseStatus(frame);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->sSetPoint[1], -1);
  EXPECT_EQ(packet->sActual[2], 30);
  EXPECT_EQ(packet->sControl[0], 40);
  EXPECT_EQ(packet->sTemperature, 25);
  EXPECT_EQ(packet->sData, 0xF8);
  EXPECT_TRUE(lasers::DataWordFlag(*packet));

  lasers::StatusFrame offByOne = frame;
  // Eleven words fill bytes 0 to 21, so byte 22 belongs to the checksum: the data is intact and
  // the sum is wrong. The flipped frame below is the reverse, one bit of the third set point
  // changed under an intact sum.
  ++offByOne[22];
  EXPECT_FALSE(lasers::ParseStatus(offByOne));
  lasers::StatusFrame flipped = frame;
  flipped[5] ^= 0x10;
  EXPECT_FALSE(lasers::ParseStatus(flipped));
}

// The frames a stream holds come out the same however the line cuts it:
// whole, byte by byte, or in odd pieces; a tail, a damaged frame and garbage
// are skipped to the next good frame.
TEST(LaserProtocolTest, AStreamGivesItsFramesWhateverThePiecesAndSkipsWhatStartsNone) {
  // The number n travels as the temperature, so the list of temperatures read back tells which
  // frames came through and in what order.
  auto frame = [](int16_t n) {
    const lasers::StatusFrame f = lasers::BuildStatus({2300, 2300, 2300, 1, 2, 3, 4, 5, 6, n, 0});
    return std::vector<BYTE>(f.begin(), f.end());
  };
  std::vector<BYTE> line;
  auto add = [&](const std::vector<BYTE>& bytes) { line.insert(line.end(), bytes.begin(), bytes.end()); };
  const std::vector<BYTE> one = frame(1);
  add({one.begin() + 14, one.end()});  // entered in the middle of a frame
  add(frame(2));
  std::vector<BYTE> damaged = frame(3);
  damaged[22] ^= 1;
  add(damaged);
  add(frame(4));
  add({0xA9, 0x1E, 0x00});  // garbage, one of them the checksum's start
  add(frame(5));
  add({one.begin(), one.begin() + 7});  // a frame begun

  // A frame has 24 bytes. Pieces of 23 and 25 move the cut by one byte from frame to frame, so it
  // falls at many different places within them.
  for (const size_t piece : {line.size(), size_t{1}, size_t{5}, size_t{23}, size_t{25}}) {
    SCOPED_TRACE(piece);
    lasers::StatusStream stream;
    std::vector<int16_t> numbers;
    for (size_t at = 0; at < line.size(); at += piece) {
      const size_t n = std::min(piece, line.size() - at);
      // Next is called until it is empty after each piece, which keeps room for the following one;
      // Feed must therefore take every byte offered.
      ASSERT_EQ(stream.Feed(line.data() + at, n), n);
      while (std::optional<SDataPacket> packet = stream.Next()) numbers.push_back(packet->sTemperature);
      EXPECT_FALSE(stream.OutOfStep());
    }
    EXPECT_EQ(numbers, (std::vector<int16_t>{2, 4, 5}));
    EXPECT_EQ(stream.Held(), 7u);
    // Ten bytes are left of the frame entered at byte 14, 24 belong to the damaged one and three
    // are garbage. The seven bytes of the begun frame are held, not skipped, since the rest could
    // still arrive.
    EXPECT_EQ(stream.SkippedBytes(), 10u + 24u + 3u);
  }

  // A damaged frame and every place in the next one without a good frame put
  // the line out of step; a damaged frame followed by a good one does not.
  for (const size_t garbage : {size_t{24}, size_t{25}}) {
    lasers::StatusStream stream;
    // A start can be judged only with 24 bytes from it on, so the 23 extra bytes make exactly
    // 'garbage' starts testable. After 24 bad starts the next frame could still be good; the 25th
    // bad start rules that out.
    const std::vector<BYTE> bytes(garbage + 23, 0x55);
    stream.Feed(bytes.data(), bytes.size());
    EXPECT_FALSE(stream.Next());
    EXPECT_EQ(stream.OutOfStep(), garbage == 25) << garbage;
    stream.Clear();
    EXPECT_EQ(stream.Held(), 0u);
    EXPECT_FALSE(stream.OutOfStep());
  }
  // Full: it takes what fits and no more.
  lasers::StatusStream full;
  const std::vector<BYTE> many(lasers::StatusStream::kCapacity + 10, 0);
  EXPECT_EQ(full.Feed(many.data(), many.size()), lasers::StatusStream::kCapacity);
  EXPECT_EQ(full.Space(), 0u);
}

TEST(LaserProtocolTest, DataByteAndSetPointsAreClamped) {
  // The byte is the setup value times ten, cut off and not rounded, then limited to 0..255: 12.37
  // gives 123, 30 would give 300 and becomes 255. NaN needs its own answer because converting it
  // to an integer is undefined.
  struct {
    double setup;
    BYTE data;
  } bytes[] = {{30, 255}, {12.37, 123}, {0, 0}, {-4, 0}, {25.5, 255}, {std::nan(""), 0}};
  for (const auto& c : bytes) EXPECT_EQ(lasers::DataByteFromSetup(c.setup), c.data) << c.setup;
  // The limits must be applied while the value is still an int: as a WORD, -1 would turn into
  // 65535 and end at 4095 instead of 0.
  struct {
    int value;
    WORD clamped;
  } points[] = {{5000, 4095}, {4095, 4095}, {2300, 2300}, {0, 0}, {-1, 0}, {std::numeric_limits<int>::min(), 0}};
  for (const auto& c : points) EXPECT_EQ(lasers::ClampSetPoint(c.value), c.clamped) << c.value;
}

TEST(LaserProtocolTest, SendIsNeededWhenForcedOrAnyReportedSetPointDiffers) {
  SDataPacket echo;
  echo.sSetPoint[0] = echo.sSetPoint[1] = echo.sSetPoint[2] = 2300;
  EXPECT_FALSE(lasers::SendNeeded(echo, {2300, 2300, 2300}, false));
  EXPECT_TRUE(lasers::SendNeeded(echo, {2300, 2300, 2300}, true));
  EXPECT_TRUE(lasers::SendNeeded(echo, {2300, 2300, 2301}, false));
  // An uncontrolled laser's 8190 reads back as a signed word: still equal.
  echo.sSetPoint[1] = 8190;
  EXPECT_FALSE(lasers::SendNeeded(echo, {2300, 8190, 2300}, false));
  // -1 and 65535 have the same sixteen bits but count as different here, because the echoed word
  // keeps its sign when it is compared.
  echo.sSetPoint[1] = -1;
  EXPECT_TRUE(lasers::SendNeeded(echo, {2300, 65535, 2300}, false));
}

TEST(LaserProtocolTest, PacketArrayKeepsTheNewestAndHandsOutWhatIsNew) {
  CLaserMonitorBlock block;
  EXPECT_EQ(block.m_wConfiguredPoints[2], 2500);
  EXPECT_TRUE(block.m_bDataWordFlag);
  uint64_t next = 0;
  for (int16_t i = 1; i <= 5; ++i) {
    SDataPacket p;
    p.sTemperature = i;
    // The limit comes with each call and the oldest packets go first: of 1 to 5 the array keeps 3,
    // 4 and 5.
    block.AddPacket(p, 3);
  }
  std::vector<SDataPacket> kept = block.Packets();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept.front().sTemperature, 3);
  EXPECT_EQ(block.CurrentPacket().sTemperature, 5);
  // Two were dropped before anyone asked: the caller gets what is left.
  EXPECT_EQ(block.PacketsFrom(0, &next).size(), 3u);
  // The position counts the packets ever added, not places in the array, so it stays usable when
  // old ones are dropped: the sixth packet is found from 5 although only three are kept.
  EXPECT_EQ(next, 5u);
  EXPECT_TRUE(block.PacketsFrom(next, &next).empty());
  SDataPacket p;
  p.sTemperature = 6;
  block.AddPacket(p, 3);
  std::vector<SDataPacket> fresh = block.PacketsFrom(next, &next);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].sTemperature, 6);
}

class DataLogTest : public orvtest::HomeTest {};

SDataPacket SamplePacket() {
  SDataPacket p;
  const int16_t v[] = {2300, 2301, -2, 1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 3; ++i) {
    p.sSetPoint[i] = v[i];
    p.sActual[i] = v[3 + i];
    p.sControl[i] = v[6 + i];
  }
  p.sData = 248;
  p.sTemperature = 31;
  p.sSuction = 77;
  p.bEngraving = 1;
  // tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026. With tm_isdst
  // at -1, mktime itself finds out whether summer time applies.
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 9, t.tm_hour = 8, t.tm_min = 5, t.tm_sec = 7, t.tm_isdst = -1;
  p.tTime = std::mktime(&t);
  return p;
}

TEST_F(DataLogTest, LinesAndFileName) {
  const SDataPacket p = SamplePacket();
  EXPECT_EQ(lasers::DataLogLine(p), "2026.12.09-08:05:07->;2300;2301;-2;1;2;3;4;5;6;248;31;77;1");
  // The file name puts the day first, the line the year. Day 9 and month 12 differ, so exchanging
  // them would show.
  EXPECT_EQ(lasers::DataLogPath(p.tTime), home_.File("Laserdata-09-12-2026.txt"));
}

TEST_F(DataLogTest, HeaderOnlyWhenTheFileIsMadeAndCrLfLines) {
  const std::string path = home_.File("Laserdata-x.txt");
  std::string error;
  ASSERT_TRUE(lasers::AppendDataLog(path, {SamplePacket()}, &error)) << error;
  // The second call finds the file there and adds only its two lines, so three lines stand under
  // one header.
  ASSERT_TRUE(lasers::AppendDataLog(path, {SamplePacket(), SamplePacket()}, &error)) << error;
  const std::string line = lasers::DataLogLine(SamplePacket()) + "\r\n";
  EXPECT_EQ(orvtest::ReadFile(path), std::string(lasers::kDataLogHeader) + "\r\n" + line + line + line);
}

TEST_F(DataLogTest, ALinkOrAFolderInTheWayIsRefusedWithTheReason) {
  const std::string target = home_.File("elsewhere.txt");
  orvtest::WriteFile(target, "keep");
  const std::string link = home_.File("Laserdata-link.txt");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  std::string error;
  EXPECT_FALSE(lasers::AppendDataLog(link, {SamplePacket()}, &error));
  EXPECT_NE(error.find(link), std::string::npos) << error;
  // The link must not be followed: its target keeps its old text.
  EXPECT_EQ(orvtest::ReadFile(target), "keep");
  const std::string folder = home_.File("Laserdata-dir.txt");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  EXPECT_FALSE(lasers::AppendDataLog(folder, {SamplePacket()}, &error));
}

}  // namespace
