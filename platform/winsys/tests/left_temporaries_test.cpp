// What a save cut off by a crash leaves beside its file is removed by the
// next save of that file, or by a sweep of the folder; a user's file of a
// similar name, and a save still going on in another process, stay.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "test_home.h"
#include "winsys/file_update.h"
#include "winsys/winsys.h"

namespace {

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Runs the save in a child process that the kernel kills in the middle of
// its first write past a few bytes, as a crash would.
void CutOff(const std::function<void()>& save) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    save();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not cut off";
}

// The files in a folder of their own: the log beside them is no business of theirs.
class LeftTemporariesTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_); }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  orvtest::TempHome home_;
  const std::string folder_ = home_.Path() + "/files";
  // Names a user may give that look like the program's own.
  const std::set<std::string> users_ = {"P.TIF.Ab12Cd", "P.TIF.tmp", "P.TIF.tmp.1x.a", "a.ini.tmp.old",
                                         "a.ini.backup"};
  void MakeUsersFiles() const {
    for (const std::string& name : users_) orvtest::WriteFile(File(name), "mine");
  }
};

TEST_F(LeftTemporariesTest, TheNextSaveOfAFileRemovesWhatACutOffSaveOfItLeft) {
  const std::string big(4096, 'x');
  struct Case {
    const char* what;
    std::function<bool(const std::string& path, const std::string& content)> save;
  } const cases[] = {
      {"a whole-file write",
       [](const std::string& path, const std::string& content) { return winsys::WriteFileAtomic(path, content); }},
      {"a change through a copy",
       [](const std::string& path, const std::string& content) {
         winsys::ReplacementCopy copy;
         if (!copy.Make(path)) return false;
         orvtest::WriteFile(copy.Path(), content);
         return copy.Commit();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    MakeUsersFiles();
    const std::string path = File("P.TIF"), other = File("Q.TIF");
    orvtest::WriteFile(path, big);
    orvtest::WriteFile(other, big);
    const std::set<std::string> before = Names(folder_);
    CutOff([&] { c.save(path, big + big); });
    CutOff([&] { c.save(other, big + big); });
    ASSERT_EQ(Names(folder_).size(), before.size() + 2) << "each cut-off save left its temporary file";
    ASSERT_TRUE(c.save(path, "new"));
    EXPECT_EQ(orvtest::ReadFile(path), "new");
    std::set<std::string> after = Names(folder_);
    EXPECT_EQ(after.size(), before.size() + 1) << "what the save of P.TIF left is gone, Q.TIF's stays";
    for (const std::string& name : before) EXPECT_TRUE(after.count(name)) << name;
    for (const std::string& name : after) {
      if (!before.count(name)) {
        EXPECT_EQ(name.rfind("Q.TIF.", 0), 0u) << name;
      }
    }
    EXPECT_EQ(orvtest::ReadFile(File("P.TIF.Ab12Cd")), "mine");
  }
}

TEST_F(LeftTemporariesTest, ASweepRemovesOnlyTheProgramsOwnWhoseProcessHasEnded) {
  const std::string ended = std::to_string(EndedProcess()), self = std::to_string(::getpid());
  MakeUsersFiles();
  // The files the temporaries were made for stand beside them.
  for (const char* file : {"VeldmarkOrv.ini", "setup.ini", "P.TIF", "holiday", "notes", "report"})
    orvtest::WriteFile(File(file), "the file");
  const std::set<std::string> removed = {"VeldmarkOrv.ini.tmp." + ended + ".0", "setup.ini.tmp." + ended + ".17",
                                         "P.TIF.tmp." + ended + ".aB3xYz", ".print.tmp." + ended + ".Qw12er"};
  const std::set<std::string> kept = {
      "VeldmarkOrv.ini.tmp." + self + ".0",  // a save going on here
      "VeldmarkOrv.ini.tmp.1.0",             // and in a process that runs
      "P.TIF.tmp." + ended + ".",            // no letters after the process
      "P.TIF.tmp." + ended + ".a-b",         // not the letters of a temporary name
      "P.TIF.tmp." + ended + "x.ab",         // no process id
      "P.TIF.tmp." + ended + ".aB3xY",       // five letters: no mkostemp name
      "P.TIF.tmp." + ended + ".1a",          // neither a serial number nor six letters
      "P.TIF.tmp.0" + ended + ".0",          // no process id as a writer writes it
      "P.TIF.tmp.99999999.0",                // beyond every process id
      "Q.TIF.tmp." + ended + ".aB3xYz",      // beside no file Q.TIF
      ".tmp." + ended + ".ab",               // of no file
      // A user's names: the same words, but no end a writer makes.
      "holiday.tmp.2024.jpg", "notes.tmp.12345.txt", "report.tmp.77777.pdf",
  };
  for (const std::string& name : removed) orvtest::WriteFile(File(name), "cut off");
  for (const std::string& name : kept) orvtest::WriteFile(File(name), "kept");
  // Only files go, never a folder or what a link points to.
  std::filesystem::create_directory(File("folder.tmp." + ended + ".aB3xYz"));
  std::filesystem::create_symlink(File("a.ini.backup"), File("link.tmp." + ended + ".aB3xYz"));
  const std::set<std::string> before = Names(folder_);

  EXPECT_EQ(winsys::RemoveLeftTemporaries(folder_), static_cast<int>(removed.size()));
  std::set<std::string> expected;
  std::set_difference(before.begin(), before.end(), removed.begin(), removed.end(),
                      std::inserter(expected, expected.begin()));
  EXPECT_EQ(Names(folder_), expected);
  EXPECT_EQ(orvtest::ReadFile(File("a.ini.backup")), "mine");
}

}  // namespace
