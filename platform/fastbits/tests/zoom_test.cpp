#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fastbits/fastbits.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(ZoomTest, PicksTheSourcePixelAtIndexTimesFactor) {
  const Bytes src = B("abcdefghij");
  struct Case {
    DWORD count;
    double factor;
    const char* expected;
  } cases[] = {
      {5, 2.0, "acegi"},          // shrink by two
      {6, 0.5, "aabbcc"},         // enlarge by two
      {5, 1.5, "abdeg"},          // 0, 1.5, 3, 4.5, 6
      {7, 1.0 / 3.0, "aaabbbc"},  // each source pixel three times
      {3, 10.0 / 3.0, "adg"},     // 10 pixels onto 3: 0, 3.33, 6.67
      {12, 1.0, "abcdefghijjj"},  // past the row the last pixel repeats
      {3, 0.0, "aaa"},           {0, 2.0, ""},
  };
  for (const auto& c : cases) {
    Bytes dst(13, '#');
    ASSERT_TRUE(ASM_Zoom(src.data(), 10, dst.data(), 13, c.count, c.factor, 1)) << c.expected;
    EXPECT_EQ(Bytes(dst.begin(), dst.begin() + c.count), B(c.expected));
    EXPECT_EQ(dst[c.count], '#') << c.expected;
  }
}

TEST(ZoomTest, FitsARowToOneTurn) {
  // 1000 pulses of a 1500-pixel row: factor length / pulses, never past the row.
  Bytes src(1500);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<BYTE>(i % 251);
  Bytes dst(1000);
  ASSERT_TRUE(ASM_Zoom(src.data(), 1500, dst.data(), 1000, 1000, 1500.0 / 1000.0, 1));
  for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(dst[i], src[(i * 3) / 2]) << i;
}

TEST(ZoomTest, RefusesBadArgumentsUntouched) {
  const Bytes src = B("abcd");
  Bytes dst(4, '#');
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(ASM_Zoom(src.data(), 4, dst.data(), 4, 4, 1.0, 0));  // unknown mode
  EXPECT_FALSE(ASM_Zoom(src.data(), 4, dst.data(), 4, 4, 1.0, 2));
  EXPECT_FALSE(ASM_Zoom(src.data(), 4, dst.data(), 4, 4, nan, 1));
  EXPECT_FALSE(ASM_Zoom(src.data(), 4, dst.data(), 4, 4, inf, 1));
  EXPECT_FALSE(ASM_Zoom(src.data(), 4, dst.data(), 4, 4, -0.5, 1));
  EXPECT_FALSE(ASM_Zoom(src.data(), 4, dst.data(), 3, 4, 1.0, 1));  // destination short
  EXPECT_FALSE(ASM_Zoom(src.data(), 0, dst.data(), 4, 4, 1.0, 1));  // nothing to sample
  EXPECT_EQ(dst, B("####"));
  Bytes buf = B("abcdefgh");
  EXPECT_FALSE(ASM_Zoom(buf.data(), 8, buf.data(), 8, 4, 2.0, 1));  // in place
  EXPECT_EQ(buf, B("abcdefgh"));
  ASM_ClearReferenzZoomBuffer();  // nothing held, callable any time
}

}  // namespace
