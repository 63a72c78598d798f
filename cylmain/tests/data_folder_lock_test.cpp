// One program per data folder, whatever the folder allows: the lock is taken
// outside it, so a folder the program cannot write, or anything standing in
// it under a lock's name, refuses a second program all the same.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cylmain/app/data_folder_lock.h"
#include "test_home.h"

namespace {

// The runtime folder of these tests lies beside the data folder, so that
// whatever the lock writes is seen apart from it.
class DataFolderLockTest : public orvtest::HomeTest {
 protected:
  void SetUp() override {
    if (const char* before = std::getenv("XDG_RUNTIME_DIR")) saved_ = before;
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(runtime_);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    ::chmod(data_.c_str(), 0755);
  }
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  const std::string data_ = home_.Path() + "/data", runtime_ = home_.Path() + "/run";
  std::optional<std::string> saved_;
};

TEST_F(DataFolderLockTest, ASecondProgramIsRefusedWhateverTheFolderAllows) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> prepare;
  } const cases[] = {
      {"a plain folder", [](const std::string&) {}},
      {"a folder holding a folder named cylmain.lock",
       [](const std::string& data) { std::filesystem::create_directory(data + "/cylmain.lock"); }},
      {"a read-only folder", [](const std::string& data) { ASSERT_EQ(::chmod(data.c_str(), 0555), 0); }},
  };
  const std::string link = home_.Path() + "/other-name";
  std::filesystem::create_directory_symlink(data_, link);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::chmod(data_.c_str(), 0755);
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    c.prepare(data_);
    const std::vector<std::string> before = Names(data_);
    {
      const CDataFolderLock first(data_);
      ASSERT_EQ(first.GetState(), CDataFolderLock::State::kHeld) << first.Error();
      EXPECT_EQ(first.Path().rfind(runtime_ + "/", 0), 0u) << first.Path();
      // A lock of its own open file: another program's in all but the process.
      const CDataFolderLock second(data_);
      EXPECT_EQ(second.GetState(), CDataFolderLock::State::kTaken) << second.Error();
      const CDataFolderLock byLink(link);
      EXPECT_EQ(byLink.GetState(), CDataFolderLock::State::kTaken) << "the same folder by another name";
      EXPECT_EQ(Names(data_), before) << "the lock wrote into the data folder";
    }
    const CDataFolderLock after(data_);
    EXPECT_EQ(after.GetState(), CDataFolderLock::State::kHeld) << "released with the first";
  }
  const std::string other = home_.Path() + "/data2";
  std::filesystem::create_directories(other);
  const CDataFolderLock first(data_), beside(other);
  EXPECT_EQ(beside.GetState(), CDataFolderLock::State::kHeld) << "another folder is another lock";
}

TEST_F(DataFolderLockTest, ALockThatCannotBeMadeSaysWhyAndNothingWaits) {
  const CDataFolderLock missing(data_ + "/no-such-folder");
  EXPECT_EQ(missing.GetState(), CDataFolderLock::State::kFailed);
  EXPECT_NE(missing.Error().find("no-such-folder"), std::string::npos) << missing.Error();

  std::string path;
  { path = CDataFolderLock(data_).Path(); }
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  const CDataFolderLock fifo(data_);
  EXPECT_EQ(fifo.GetState(), CDataFolderLock::State::kFailed);
  EXPECT_NE(fifo.Error().find(path), std::string::npos) << fifo.Error();
}

}  // namespace
