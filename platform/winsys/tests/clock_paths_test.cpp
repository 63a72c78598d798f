/*
 * Checks the virtual clock, the message pump, the priority request and the mapping of Windows
 * paths. The ClockTest cases run in the HomeTest fixture, whose home_ folder is the expected root
 * of mapped paths, while DataFolderTest sets up its own home.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "test_home.h"
#include "winsys/winsys.h"

namespace {

class ClockTest : public orvtest::HomeTest {};

TEST_F(ClockTest, VirtualTimeAdvancesOnlyBySleepsAndPolls) {
  ASSERT_TRUE(winsys::IsVirtualTime());
  uint64_t t0 = winsys::NowMs();
  EXPECT_EQ(winsys::NowMs(), t0);
  winsys::Sleep(250);
  EXPECT_EQ(winsys::NowMs(), t0 + 250);
  winsys::NotePoll();
  // One poll moves the clock by 1 ms, so the total is 250 + 1 = 251, and 1251 after the next 1000.
  EXPECT_EQ(winsys::NowMs(), t0 + 251);
  winsys::AdvanceVirtualTime(1000);
  EXPECT_EQ(winsys::GetTickCount(), static_cast<uint32_t>(t0 + 1251));
  int64_t us = 0, f = 0;
  ASSERT_TRUE(winsys::QueryPerformanceCounter(&us));
  ASSERT_TRUE(winsys::QueryPerformanceFrequency(&f));
  // f / 1000 is the number of counter ticks in a millisecond, which turns the counter back into
  // milliseconds.
  EXPECT_EQ(us / (f / 1000), static_cast<int64_t>(t0 + 1251));
}

TEST_F(ClockTest, ThePumpSeamCallsWhatWasInstalled) {
  int calls = 0;
  winsys::PumpMessages();  // nothing installed: nothing happens
  winsys::SetMessagePump([&] { ++calls; });
  winsys::PumpMessages();
  winsys::PumpMessages();
  EXPECT_EQ(calls, 2);
  // A null pump becomes an empty function, which PumpMessages skips.
  winsys::SetMessagePump(nullptr);
  winsys::PumpMessages();
  EXPECT_EQ(calls, 2);
}

TEST_F(ClockTest, APriorityRequestNeverThrowsAndIsRemembered) {
  winsys::RequestProcessPriority(winsys::Priority::High);  // may be refused; the caller goes on
  EXPECT_EQ(winsys::CurrentRequestedPriority(), winsys::Priority::High);
  // Passes if the system accepts the request or if it is merely remembered, so the result does not
  // depend on the user's rights.
  EXPECT_TRUE(winsys::RequestProcessPriority(winsys::Priority::Normal) ||
              winsys::CurrentRequestedPriority() == winsys::Priority::Normal);
}

TEST_F(ClockTest, WindowsPathsMapIntoTheDataFolder) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"c:\\QUN_Repeats.txt", home_.Path() + "/QUN_Repeats.txt"},
      {"C:/QUN_Repeats.txt", home_.Path() + "/QUN_Repeats.txt"},
      {"\\Laserdata-19-12-2026.txt", home_.Path() + "/Laserdata-19-12-2026.txt"},
      {"d:\\data\\file.sep", home_.Path() + "/data/file.sep"},
      {"relative\\dir\\x.gph", "relative/dir/x.gph"},
      {"/abs/posix/path", "/abs/posix/path"},
  };
  // A drive letter or a leading backslash roots the path in the home folder; a relative path only
  // has its backslashes turned, and a POSIX absolute path stays as it is.
  for (const auto& c : cases) EXPECT_EQ(winsys::MapSystemPath(c.in), c.out) << c.in;
  EXPECT_EQ(winsys::ProgramFolder(), home_.Path());
}

TEST(DataFolderTest, FollowsOrvHomeAndCreatesIt) {
  orvtest::TempHome home;
  std::string nested = home.Path() + "/a/b";
  ::setenv("ORV_HOME", nested.c_str(), 1);
  winsys::ResetDataFolder();
  EXPECT_EQ(winsys::DataFolder(), nested);
  EXPECT_TRUE(std::filesystem::is_directory(nested));
}

}  // namespace
