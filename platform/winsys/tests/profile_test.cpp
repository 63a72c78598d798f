#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "file_size_limit.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

class ProfileTest : public orvtest::HomeTest {};

TEST_F(ProfileTest, SectionsAndKeysAreCaseInsensitiveAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(winsys::WriteProfileString("Settings", "RecoverFromPowerFailure", "1"));
  EXPECT_EQ(winsys::GetProfileString("SETTINGS", "recoverfrompowerfailure", "x"), "1");
  ASSERT_TRUE(winsys::WriteProfileString("SETTINGS", "RECOVERFROMPOWERFAILURE", "0"));
  EXPECT_EQ(winsys::GetProfileInt("settings", "RecoverFromPowerFailure", 7), 0);

  std::string file = orvtest::ReadFile(home_.File("VeldmarkOrv.ini"));
  EXPECT_EQ(file, "[Settings]\nRecoverFromPowerFailure=0\n\n");
}

TEST_F(ProfileTest, DefaultsAndIntegersParseLikeProfileIntegers) {
  EXPECT_EQ(winsys::GetProfileString("A", "missing", "dflt"), "dflt");
  EXPECT_EQ(winsys::GetProfileInt("A", "missing", 42), 42);
  winsys::WriteProfileString("A", "n", "123abc");
  EXPECT_EQ(winsys::GetProfileInt("A", "n", 0), 123);
  winsys::WriteProfileString("A", "t", "abc");
  EXPECT_EQ(winsys::GetProfileInt("A", "t", 5), 0);
  winsys::WriteProfileString("A", "big", "99999999999");
  EXPECT_EQ(winsys::GetProfileInt("A", "big", 0), INT32_MAX);
}

TEST_F(ProfileTest, RefusesWhatTheFileCouldNotHoldAndKeepsTheRest) {
  winsys::WriteProfileString("A", "k", "v");
  EXPECT_FALSE(winsys::WriteProfileString("A", "k", "two\nlines"));
  EXPECT_FALSE(winsys::WriteProfileString("A", "k=x", "v"));
  EXPECT_FALSE(winsys::WriteProfileString("", "k", "v"));
  EXPECT_EQ(winsys::GetProfileString("A", "k", ""), "v");
}

TEST_F(ProfileTest, ValuesSurviveAReloadAndTheRegistryKeyNamesTheFile) {
  winsys::SetRegistryKey("OtherKey");
  winsys::WriteProfileInt("FrameWnd", "PX", 17);
  winsys::ResetProfile();
  EXPECT_EQ(winsys::GetProfileInt("framewnd", "px", 0), 17);
  EXPECT_TRUE(std::filesystem::exists(home_.File("OtherKey.ini")));
  winsys::SetRegistryKey("");
  EXPECT_EQ(winsys::GetProfileInt("FrameWnd", "PX", 0), 0);
}

TEST_F(ProfileTest, ConcurrentWritersLoseNothingAndLeaveNoTemporaryFiles) {
  constexpr int kThreads = 8, kWrites = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kWrites; ++i)
        winsys::WriteProfileInt("Thread" + std::to_string(t), "Key" + std::to_string(i), t * 1000 + i);
    });
  for (auto& th : threads) th.join();

  winsys::ResetProfile();  // read back from disk, not from memory
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kWrites; ++i)
      ASSERT_EQ(winsys::GetProfileInt("THREAD" + std::to_string(t), "key" + std::to_string(i), -1),
                t * 1000 + i);
  for (auto& entry : std::filesystem::directory_iterator(home_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(ProfileTest, AFailedReplaceKeepsTheOldFileAndTheOldValue) {
  winsys::WriteProfileString("A", "k", "old");
  std::string path = home_.File("VeldmarkOrv.ini");
  {
    // The temporary file cannot be written, so the write fails before the rename.
    orvtest::FileSizeLimit limit;
    EXPECT_FALSE(winsys::WriteProfileString("A", "k", "new"));
  }
  EXPECT_EQ(winsys::GetProfileString("A", "k", ""), "old");
  EXPECT_EQ(orvtest::ReadFile(path), "[A]\nk=old\n\n");
  for (const auto& entry : std::filesystem::directory_iterator(home_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  EXPECT_TRUE(winsys::WriteProfileString("A", "k", "new"));
  EXPECT_EQ(orvtest::ReadFile(path), "[A]\nk=new\n\n");
}

}  // namespace

namespace {
TEST_F(ProfileTest, StoringTheValueItHoldsLeavesTheFileAlone) {
  ASSERT_TRUE(winsys::WriteProfileInt("Settings", "DefaultSpeed", 1));
  std::string path = home_.File("VeldmarkOrv.ini");
  struct stat before {}, after {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(winsys::WriteProfileInt("SETTINGS", "defaultspeed", 1));
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "no replacement for an unchanged value";
  ASSERT_TRUE(winsys::WriteProfileInt("Settings", "DefaultSpeed", 0));
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
}
}  // namespace
