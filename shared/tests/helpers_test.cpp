/*
 * Checks the small shared helpers: number conversion, byte order, the stopwatch, the cached info
 * window and the registry key. The first two are pure functions; the others run in the home
 * fixture, since they depend on the clock, the status sink or process-wide state. Within those
 * tests the order of the steps matters, as each starts from what the one before left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv/convert.h"
#include "orv/endian.h"
#include "orv/hdwinfo.h"
#include "orv/stopwatch.h"
#include "rigstatus/rigstatus.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

TEST(ToIntTest, TruncatesSaturatesAndMapsNanToZero) {
  EXPECT_EQ(orv::ToInt<int16_t>(70000.0), 32767);
  EXPECT_EQ(orv::ToInt<int16_t>(-70000.0), -32768);
  EXPECT_EQ(orv::ToInt<uint16_t>(-1.0), 0);
  EXPECT_EQ(orv::ToInt<uint16_t>(65535.9), 65535);
  // Truncation goes towards zero, so -2.9 gives -2 and not -3.
  EXPECT_EQ(orv::ToInt<int32_t>(-2.9), -2);
  EXPECT_EQ(orv::ToInt<int32_t>(2.9), 2);
  EXPECT_EQ(orv::ToInt<int32_t>(std::nan("")), 0);
  EXPECT_EQ(orv::ToInt<int32_t>(std::numeric_limits<double>::infinity()), INT32_MAX);
  EXPECT_EQ(orv::ToInt<uint32_t>(4294967295.0), 4294967295u);
  // One above the largest 32-bit value, which must saturate and not wrap to 0.
  EXPECT_EQ(orv::ToInt<uint32_t>(4294967296.0), 4294967295u);
  EXPECT_EQ(orv::ToInt<int64_t>(1e300), INT64_MAX);
  EXPECT_EQ((orv::Saturate<uint8_t>(300)), 255);
  EXPECT_EQ((orv::Saturate<int8_t>(-300)), -128);
}

TEST(EndianTest, FieldsRoundTripInBothOrders) {
  uint8_t b[8] = {};
  orv::WriteLE32(b, 0x11223344u);
  EXPECT_EQ(b[0], 0x44);
  EXPECT_EQ(b[3], 0x11);
  EXPECT_EQ(orv::ReadLE32(b), 0x11223344u);
  orv::WriteBE32(b, 0x11223344u);
  EXPECT_EQ(b[0], 0x11);
  EXPECT_EQ(orv::ReadBE32(b), 0x11223344u);
  orv::WriteLEDouble(b, 1.5);
  // 1.5 is 0x3FF8000000000000 as a double, so the little-endian form has 0x3F in its last byte.
  EXPECT_EQ(b[7], 0x3F);
  EXPECT_EQ(orv::ReadLEDouble(b), 1.5);
  orv::WriteBEDouble(b, -2.25);
  EXPECT_EQ(orv::ReadBEDouble(b), -2.25);
  orv::WriteLE16(b, 0xFFFE);
  // The same 16 bits read as signed: 0xFFFE is 65534 - 65536 = -2.
  EXPECT_EQ(orv::ReadLE16s(b), -2);
}

class StopWatchTest : public orvtest::HomeTest {};

TEST_F(StopWatchTest, MeasuresTheVirtualClock) {
  CStopWatch w;
  EXPECT_EQ(w.GetElapsed(), 0.0) << "never started";
  EXPECT_EQ(w.Start(), 0.0);
  winsys::Sleep(1500);
  EXPECT_DOUBLE_EQ(w.Start(), 1.5) << "Start on a running watch does not reset it";
  winsys::Sleep(500);
  EXPECT_DOUBLE_EQ(w.Stop(), 2.0);
  winsys::Sleep(500);
  EXPECT_DOUBLE_EQ(w.Stop(), 2.0) << "a second Stop returns the same span";
  EXPECT_DOUBLE_EQ(w.GetElapsed(), 2.0);

  EXPECT_EQ(w.Restart(), 0.0) << "Restart of a stopped watch";
  winsys::Sleep(250);
  // Restart on a running watch returns the span so far and begins a new one, so the next reading
  // is 0.1 and not 0.35.
  EXPECT_DOUBLE_EQ(w.Restart(), 0.25);
  winsys::Sleep(100);
  EXPECT_DOUBLE_EQ(w.GetElapsed(), 0.1);
}

// Counts the window calls, so a test can tell a cached handle from a second opening.
class RecordingStatusSink : public rigstatus::StatusSink {
 public:
  int opened = 0, hidden = 0, finished = 0;
  void InfoOpened(DWORD) override { ++opened; }
  void InfoShown(DWORD, DWORD, const std::string&) override {}
  void InfoHidden(DWORD) override { ++hidden; }
  void InfoFinished() override { ++finished; }
  void AllRemoved() override {}
  void StatusBoxShown(DWORD, const std::string&) override {}
  void StatusBoxHidden() override {}
};

class HdwInfoTest : public orvtest::HomeTest {};

TEST_F(HdwInfoTest, OneCachedWindowUntilHidden) {
  RecordingStatusSink sink;
  rigstatus::SetStatusSink(&sink);
  HdwInfoHide();
  EXPECT_EQ(sink.hidden + sink.finished, 0) << "hide without a window calls nothing";

  DWORD h1 = GetHdwInfoHandle();
  DWORD h2 = GetHdwInfoHandle();
  EXPECT_NE(h1, 0u);
  EXPECT_EQ(h1, h2);
  EXPECT_EQ(sink.opened, 1);
  HdwInfoHide();
  EXPECT_EQ(sink.hidden, 1);
  EXPECT_EQ(sink.finished, 1);
  HdwInfoHide();
  EXPECT_EQ(sink.hidden, 1);
  GetHdwInfoHandle();
  EXPECT_EQ(sink.opened, 2) << "after a hide the next call opens a new window";
  // The shown flag is static and outlives the test, so the window is closed here. The sink is then
  // detached because it is a local object.
  HdwInfoHide();
  rigstatus::SetStatusSink(nullptr);
}

}  // namespace

#include "orv/appkey.h"

namespace {
class AppKeyTest : public orvtest::HomeTest {};

TEST_F(AppKeyTest, SetsTheKeyOnlyWhenThereIsNoneAndClearsOnEmpty) {
  SetAppRegistryKey(kOrvRegistryKey);
  EXPECT_EQ(winsys::GetRegistryKey(), "VeldmarkOrv");
  // A second key is ignored while one is set; only clearing it first lets another take its place.
  SetAppRegistryKey("Other");
  EXPECT_EQ(winsys::GetRegistryKey(), "VeldmarkOrv") << "an existing key stays";
  SetAppRegistryKey("");
  EXPECT_EQ(winsys::GetRegistryKey(), "");
  SetAppRegistryKey(nullptr);
  EXPECT_EQ(winsys::GetRegistryKey(), "");
}
}  // namespace
