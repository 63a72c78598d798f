/*
 * Drives the info window and status box functions through a recording sink and compares the
 * strings it collects with the expected order of calls. The fixture registers the recorder before
 * each test and clears the process-wide window state afterwards. Handles are taken from the return
 * values and not assumed, since the counter runs on between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rigstatus/rigstatus.h"
#include "test_home.h"

namespace {

class Recorder : public rigstatus::StatusSink {
 public:
  std::vector<std::string> events;
  void InfoOpened(DWORD h) override { events.push_back("open " + std::to_string(h)); }
  void InfoShown(DWORD h, DWORD id, const std::string& text) override {
    events.push_back("show " + std::to_string(h) + " " + std::to_string(id) + " " + text);
  }
  void InfoHidden(DWORD h) override { events.push_back("hide " + std::to_string(h)); }
  void InfoFinished() override { events.push_back("finish"); }
  void AllRemoved() override { events.push_back("all"); }
  void StatusBoxShown(DWORD code, const std::string&) override { events.push_back("box " + std::to_string(code)); }
  void StatusBoxHidden() override { events.push_back("box hidden"); }
};

class RigstatusTest : public orvtest::HomeTest {
 protected:
  void SetUp() override { rigstatus::SetStatusSink(&rec_); }
  // Windows are cleared first, or they would still count in the next test's OpenWindowCount. The
  // sink is then unset because rec_ dies with the fixture.
  void TearDown() override {
    HDWGUI_DeleteAllHDWInfo();
    rigstatus::SetStatusSink(nullptr);
  }
  Recorder rec_;
};

TEST_F(RigstatusTest, InfoWindowPatternReachesTheSink) {
  DWORD h = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
  ASSERT_NE(h, 0u);
  EXPECT_NE(h, INFO_WINDOW_OPEN);
  EXPECT_EQ(HDWGUI_ShowHDWInfo(h, 3000, nullptr), h);
  // Id 3019 has an empty text, so the extra text must arrive without a leading blank.
  EXPECT_EQ(HDWGUI_ShowHDWInfo(h, 3019, "free text"), h);
  HDWGUI_HideHDWInfo(h);
  HDWGUI_ShowHDWInfo(INFO_WINDOW_FINISH, 0, nullptr);
  std::string hs = std::to_string(h);
  std::vector<std::string> expected = {"open " + hs, "show " + hs + " 3000 " + rigstatus::InfoText(3000),
                                       "show " + hs + " 3019 free text", "hide " + hs, "finish"};
  EXPECT_EQ(rec_.events, expected);
  EXPECT_EQ(rigstatus::OpenWindowCount(), 0);
}

TEST_F(RigstatusTest, AnIdGivenAtTheOpeningIsShownAtOnce) {
  const DWORD h = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 3002, nullptr);
  const DWORD t = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 3019, "shutting down");
  const std::string hs = std::to_string(h);
  const std::string ts = std::to_string(t);
  const std::vector<std::string> expected = {"open " + hs, "show " + hs + " 3002 " + rigstatus::InfoText(3002),
                                             "open " + ts, "show " + ts + " 3019 shutting down"};
  EXPECT_EQ(rec_.events, expected);
}

TEST_F(RigstatusTest, UnknownHandlesAreHarmless) {
  // No window is open at this point, so 77 is unknown whatever the counter has reached; neither
  // call may reach the sink.
  EXPECT_EQ(HDWGUI_ShowHDWInfo(77, 3000, nullptr), 0u);
  HDWGUI_HideHDWInfo(77);
  EXPECT_TRUE(rec_.events.empty());
}

TEST_F(RigstatusTest, HandlesAreDistinctWhileOpenAndDeleteAllRemovesThem) {
  DWORD a = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
  DWORD b = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(rigstatus::OpenWindowCount(), 2);
  HDWGUI_DeleteAllHDWInfo();
  EXPECT_EQ(rigstatus::OpenWindowCount(), 0);
  // The handle was valid before the clearing, so a 0 here shows that the set was really emptied.
  EXPECT_EQ(HDWGUI_ShowHDWInfo(a, 3000, nullptr), 0u);
  HDWGUI_ShowStatusBox(4519);
  HDWGUI_HideStatusBox();
  EXPECT_EQ(rec_.events.back(), "box hidden");
}

}  // namespace
