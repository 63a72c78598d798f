// The tools on the simulated machine: what each utility code does, the
// callback of the head calibration, and the codes that are not available.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "iocards/sim_machine.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "test_home.h"
#include "toolpad/toolpad.h"

namespace {

struct Call {
  WORD code;
  double value;
  DWORD_PTR context;
};
std::vector<Call> g_calls;
int Record(WORD code, double value, DWORD_PTR context) {
  g_calls.push_back({code, value, context});
  return 1;
}

class ToolpadTest : public orvtest::HomeTest {
 protected:
  ToolpadTest() {
    g_calls.clear();
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 16);
    rigsetup::SetDevice("QUN7702");
    EXPECT_EQ(ORVDEVIC_InitEngraver(TRUE), TRUE);
    EXPECT_EQ(ORVDEVIC_InitHardware(), TRUE);
    SUTILSINIT init;
    init.pfnHdwCallback = Record;
    EXPECT_NE(ORVUTILS_InitUtils(&init), FALSE);
    iocards::sim::ClearRecords();
  }
  ~ToolpadTest() override {
    ORVUTILS_ClearUtils();
    ORVDEVIC_ClearMaschinenType();
  }
  static std::vector<std::string> Commands() {
    std::vector<std::string> out;
    for (const auto& c : iocards::sim::Commands()) out.push_back(c.text);
    return out;
  }
};

TEST_F(ToolpadTest, UtilityCodesReachTheMachine) {
  struct Case {
    const char* name;
    int code;
    double value;
    BOOL result;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {"shutter open", UTILITY_SHUTTER, 1.0, TRUE, {"Bo", "Ly1"}},
      {"shutter closed", UTILITY_SHUTTER, 0.0, TRUE, {"Bc", "Ly0"}},
      {"lens 1 mm back", UTILITY_LENS_MOVE_MM, -1.0, TRUE, {}},
      {"optical switch off", UTILITY_OPTICAL_SWITCH, 0.0, TRUE, {}},
      {"lens not a number", UTILITY_LENS_MOVE_MM, NAN, FALSE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    iocards::sim::ClearRecords();
    ORVERROR_ClearError();
    EXPECT_EQ(ORVUTILS_Utilities(c.code, c.value, nullptr), c.result);
    if (c.code != UTILITY_LENS_MOVE_MM) {
      EXPECT_EQ(Commands(), c.commands);
    }
    EXPECT_EQ(ORVERROR_IsError() == TRUE, c.result == FALSE);
  }
  // A lens move goes the way its sign says (to the front only once the lens
  // position is known), by the distance in lens steps (0.005 mm each).
  ORVERROR_ClearError();
  ASSERT_EQ(ORVUTILS_Utilities(UTILITY_HEAD_CALIBRATION, 0.0, nullptr), TRUE);
  iocards::sim::ClearRecords();
  ASSERT_EQ(ORVUTILS_Utilities(UTILITY_LENS_MOVE_MM, 0.5, nullptr), TRUE);
  ASSERT_EQ(ORVUTILS_Utilities(UTILITY_LENS_MOVE_MM, -0.5, nullptr), TRUE);
  std::vector<std::string> moves;
  for (const auto& m : iocards::sim::Moves()) moves.push_back(m.axis + " " + m.command);
  EXPECT_EQ(moves, (std::vector<std::string>{"lens Rd000100", "lens Ro000100"}));
}

TEST_F(ToolpadTest, HeadCalibrationCallsBackWithItsStepsAndTheCallersContext) {
  int page = 0;
  ASSERT_EQ(ORVUTILS_Utilities(UTILITY_HEAD_CALIBRATION, 0.0, &page), TRUE);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].code, GUIMSG_HEADCALIBRATED);
  EXPECT_EQ(g_calls[0].value, 7777.0);  // emulation
  EXPECT_EQ(g_calls[0].context, reinterpret_cast<DWORD_PTR>(&page));
  // Without a callback the calibration still runs.
  ORVUTILS_ClearUtils();
  g_calls.clear();
  EXPECT_EQ(ORVUTILS_Utilities(UTILITY_HEAD_CALIBRATION, 0.0, &page), TRUE);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(ToolpadTest, CodesNeverDefinedSaySoAndRecordAnError) {
  // Switching the optical switch on among them: the machine has none.
  for (int code : {UTILITY_OPTICAL_SWITCH, UTILITY_STEPPER_TEST, UTILITY_SERVICE, 0, 99}) {
    SCOPED_TRACE(code);
    ORVERROR_ClearError();
    iocards::sim::ClearRecords();
    EXPECT_EQ(ORVUTILS_Utilities(code, 1.0, nullptr), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), 2001u);
    EXPECT_TRUE(iocards::sim::CallTrace().empty());
    EXPECT_NE(orvtest::ReadFile(ORVERROR_GetLogFilePath()).find("ORVUTILS_Utilities " + std::to_string(code) +
                                                                " not available"),
              std::string::npos);
  }
}

TEST_F(ToolpadTest, InitNeedsARecordAndTheStartPositionIsKept) {
  ORVERROR_ClearError();
  EXPECT_EQ(ORVUTILS_InitUtils(nullptr), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), 2001u);
  EXPECT_EQ(ORVUTILS_StepCorrSetEngrStartPositionMM(12.5), TRUE);
  EXPECT_EQ(ORVUTILS_StepCorrGetEngrStartPositionMM(), 12.5);
}

TEST_F(ToolpadTest, StopGoHomeNoWaitStopsAHeadMoveThatRuns) {
  EXPECT_EQ(ORVUTILS_StopGoHomeNoWait(), TRUE);  // nothing moving: nothing sent
  EXPECT_TRUE(Commands().empty());
  // In emulation a move ends at once; a head that never stands stands in for a
  // move still under way.
  iocards::Faults faults;
  faults.headNeverStands = true;
  iocards::sim::SetFaults(faults);
  EXPECT_EQ(ORVUTILS_StopGoHomeNoWait(), TRUE);
  const auto sent = Commands();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "Hs"), sent.end());
}

}  // namespace
