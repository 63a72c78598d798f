/*
 * Checks the colour conversion, the focus interpolation and the emulation switch against fixed
 * values. The first two depend only on their arguments, while the switch is state kept between
 * calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fastbits/fastbits.h"

namespace {

using Bytes = std::vector<BYTE>;

TEST(ConvertXyzToRgbTest, ElementsConvertInPlaceKeepingThePad) {
  // Worked with the sRGB matrix and transfer curve; (1,1,1) shows the curve,
  // (105,54,5) a red beyond the gamut clamped at both ends.
  Bytes data = {0, 0, 0, 9, 255, 255, 255, 8, 1, 1, 1, 7, 105, 54, 5, 6, 1, 2, 3, 4};
  // The size covers four elements, so the fifth must stay unchanged.
  ASSERT_TRUE(ASM_ConvertXYZToRGB(data.data(), 16, 4));
  // For the second element the red row sums to 3.2406 - 1.5372 - 0.4986 = 1.2048, which clamps to
  // 255.
  EXPECT_EQ(data, (Bytes{0, 0, 0, 9, 255, 249, 244, 8, 15, 12, 12, 7, 255, 0, 2, 6, 1, 2, 3, 4}));
  // Four elements need 16 bytes, so 15 is refused.
  EXPECT_FALSE(ASM_ConvertXYZToRGB(data.data(), 15, 4));
  EXPECT_FALSE(ASM_ConvertXYZToRGB(nullptr, 4, 1));
}

TEST(LinearInterpolatedValueTest, FocusVoltageBetweenTheThreePoints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    DWORD a, b, c;
    double focus, volts;
  } cases[] = {
      {0, 0, 0, 300.0, 0.0},           {1000, 3000, 9000, 0.0, 1.0},
      {1000, 3000, 9000, 250.0, 2.0},  {1000, 3000, 9000, 500.0, 3.0},
      {1000, 3000, 9000, 750.0, 6.0},  {1000, 3000, 9000, 999.0, 8.988},
      {1000, 3000, 9000, 5000.0, 9.0}, {1000, 3000, 9000, -1.0, 1.0},
      {1000, 3000, 9000, nan, 1.0},    {5000, 1000, 0, 250.0, 3.0},
  };
  // For focus 750 the upper half applies: 3000 + 6000 * 0.5 = 6000, returned as 6.0.
  for (const auto& c : cases)
    EXPECT_NEAR(ASM_GetLinearInterpoliertenWert(c.a, c.b, c.c, c.focus), c.volts, 1e-12) << c.focus;
}

TEST(EmulationTest, TheSwitchIsRemembered) {
  ASM_SetEmulation(TRUE);
  EXPECT_EQ(ASM_GetEmulation(), TRUE);
  ASM_SetEmulation(119);  // any nonzero value switches it on
  EXPECT_EQ(ASM_GetEmulation(), TRUE);
  // Ending on FALSE also keeps the switch from staying on for later tests in the same process.
  ASM_SetEmulation(FALSE);
  EXPECT_EQ(ASM_GetEmulation(), FALSE);
}

}  // namespace
