/*
 * Drives the PROGRESS_* calls against a recording sink, and once with no sink at all. Dialog state
 * and sink pointer are globals that outlive a test, so the fixture installs its sink before each
 * test and clears both afterwards.
 */
#include <gtest/gtest.h>

#include "progressbox/progressbox.h"
#include "test_home.h"

namespace {

class ProgressBoxTest : public orvtest::HomeTest {
 protected:
  void SetUp() override { progressbox::SetProgressSink(&sink_); }
  void TearDown() override {
    // Closed while the sink is still installed, so that End reaches it.
    PROGRESS_DeleteDlg();
    progressbox::SetProgressSink(nullptr);
  }
  progressbox::RecordingProgressSink sink_;
};

// data carries the address of an int counter, which must live as long as the callback can run.
void CountCancel(DWORD_PTR data) { ++*reinterpret_cast<int*>(data); }

TEST_F(ProgressBoxTest, ValuesReachTheSinkInsideTheRange) {
  ASSERT_TRUE(PROGRESS_InitWithCancel("Reducing to grayscale...", 0, 100));
  EXPECT_TRUE(sink_.open);
  EXPECT_EQ(sink_.texts.front(), "Reducing to grayscale...");
  EXPECT_TRUE(PROGRESS_CurrentValueEx(40));
  EXPECT_TRUE(PROGRESS_CurrentValueEx(150));
  EXPECT_TRUE(PROGRESS_CurrentValueEx(-3));
  // 150 is held at the upper bound 100 and -3 at the lower bound 0.
  EXPECT_EQ(sink_.positions, (std::vector<int>{40, 100, 0}));
  PROGRESS_DeleteDlg();
  EXPECT_FALSE(sink_.open);
  EXPECT_TRUE(PROGRESS_CurrentValueEx(50)) << "no dialog: nothing shown, nothing cancelled";
  EXPECT_EQ(sink_.positions.size(), 3u);
}

TEST_F(ProgressBoxTest, CancelRunsTheCallbackOnceAndStopsTheCaller) {
  int cancelled = 0;
  PROGRESS_InitWithCancel("Rotating...", 0, 100);
  PROGRESS_SetCancelCallback(CountCancel, reinterpret_cast<DWORD_PTR>(&cancelled));
  sink_.cancelAt = 60;
  EXPECT_TRUE(PROGRESS_CurrentValueEx(50));
  EXPECT_FALSE(PROGRESS_CurrentValueEx(60));
  // The cancel seen at 60 is remembered, so this returns FALSE without a second callback.
  EXPECT_FALSE(PROGRESS_CurrentValueEx(70));
  EXPECT_EQ(cancelled, 1);
  // A new dialog starts uncancelled and without the old callback.
  PROGRESS_InitWithCancel("Flipping vertically...", 0, 100);
  // The sink still has cancelAt 60 from before, and 80 would cancel at once.
  sink_.cancelAt = -1;
  EXPECT_TRUE(PROGRESS_CurrentValueEx(80));
  sink_.cancelAt = 0;
  // The cancel is seen, yet the count stays 1 because the new dialog dropped the callback.
  EXPECT_FALSE(PROGRESS_CurrentValueEx(90));
  EXPECT_EQ(cancelled, 1);
}

TEST(ProgressBoxHeadlessTest, WithoutASinkNothingBlocksOrCancels) {
  orvtest::TempHome home;
  EXPECT_TRUE(PROGRESS_InitWithCancel("Processing...", 0, 100));
  EXPECT_TRUE(PROGRESS_CurrentValueEx(100));
  PROGRESS_DeleteDlg();
}

}  // namespace
