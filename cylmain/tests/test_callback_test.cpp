// The progress callback: which code reaches which kind of target.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "burnjob/burnjob.h"
#include "cylmain/output/callback_context.h"
#include "toolpad/toolpad.h"

namespace {

// Checks how TestCallback passes a message code and a double value to the object behind a context
// number. The recording targets turn each call they receive into a line of text, so a test can
// compare which method was reached and with what converted argument. Contexts come from
// CallbackContextOf(), and the result is 1 when the target takes the code and 0 when nothing is
// called.
struct RecordingPage : IEngraveProgress {
  std::vector<std::string> calls;
  void ShowCurrentFile(int index) override { calls.push_back("file " + std::to_string(index)); }
  void SetHeadPosition(double mm) override { calls.push_back("head " + std::to_string(mm)); }
  void ShowRowsDone(DWORD done) override { calls.push_back("done " + std::to_string(done)); }
  void SetRowsTotal(DWORD total) override { calls.push_back("total " + std::to_string(total)); }
  void OnEngineMessage(DWORD code) override { calls.push_back("message " + std::to_string(code)); }
  void EnablePauseButton(BOOL enable) override { calls.push_back("pause " + std::to_string(enable)); }
  void EnableContinueButton(BOOL enable) override { calls.push_back("continue " + std::to_string(enable)); }
};

// Records both arguments in one line, so the show flag is checked together with the steps.
struct RecordingTools : IHeadCalibrationTarget {
  std::vector<std::string> calls;
  void SetCalibrationSteps(DWORD steps, BOOL show) override {
    calls.push_back("steps " + std::to_string(steps) + " " + std::to_string(show));
  }
};

// A base class before the context base, so the page's address and its
// context value differ as with the real page.
struct Widgetish {
  virtual ~Widgetish() = default;
  int filler[3] = {};
};
// Widgetish comes first, so converting to the RecordingPage base moves the pointer; a context made
// from the unconverted address would send the virtual calls to the wrong base.
struct OffsetPage : Widgetish, RecordingPage {};

TEST(TestCallback, CodesReachThePageTruncated) {
  OffsetPage page;
  const DWORD_PTR context = CallbackContextOf(&page);
  // Fractions are cut toward zero, so 2.9 gives 2 and a pause value of 0.5 gives 0. A nonzero flag
  // becomes 1, even from -1. Row counts are held to the DWORD range, -3 giving 0 and 1e12 giving
  // 4294967295, since C++ leaves the conversion of an out-of-range double undefined.
  struct Case {
    WORD code;
    double value;
    const char* call;
  } cases[] = {
      {GUIMSG_CURRENTFILE, 2.9, "file 2"},        {GUIMSG_HEADPOSITION, 12.5, "head 12.500000"},
      {GUIMSG_ROWSDONE, 77.7, "done 77"},         {GUIMSG_ROWSTOTAL, 50000, "total 50000"},
      {GUIMSG_ERROR, 4914, "message 4914"},       {GUIMSG_PAUSEENABLE, 0.5, "pause 0"},
      {GUIMSG_PAUSEENABLE, 1, "pause 1"},         {GUIMSG_CONTINUEENABLE, -1, "continue 1"},
      {GUIMSG_ROWSDONE, -3, "done 0"},            {GUIMSG_ROWSTOTAL, 1e12, "total 4294967295"},
  };
  for (const Case& c : cases) {
    page.calls.clear();
    EXPECT_EQ(TestCallback(c.code, c.value, context), 1) << c.call;
    // Stops the test unless exactly one call arrived, since the next line reads the first entry.
    ASSERT_EQ(page.calls.size(), 1u) << c.call;
    EXPECT_EQ(page.calls[0], c.call);
  }
}

TEST(TestCallback, NothingHappensForContext0UnknownCodesAndTheWrongKindOfTarget) {
  // Context 0 means no target, so even codes that have a handler must return 0.
  for (WORD code : {WORD{2}, WORD{5}, WORD{8}, WORD{9}, WORD{13}, GUIMSG_HEADCALIBRATED})
    EXPECT_EQ(TestCallback(code, 1.0, 0), 0) << code;

  RecordingPage page;
  RecordingTools tools;
  for (WORD code : {WORD{0}, WORD{1}, WORD{3}, WORD{5}, WORD{10}, WORD{14}, WORD{101}, WORD{65535}})
    EXPECT_EQ(TestCallback(code, 1.0, CallbackContextOf(&page)), 0) << code;
  // The code is valid here but belongs to the other interface; the loop after it checks the
  // reverse, page codes sent to the tools.
  EXPECT_EQ(TestCallback(GUIMSG_HEADCALIBRATED, 900, CallbackContextOf(&page)), 0) << "the page is no tools dialog";
  EXPECT_TRUE(page.calls.empty());
  for (WORD code : {GUIMSG_ROWSDONE, GUIMSG_ERROR, GUIMSG_PAUSEENABLE})
    EXPECT_EQ(TestCallback(code, 8, CallbackContextOf(&tools)), 0) << code;
  EXPECT_TRUE(tools.calls.empty());
}

TEST(TestCallback, HeadCalibrationReachesTheToolsAndShowsTheSteps) {
  RecordingTools tools;
  EXPECT_EQ(TestCallback(GUIMSG_HEADCALIBRATED, 1234.9, CallbackContextOf(&tools)), 1);
  // 1234.9 is cut to 1234, and the callback itself supplies the 1 for show.
  EXPECT_EQ(tools.calls, std::vector<std::string>{"steps 1234 1"});
}

}  // namespace
