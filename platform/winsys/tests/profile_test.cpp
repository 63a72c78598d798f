/*
 * Exercises the ini-file profile: reading, writing, reloading and sharing it with other writers.
 * Values are held in memory and a changed value is saved at once by replacing the file, so tests
 * call ResetProfile when they want to see what really reached the disk. The fixture's home folder
 * holds both the profile and the log, and tests compare their text directly. Second writers appear
 * as threads, child processes or a direct edit of the file, to show that a save merges with what
 * is there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "child_processes.h"
#include "file_size_limit.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

class ProfileTest : public orvtest::HomeTest {};

TEST_F(ProfileTest, SectionsAndKeysAreCaseInsensitiveAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(winsys::WriteProfileString("Settings", "RecoverFromPowerFailure", "1"));
  EXPECT_EQ(winsys::GetProfileString("SETTINGS", "recoverfrompowerfailure", "x"), "1");
  ASSERT_TRUE(winsys::WriteProfileString("SETTINGS", "RECOVERFROMPOWERFAILURE", "0"));
  // The default 7 differs from both values written, so 0 can only come from the second write.
  EXPECT_EQ(winsys::GetProfileInt("settings", "RecoverFromPowerFailure", 7), 0);

  std::string file = orvtest::ReadFile(home_.File("VeldmarkOrv.ini"));
  // The exact text shows that the other spellings made no second section or key: the first
  // spelling stays and only the value changes.
  EXPECT_EQ(file, "[Settings]\nRecoverFromPowerFailure=0\n\n");
}

TEST_F(ProfileTest, AnIntegerThatIsNotOneIsLoggedAndGivesTheDefault) {
  EXPECT_EQ(winsys::GetProfileString("A", "missing", "dflt"), "dflt");
  EXPECT_EQ(winsys::GetProfileInt("A", "missing", 42), 42);
  // Blanks around the number and a leading plus are accepted. Trailing letters, fractions, hex and
  // an inner blank are not, and a number too large for an int gives the default instead of being
  // clamped to INT32_MAX.
  const struct {
    const char* text;
    int expected;  // 5 is the default
  } cases[] = {{"123", 123},   {" -7 ", -7},  {"+8", 8},    {"2147483647", INT32_MAX},
               {"123abc", 5},  {"abc", 5},    {"", 5},      {"99999999999", 5},
               {"1.5", 5},     {"0x10", 5},   {"- 3", 5}};
  for (const auto& c : cases) {
    ASSERT_TRUE(winsys::WriteProfileString("A", "n", c.text));
    EXPECT_EQ(winsys::GetProfileInt("A", "n", 5), c.expected) << "'" << c.text << "'";
  }
  std::string log = orvtest::ReadFile(home_.File("orv.log"));
  EXPECT_NE(log.find("[A] n='123abc' is not a whole number; the default 5 is used"), std::string::npos) << log;
}

TEST_F(ProfileTest, RefusesWhatTheFileCouldNotHoldAndKeepsTheRest) {
  winsys::WriteProfileString("A", "k", "v");
  // A line break would end the entry early, an equals sign would split the key in the wrong place,
  // and a section needs a name. The read at the end shows that the refused text did not get into
  // memory either.
  EXPECT_FALSE(winsys::WriteProfileString("A", "k", "two\nlines"));
  EXPECT_FALSE(winsys::WriteProfileString("A", "k=x", "v"));
  EXPECT_FALSE(winsys::WriteProfileString("", "k", "v"));
  EXPECT_EQ(winsys::GetProfileString("A", "k", ""), "v");
}

TEST_F(ProfileTest, ValuesSurviveAReloadAndTheRegistryKeyNamesTheFile) {
  winsys::SetRegistryKey("OtherKey");
  winsys::WriteProfileInt("FrameWnd", "PX", 17);
  // Drops the copy in memory, so the next read has to come from OtherKey.ini.
  winsys::ResetProfile();
  EXPECT_EQ(winsys::GetProfileInt("framewnd", "px", 0), 17);
  EXPECT_TRUE(std::filesystem::exists(home_.File("OtherKey.ini")));
  winsys::SetRegistryKey("");
  // The value belongs to OtherKey.ini, so it is gone once another file is in use.
  EXPECT_EQ(winsys::GetProfileInt("FrameWnd", "PX", 0), 0);
}

TEST_F(ProfileTest, ConcurrentWritersLoseNothingAndLeaveNoTemporaryFiles) {
  constexpr int kThreads = 8, kWrites = 25;
  // The 8 threads write 25 keys each into sections of their own, all in one file. Key 7 of thread
  // 3 holds 3007, so a value that is lost or lands under another key shows up in the check.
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
  // A temporary file left over here would mean that some save did not run to its end.
  for (auto& entry : std::filesystem::directory_iterator(home_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A full data folder: the file keeps its old text, the value written is in
// effect all the same, and it is named once as not stored.
TEST_F(ProfileTest, AFailedReplaceKeepsTheOldFileAndTheNewValueHolds) {
  winsys::WriteProfileString("A", "k", "old");
  std::string path = home_.File("VeldmarkOrv.ini");
  {
    // The temporary file cannot be written, so the write fails before the rename.
    orvtest::FileSizeLimit limit;
    EXPECT_FALSE(winsys::WriteProfileString("A", "k", "new"));
    EXPECT_FALSE(winsys::WriteProfileInt("A", "n", 7));
    // The same key in another spelling replaces the value held, yet adds no second entry to the
    // list of unsaved values, which names it as "[A] k".
    EXPECT_FALSE(winsys::WriteProfileString("a", "K", "newer"));
  }
  EXPECT_EQ(winsys::GetProfileString("A", "k", ""), "newer");
  EXPECT_EQ(winsys::GetProfileInt("A", "n", 0), 7);
  // Taking the list also empties it, which is why the next call finds nothing.
  EXPECT_EQ(winsys::TakeUnsavedProfileValues(), (std::vector<std::string>{"[A] k", "[A] n"}));
  EXPECT_TRUE(winsys::TakeUnsavedProfileValues().empty()) << "told once";
  EXPECT_EQ(orvtest::ReadFile(path), "[A]\nk=old\n\n");
  for (const auto& entry : std::filesystem::directory_iterator(home_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  EXPECT_TRUE(winsys::WriteProfileString("A", "k", "new"));
  // Saving k does not carry n along: the earlier unsaved 7 stays in memory only, and the reload
  // below loses it.
  EXPECT_EQ(orvtest::ReadFile(path), "[A]\nk=new\n\n");
  winsys::ResetProfile();
  EXPECT_EQ(winsys::GetProfileInt("A", "n", 0), 0) << "not stored: gone with the program";
}

}  // namespace

namespace {
// A folder read as an empty profile; a FIFO blocked the read.
TEST_F(ProfileTest, AProfileThatIsNoFileIsNeitherReadNorSavedOver) {
  const std::string path = home_.File("VeldmarkOrv.ini");
  // The folder comes first, then the FIFO. Each round clears the path and the memory so that
  // nothing carries over from the one before.
  for (bool fifo : {false, true}) {
    std::filesystem::remove_all(path);
    winsys::ResetProfile();
    ASSERT_TRUE(fifo ? ::mkfifo(path.c_str(), 0644) == 0 : std::filesystem::create_directory(path));
    EXPECT_EQ(winsys::GetProfileString("A", "k", "dflt"), "dflt");
    EXPECT_FALSE(winsys::WriteProfileString("A", "k", "v"));
    // Renaming a new file over the FIFO would succeed and turn it into a regular file, so its type
    // is checked after the refused write.
    EXPECT_EQ(std::filesystem::is_fifo(path), fifo);
  }
  EXPECT_NE(orvtest::ReadFile(home_.File("orv.log")).find("[A] k not saved: cannot read"), std::string::npos);
}

TEST_F(ProfileTest, StoringTheValueItHoldsLeavesTheFileAlone) {
  ASSERT_TRUE(winsys::WriteProfileInt("Settings", "DefaultSpeed", 1));
  std::string path = home_.File("VeldmarkOrv.ini");
  struct stat before {}, after {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(winsys::WriteProfileInt("SETTINGS", "defaultspeed", 1));
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // A save renames a new file into place, which gives the path another inode. The same inode
  // therefore means that no save took place.
  EXPECT_EQ(before.st_ino, after.st_ino) << "no replacement for an unchanged value";
  // A value that really differs must change the inode, which proves that the check above can
  // notice a save.
  ASSERT_TRUE(winsys::WriteProfileInt("Settings", "DefaultSpeed", 0));
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
}
}  // namespace

namespace {
// Each process keeps the file in memory; a save that wrote that copy back
// would drop what the other process saved meanwhile.
TEST_F(ProfileTest, TwoProcessesWritingDifferentKeysKeepAll) {
  constexpr int kWrites = 40;
  // Neither child writes this key, so it survives only if their saves keep entries they did not
  // make.
  winsys::WriteProfileString("Shared", "Before", "1");
  ASSERT_TRUE(orvtest::RunInChildProcesses(2, [](int p) {
    bool ok = true;
    // A failed write is remembered but does not stop the loop; the child's verdict covers all 40
    // writes.
    for (int i = 0; i < kWrites; ++i)
      ok &= winsys::WriteProfileInt("Process" + std::to_string(p), "Key" + std::to_string(i), i);
    return ok;
  }));
  winsys::ResetProfile();
  EXPECT_EQ(winsys::GetProfileString("Shared", "Before", ""), "1");
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < kWrites; ++i)
      EXPECT_EQ(winsys::GetProfileInt("Process" + std::to_string(p), "Key" + std::to_string(i), -1), i)
          << p << "/" << i;
  // This process's stale copy must not undo them either.
  winsys::WriteProfileString("Shared", "After", "2");
  winsys::ResetProfile();
  EXPECT_EQ(winsys::GetProfileInt("Process1", "Key0", -1), 0);
}
}  // namespace

namespace {
TEST_F(ProfileTest, NamedProfileWritesItsOwnFileAndKeepsOtherWriters) {
  winsys::SetRegistryKey("VeldmarkOrv");
  // The file name is made of the registry key, a dot and the profile name.
  ASSERT_TRUE(winsys::WriteNamedProfileString("Service", "Port", "Name", "COM1"));
  // Another program adds a key to the same file meanwhile.
  const std::string path = home_.File("VeldmarkOrv.Service.ini");
  orvtest::WriteFile(path, orvtest::ReadFile(path) + "[Other]\nKey=1\n");
  // The section and key are found whatever their case and keep their first spelling. The file is
  // read again before the save, so the [Other] section added in between survives.
  ASSERT_TRUE(winsys::WriteNamedProfileString("Service", "port", "NAME", "COM2"));
  EXPECT_EQ(orvtest::ReadFile(path), "[Port]\nName=COM2\n\n[Other]\nKey=1\n\n");
  // A named profile stays apart from the main one: it creates no main file and its values cannot
  // be read there.
  EXPECT_FALSE(std::filesystem::exists(home_.File("VeldmarkOrv.ini")));
  EXPECT_EQ(winsys::GetProfileString("Port", "Name", "none"), "none");

  // The name becomes part of a file name, so an empty one or one with either kind of slash is
  // refused; it could otherwise point outside the data folder.
  for (const char* name : {"", "../Service", "a/b", "a\\b"})
    EXPECT_FALSE(winsys::WriteNamedProfileString(name, "Port", "Name", "x")) << name;
  EXPECT_FALSE(winsys::WriteNamedProfileString("Service", "Port", "Na=me", "x"));
}
}  // namespace
