// Whole-file replacement through a temporary file and a rename.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_home.h"
#include "winsys/winsys.h"

namespace {

// Writers of one file in several threads: each replace is whole, none fails
// because another writer's temporary file got in its way.
TEST(WholeFileTest, ConcurrentReplacesOfOneFileEachLeaveAWholeFile) {
  orvtest::TempHome home;
  const std::string path = winsys::DataFolder() + "/shared.txt";
  constexpr int kThreads = 4, kWrites = 25;
  constexpr size_t kSize = 256 * 1024;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string content(kSize, static_cast<char>('a' + t));
      for (int i = 0; i < kWrites; ++i)
        if (!winsys::WriteFileAtomic(path, content)) ++failures;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  const std::optional<std::string> text = winsys::ReadWholeFile(path);
  ASSERT_TRUE(text.has_value());
  ASSERT_EQ(text->size(), kSize);
  EXPECT_EQ(text->find_first_not_of(text->front()), std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator(winsys::DataFolder()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
