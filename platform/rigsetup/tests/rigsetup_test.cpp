#include <gtest/gtest.h>

#include <cmath>

#include "rigsetup/rigsetup.h"
#include "file_size_limit.h"
#include "test_home.h"

namespace {

class RigsetupTest : public orvtest::HomeTest {};

TEST_F(RigsetupTest, TheDefaultListMakesTheEmulatedFlexoMachine) {
  char device[25];
  ASSERT_TRUE(HDWSETUP_GetDevice(device, sizeof device));
  EXPECT_STREQ(device, "QUN7702");
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_EMULATION), 1.0);
  // Values the driver divides by or builds ranges from are never 0.
  for (int id : {SETUP_DRUM_RPM_MIN, SETUP_DRUM_RPM_MAX, SETUP_FIXROL_RPM_MAX, SETUP_VALVE_COUNT,
                 SETUP_MAX_SCREEN_LENGTH_MM, SETUP_CIRCUMFERENCE_MIN_MM, SETUP_CIRCUMFERENCE_MAX_MM,
                 SETUP_CURRENT_REPEAT_MM, SETUP_DRIVE_SPEED_MAX})
    EXPECT_GT(HDWSETUP_GetSetupValue(id), 0.0) << id;
  EXPECT_LT(HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MIN), HDWSETUP_GetSetupValue(SETUP_DRUM_RPM_MAX));
  EXPECT_LT(HDWSETUP_GetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM), HDWSETUP_GetSetupValue(SETUP_CIRCUMFERENCE_MAX_MM));
  EXPECT_LE(HDWSETUP_GetSetupValue(SETUP_VALVE_START_OFFSET) + HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT), 256.0);
  EXPECT_EQ(HDWSETUP_GetSetupValue(9999), 0.0) << "not set";
}

TEST_F(RigsetupTest, ValuesRoundTripThroughTheFile) {
  ASSERT_TRUE(HDWSETUP_SetSetupValue(22, 812.5));
  ASSERT_TRUE(HDWSETUP_SetSetupValue(500, 0.1));
  ASSERT_TRUE(HDWSETUP_SetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, "1,2,3,4,5,6,7,8,9,10,11,12,13"));
  ASSERT_TRUE(HDWSETUP_SetCustomArray("ValveXYCorrectionMM", 3, -0.25));
  EXPECT_FALSE(HDWSETUP_SetSetupValue(1, std::nan("")));
  rigsetup::Reset();  // read back from disk

  EXPECT_EQ(HDWSETUP_GetSetupValue(22), 812.5);
  EXPECT_EQ(HDWSETUP_GetSetupValue(500), 0.1) << "doubles keep every bit";
  char text[64];
  ASSERT_TRUE(HDWSETUP_GetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, text, sizeof text));
  EXPECT_STREQ(text, "1,2,3,4,5,6,7,8,9,10,11,12,13");
  EXPECT_EQ(HDWSETUP_GetCustomArray("ValveXYCorrectionMM", 3), -0.25);
  EXPECT_EQ(HDWSETUP_GetCustomArray("ValveXYCorrectionMM", 4), 0.0);
  EXPECT_EQ(HDWSETUP_GetCustomArray("valvexycorrectionmm", 3), -0.25);
}

TEST_F(RigsetupTest, AFailedSaveKeepsTheStoredValue) {
  ASSERT_TRUE(HDWSETUP_SetSetupValue(22, 900));
  ASSERT_TRUE(HDWSETUP_SetSetupValueEx(72, "1,2,3"));
  {
    orvtest::FileSizeLimit limit;
    EXPECT_FALSE(HDWSETUP_SetSetupValue(22, 1200));
    EXPECT_FALSE(HDWSETUP_SetSetupValueEx(72, "4,5,6"));
  }
  EXPECT_EQ(HDWSETUP_GetSetupValue(22), 900.0);
  char text[16];
  ASSERT_TRUE(HDWSETUP_GetSetupValueEx(72, text, sizeof text));
  EXPECT_STREQ(text, "1,2,3");
  rigsetup::Reset();
  EXPECT_EQ(HDWSETUP_GetSetupValue(22), 900.0);
}

TEST_F(RigsetupTest, InitDefaultListWritesMissingValuesAndKeepsSetOnes) {
  HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MAX, 600);
  HDWSETUP_InitDefaultList();
  std::string file = orvtest::ReadFile(rigsetup::SetupFilePath());
  EXPECT_NE(file.find("22=600\n"), std::string::npos);
  EXPECT_NE(file.find("119=1\n"), std::string::npos);
  EXPECT_NE(file.find("Device=QUN7702"), std::string::npos);
  // A value stored as garbage reads as "not set" instead of a wild number.
  orvtest::WriteFile(rigsetup::SetupFilePath(), "[Values]\n22=garbage\n");
  rigsetup::Reset();
  EXPECT_EQ(HDWSETUP_GetSetupValue(22), 0.0);
}

TEST_F(RigsetupTest, TextBuffersAreBoundedAndTerminated) {
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(HDWSETUP_GetDevice(small, sizeof small)) << "a cut text is reported";
  EXPECT_STREQ(small, "QUN");
  char path[260];
  ASSERT_TRUE(HDWSETUP_GetDefaultPath(path, sizeof path));
  EXPECT_EQ(std::string(path), home_.Path() + "/");
  char entry[255];
  ASSERT_TRUE(HDWSETUP_GetSetupEntry(22, entry, sizeof entry));
  EXPECT_NE(std::string(entry).find("22"), std::string::npos);
}

TEST_F(RigsetupTest, GeneralSettings) {
  EXPECT_EQ(HDWSETUP_GetLanguage(), LANGUAGE_ENGLISH);
  EXPECT_TRUE(HDWSETUP_IsMeasureMM());
  rigsetup::SetLanguage(LANGUAGE_GERMAN);
  rigsetup::SetMeasureMM(false);
  rigsetup::SetDevice("QUN7702 ");
  rigsetup::SetOperatorMode(3);
  rigsetup::Reset();
  EXPECT_EQ(HDWSETUP_GetLanguage(), LANGUAGE_GERMAN);
  EXPECT_FALSE(HDWSETUP_IsMeasureMM());
  EXPECT_EQ(HDWSETUP_GetOperatorMode(), 3);
  char device[25];
  HDWSETUP_GetDevice(device, sizeof device);
  EXPECT_STREQ(device, "QUN7702 ");
}

}  // namespace
