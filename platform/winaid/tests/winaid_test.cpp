/*
 * Checks the interpolation and the number parsing against values worked out by hand, and the path
 * helpers against real files in a test home folder. The first two groups need no set-up. The path
 * tests take home_ from their fixture, which also makes that folder the program folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "test_home.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

namespace {

TEST(LinearInterpolationTest, MatchesValuesComputedByHand) {
  const WORD in[] = {0, 100, 255};
  WORD out[5] = {};
  // x = 0, 0.5, 1, 1.5, 2 -> 0, 50, 100, 177.5 -> 178, 255
  ASSERT_TRUE(HELPER_LinearInterpolation(in, 3, out, 5, 0, 255));
  const WORD expected[] = {0, 50, 100, 178, 255};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], expected[i]) << i;

  // Down-sampling 256 -> 4 keeps the ends: x = 0, 85, 170, 255.
  WORD ramp[256];
  // Sample i holds 255 - i, so the picked positions 0, 85, 170 and 255 must give 255, 170, 85 and
  // 0. It also covers a falling slope.
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<WORD>(255 - i);
  WORD four[4];
  ASSERT_TRUE(HELPER_LinearInterpolation(ramp, 256, four, 4, 0, 255));
  EXPECT_EQ(four[0], 255);
  EXPECT_EQ(four[1], 170);
  EXPECT_EQ(four[2], 85);
  EXPECT_EQ(four[3], 0);

  // The range clamps; one output takes the first sample.
  const WORD high[] = {300, 10};
  WORD one[1];
  // The sample taken is 300, above the maximum, so 255 proves the clamp; the second sample, 10,
  // would have passed unclamped.
  ASSERT_TRUE(HELPER_LinearInterpolation(high, 2, one, 1, 0, 255));
  EXPECT_EQ(one[0], 255);
  // One input is repeated.
  WORD rep[3];
  // With one input each x is 0 and there is no right neighbour, so in[1], 100, fills the whole
  // output.
  ASSERT_TRUE(HELPER_LinearInterpolation(in + 1, 1, rep, 3, 0, 255));
  EXPECT_EQ(rep[2], 100);
}

TEST(LinearInterpolationTest, RefusesBadArgumentsWithoutWriting) {
  const WORD in[] = {1, 2};
  // The 9s are markers: a refused call that wrote anything to the first element would show in the
  // last check.
  WORD out[2] = {9, 9};
  EXPECT_FALSE(HELPER_LinearInterpolation(in, 0, out, 2, 0, 255));
  EXPECT_FALSE(HELPER_LinearInterpolation(in, 2, out, 0, 0, 255));
  EXPECT_FALSE(HELPER_LinearInterpolation(nullptr, 2, out, 2, 0, 255));
  EXPECT_FALSE(HELPER_LinearInterpolation(in, 2, out, 2, 10, 5));
  EXPECT_EQ(out[0], 9);
}

TEST(AtofTest, ReadsNumbersInTheCLocale) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"640", 640.0}, {"  12.5mm", 12.5}, {"12,5", 12.5}, {"-3e2", -300.0}, {"1e308", 1e308},
               {"abc", 0.0},   {"", 0.0},          {"nan", 0.0},  {"inf", 0.0},     {"-infinity", 0.0}};
  // Compared exactly, since each text must give the same double as its literal. 1e308 lies just
  // inside the range and must not be refused.
  for (const auto& c : cases) EXPECT_EQ(HELPER_atof(c.text), c.value) << c.text;
  // Beyond the double range either way: refused, not an infinity or a zero
  // picked by the exponent's sign.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  // tiny is 1e-401 written out without an exponent, below the smallest double. It shows that the
  // refusal does not hang on an exponent in the text.
  for (const std::string& text : {std::string("1e999"), std::string("-1e999"), tiny, std::string("1e-400")})
    EXPECT_EQ(HELPER_atof(text.c_str()), 0.0) << text;
  EXPECT_EQ(HELPER_atof(nullptr), 0.0);
}

// Adds nothing to the base fixture; it gives these tests their own suite name.
class PathHelpersTest : public orvtest::HomeTest {};

TEST_F(PathHelpersTest, FilesFoldersAndReadOnlyByModeBits) {
  std::string file = home_.File("A.SEP");
  orvtest::WriteFile(file, "x");
  EXPECT_TRUE(HELPER_IsFileAvailable(file.c_str()));
  EXPECT_FALSE(HELPER_IsFileAvailable(home_.Path().c_str())) << "a folder is not a file";
  // The file was written as A.SEP, so this holds on a file system that tells upper from lower
  // case.
  EXPECT_FALSE(HELPER_IsFileAvailable(home_.File("a.sep").c_str()));
  EXPECT_TRUE(HELPER_IsPathAvailable(home_.Path().c_str()));
  EXPECT_FALSE(HELPER_IsPathAvailable(home_.File("none").c_str()));

  std::string ro = home_.File("ro");
  std::filesystem::create_directory(ro);
  // A new folder normally has the owner's write bit, which is enough for FALSE.
  EXPECT_FALSE(HELPER_IsPathReadOnly(ro.c_str()));
  ::chmod(ro.c_str(), 0555);
  EXPECT_TRUE(HELPER_IsPathReadOnly(ro.c_str())) << "decided by the mode, also for root";
  ::chmod(ro.c_str(), 0755);

  char buffer[512];
  // The instance is null because the helper ignores it.
  ASSERT_TRUE(HELPER_GetModulePath(nullptr, buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer), home_.Path() + "/");
  char tiny[3];
  // Three bytes cannot hold the home path. The buffer must come back as an empty string, not a
  // cut-off path.
  EXPECT_FALSE(HELPER_GetModulePath(nullptr, tiny, sizeof tiny));
  EXPECT_STREQ(tiny, "");
}

TEST_F(PathHelpersTest, CheckForMessageRunsTheInstalledPump) {
  int pumped = 0;
  // Counts the runs, so the check below catches a pump that is skipped or run twice.
  winsys::SetMessagePump([&] { ++pumped; });
  EXPECT_TRUE(HELPER_CheckForMessage());
  EXPECT_EQ(pumped, 1);
}

}  // namespace
