// One program per data folder, whoever starts it: a lock in the data folder
// and one of this machine, so that a start with another runtime folder, or
// anything standing under one lock's name, refuses a second program all the
// same; a start that can take neither does not run unseen.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "cylmain/app/data_folder_lock.h"
#include "test_home.h"

namespace {

enum class Stand { kNothing, kFolder, kFifo, kLink };

void Make(Stand stand, const std::string& path) {
  switch (stand) {
    case Stand::kNothing: break;
    case Stand::kFolder: ASSERT_TRUE(std::filesystem::create_directory(path)) << path; break;
    case Stand::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; break;
    case Stand::kLink: ASSERT_EQ(::symlink((path + ".target").c_str(), path.c_str()), 0) << path; break;
  }
}

// Each start gets a runtime folder of its own, as a second user or a
// service beside a desktop session has.
class DataFolderLockTest : public orvtest::HomeTest {
 protected:
  void SetUp() override {
    if (const char* before = std::getenv("XDG_RUNTIME_DIR")) saved_ = before;
    std::filesystem::create_directories(data_);
  }
  void TearDown() override {
    if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    if (!machine_.empty()) std::filesystem::remove(machine_);
  }
  void Runtime(const std::string& name) {
    const std::string folder = home_.Path() + "/" + name;
    std::filesystem::create_directories(folder);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  // What the lock of this machine for the data folder is named.
  std::string MachinePath() {
    if (machine_.empty()) machine_ = CDataFolderLock(data_).MachinePath();
    return machine_;
  }
  const std::string data_ = home_.Path() + "/data";
  std::string machine_;
  std::optional<std::string> saved_;
};

TEST_F(DataFolderLockTest, ASecondProgramIsRefusedWhateverStandsUnderOneLocksName) {
  ASSERT_EQ(MachinePath().rfind(CDataFolderLock::MachineLockFolder() + "/", 0), 0u) << MachinePath();
  EXPECT_FALSE(std::filesystem::exists(MachinePath())) << "the machine's lock file was left";
  const std::string link = home_.Path() + "/other-name";
  std::filesystem::create_directory_symlink(data_, link);
  struct Case {
    const char* what;
    std::string path;
    Stand stand;
  } const cases[] = {
      {"nothing in the way", "", Stand::kNothing},
      {"a folder named cylmain.lock in the data folder", data_ + "/cylmain.lock", Stand::kFolder},
      {"a FIFO named cylmain.lock in the data folder", data_ + "/cylmain.lock", Stand::kFifo},
      {"a link named cylmain.lock in the data folder", data_ + "/cylmain.lock", Stand::kLink},
      {"a folder at the machine's lock", MachinePath(), Stand::kFolder},
      {"a FIFO at the machine's lock", MachinePath(), Stand::kFifo},
      {"a link at the machine's lock", MachinePath(), Stand::kLink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data_ + "/cylmain.lock");
    Make(c.stand, c.path);
    {
      Runtime("run1");
      const CDataFolderLock first(data_);
      ASSERT_EQ(first.GetState(), CDataFolderLock::State::kHeld) << first.Error();
      EXPECT_EQ(first.Error().empty(), c.stand == Stand::kNothing) << first.Error();
      if (c.stand != Stand::kNothing) {
        EXPECT_NE(first.Error().find(c.path), std::string::npos) << first.Error();
      }
      // A lock of its own open file: another program's in all but the process.
      Runtime("run2");
      const CDataFolderLock second(data_);
      EXPECT_EQ(second.GetState(), CDataFolderLock::State::kTaken) << second.Error();
      const CDataFolderLock byLink(link);
      EXPECT_EQ(byLink.GetState(), CDataFolderLock::State::kTaken) << "the same folder by another name";
    }
    const CDataFolderLock after(data_);
    EXPECT_EQ(after.GetState(), CDataFolderLock::State::kHeld) << "released with the first";
    if (c.path == MachinePath()) {
      EXPECT_TRUE(std::filesystem::is_symlink(c.path) || std::filesystem::exists(c.path)) << "what stood there went";
      std::filesystem::remove(c.path);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(MachinePath())) << "the machine's lock file was left";
  const std::string other = home_.Path() + "/data2";
  std::filesystem::create_directories(other);
  const CDataFolderLock first(data_), beside(other);
  EXPECT_EQ(beside.GetState(), CDataFolderLock::State::kHeld) << "another folder is another lock";
}

TEST_F(DataFolderLockTest, AStartThatCanTakeNeitherLockSaysWhyAndNothingWaits) {
  const CDataFolderLock missing(data_ + "/no-such-folder");
  EXPECT_EQ(missing.GetState(), CDataFolderLock::State::kFailed);
  EXPECT_NE(missing.Error().find("no-such-folder"), std::string::npos) << missing.Error();

  Make(Stand::kFifo, data_ + "/cylmain.lock");
  Make(Stand::kFolder, MachinePath());
  const CDataFolderLock neither(data_);
  EXPECT_EQ(neither.GetState(), CDataFolderLock::State::kFailed);
  for (const std::string& path : {data_ + "/cylmain.lock", MachinePath()})
    EXPECT_NE(neither.Error().find(path), std::string::npos) << neither.Error();
  EXPECT_TRUE(std::filesystem::is_directory(MachinePath())) << "what stood there went";
}

}  // namespace
