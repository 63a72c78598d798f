/*
 * Checks how the flexo device steps its focus lens: a run back to the sensor makes the position
 * known, calibration parameters turn into a front position, and moves between the two are compared
 * with the commands sent and the simulated lens. One step is 0.005 mm, so 1 mm is 200 steps.
 * Between calls the device keeps its calibration steps, its front position and whether its lens
 * position is valid. Engraving moves need the calibration, and a failed or stopped move leaves the
 * position invalid until a new run to the sensor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "device/chw_flexo_qor.h"
#include "device/chw_tu_vesk.h"
#include "device_fixture.h"
#include "rigcore/rigcore.h"
#include "rigstatus/rigstatus.h"
#include "winsys/winsys.h"

namespace {

using namespace rigcore;

constexpr int64_t kOffSensor = 20;  // the simulated lens's steps off its back sensor

// The info windows the driver showed, as "show <id>", "hide" and "finish".
class InfoRecorder : public rigstatus::StatusSink {
 public:
  std::vector<std::string> events;
  void InfoOpened(DWORD) override {}
  void InfoShown(DWORD, DWORD id, const std::string&) override { events.push_back("show " + std::to_string(id)); }
  void InfoHidden(DWORD) override { events.push_back("hide"); }
  void InfoFinished() override { events.push_back("finish"); }
  void AllRemoved() override {}
  void StatusBoxShown(DWORD, const std::string&) override {}
  void StatusBoxHidden() override {}
};

// The flexo device, with the head-position and screen checks settable.
class Flexo : public CHwFlexoQOR {
 public:
  BOOL engrPosPossible = TRUE;
  BOOL screenMounted = TRUE;
  BOOL IsEngrPosMovePossible() override { return engrPosPossible; }
  BOOL IsScreenMounted() override { return screenMounted; }
};

// The member d is built after the base class has reset the machine and created the cards, so its
// constructor finds them in place.
class FocusTest : public rigtest::DeviceTest {
 protected:
  // With emulation off the commands reach the simulated machine. Clearing afterwards keeps
  // whatever building the device sent out of the tests' lists.
  FocusTest() {
    d.SetEmulation(FALSE);
    iocards::sim::ClearRecords();
  }

  // Lens commands and questions in order.
  static std::vector<std::string> LensTraffic() {
    // Rd steps the lens forward and Ro back, each with six digits, so they are matched by prefix;
    // the questions Ge and Gr must match whole. Other commands are left out.
    std::vector<std::string> out;
    for (const auto& t : Sent())
      if (t.rfind("Rd", 0) == 0 || t.rfind("Ro", 0) == 0 || t == "Ge" || t == "Gr") out.push_back(t);
    return out;
  }
  // Resets the machine but not d, whose calibration and position carry over from the case before.
  // Reset also has to drop answers set by SetAnswer: a bad Ge left behind would end the Gr cases
  // before Rd000000.
  static void FreshMachine() {
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 20);
    CARDTarn_CreateCardObjects();
  }
  // Driver and machine agree where the lens is.
  void ExpectLensAt(int32_t steps) {
    EXPECT_EQ(d.IsLensPositionValid(), TRUE);
    EXPECT_EQ(d.GetLensPosition(), steps);
    EXPECT_EQ(iocards::sim::LensPosition(), steps + kOffSensor);
  }

  Flexo d;
};

TEST_F(FocusTest, CalibrationRunMeasuresWhereTheLensStartedAndStoresIt) {
  int32_t steps = -1;
  ASSERT_EQ(d.CPH_WEM_CalibrateHead(&steps), TRUE);
  EXPECT_EQ(steps, iocards::sim::Geometry().lensStart - kOffSensor);
  EXPECT_EQ(d.GetCalibSteps(), steps);
  ExpectLensAt(0);
  // Ro065533 asks for more steps than the lens has behind it, so the sensor ends the run. Ge reads
  // what the back run left, Gr the short way off the sensor that Rd000000 starts, and 65533 less
  // both answers is the measured distance: 3000 - 20 = 2980.
  EXPECT_EQ(LensTraffic(), (std::vector<std::string>{"Ro065533", "Ge", "Rd000000", "Gr"}));
  EXPECT_NE(Log().find("calibration steps 2980 \n"), std::string::npos);

  // Focused by hand 10 mm further front, the run measures that point; the
  // move by hand dropped the calibration before.
  ASSERT_EQ(d.CPH_WEM_MoveHeadMM(10.0, 1), TRUE);
  EXPECT_EQ(d.GetCalibSteps(), 0);
  ExpectLensAt(2000);
  ASSERT_EQ(d.CPH_WEM_CalibrateHead(&steps), TRUE);
  EXPECT_EQ(steps, 2000);

  // In emulation the run reports its fixed value.
  d.SetEmulation(TRUE);
  ASSERT_EQ(d.CPH_WEM_CalibrateHead(&steps), TRUE);
  EXPECT_EQ(steps, 7777);
  EXPECT_EQ(d.GetCalibSteps(), 7777);
  EXPECT_FALSE(ORVERROR_IsError());
}

TEST_F(FocusTest, CalibrationThatCannotReadItsAnswersFailsAndLeavesTheFocusUncalibrated) {
  struct Case {
    const char* code;
    std::string answer;
  };
  const Case cases[] = {
      {"Ge", "62a33"},   {"Ge", ""},         {"Ge", "1234567"},
      {"Ge", "-5"},      {"Gr", "2 0"},      {"Gr", std::string(30, '1')},  // longer than the answer buffer
      {"Gr", "0x14"},
  };
  for (const auto& c : cases) {
    FreshMachine();
    ORVERROR_ClearError();
    // Gives d 1000 calibration steps first, so that the 0 expected below proves the failed run
    // dropped them.
    d.SetCalibParam(100.0, 120.0, 1000);
    iocards::sim::SetAnswer(c.code, c.answer);
    int32_t steps = -1;
    EXPECT_EQ(d.CPH_WEM_CalibrateHead(&steps), FALSE) << c.code << " '" << c.answer << "'";
    EXPECT_EQ(steps, 0) << c.code;
    EXPECT_EQ(d.GetCalibSteps(), 0) << c.code;
    EXPECT_EQ(d.IsLensPositionValid(), FALSE) << c.code;
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_FOCUS_NOT_CALIBRATED) << c.code;
    // A bad "Ge" ends the run before the lens leaves the sensor.
    EXPECT_EQ(CountSent("Rd000000"), std::string(c.code) == "Gr" ? 1 : 0) << c.code;
  }

  // Answers that add up to more than the back distance measure nothing.
  FreshMachine();
  ORVERROR_ClearError();
  // Ge alone uses up the 65533 steps of the back run, so nothing remains once Gr is taken off too.
  // The result is held at 0 instead of going negative, and 0 counts as not calibrated.
  iocards::sim::SetAnswer("Ge", "65533");
  int32_t steps = -1;
  EXPECT_EQ(d.CPH_WEM_CalibrateHead(&steps), FALSE);
  EXPECT_EQ(steps, 0);
  EXPECT_NE(Log().find("calibration steps after correction 0 \n"), std::string::npos);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FOCUS_NOT_CALIBRATED);
}

TEST_F(FocusTest, CalibrationRunWithALensThatNeverStandsGivesUpAfterItsBound) {
  // SetFault takes a plain function pointer, so the lambda must not capture anything.
  SetFault([](iocards::Faults& f) { f.lensNeverStands = true; });
  uint64_t start = winsys::NowMs();
  int32_t steps = -1;
  EXPECT_EQ(d.CPH_WEM_CalibrateHead(&steps), FALSE);
  uint64_t waited = winsys::NowMs() - start;
  // The bound is one second plus 600 waits of 150 ms, 91000 ms of virtual time; the upper check
  // leaves 9000 ms for whatever else takes time.
  EXPECT_GE(waited, 1000u + 600u * 150u);
  EXPECT_LT(waited, 100000u);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_POSITION_NOT_REACHED);
  EXPECT_EQ(LensTraffic(), std::vector<std::string>{"Ro065533"});
}

TEST_F(FocusTest, CalibrationParametersShiftTheFrontPositionByTheRadiusDifference) {
  // The front position is calibSteps + (calibCircumference - circumference) x 0.5 / pi / 0.005,
  // cut to a whole step. The second row gives 1000 - 636.6 = 363, and a negative result becomes 0.
  // Zero, negative and non-finite circumferences are refused; NaN and infinity have no defined
  // conversion to an integer.
  struct Case {
    double circumference, calibCircumference;
    int32_t calibSteps;
    BOOL result;
    int32_t front;
  };
  const Case cases[] = {
      {100.0, 120.0, 1000, TRUE, 1636},  // 1000 + 20 x 0.5 / pi / 0.005
      {120.0, 100.0, 1000, TRUE, 363},
      {400.0, 100.0, 10, TRUE, 0},        // behind the sensor: 0
      {0.0, 120.0, 1000, FALSE, 5000},    // values stored, front position kept
      {100.0, -1.0, 1000, FALSE, 5000},
      {NAN, 120.0, 1000, FALSE, 5000},
      {INFINITY, 120.0, 1000, FALSE, 5000},
  };
  for (const auto& c : cases) {
    // A new device for each case: a refused call keeps the front position it had, and 5000 is what
    // a newly built device starts with.
    Flexo fresh;
    ORVERROR_ClearError();
    EXPECT_EQ(fresh.SetCalibParam(c.circumference, c.calibCircumference, c.calibSteps), c.result) << c.circumference;
    EXPECT_EQ(fresh.GetFrontPosition(), c.front) << c.circumference;
    EXPECT_EQ(fresh.GetCalibSteps(), c.calibSteps) << c.circumference;
    EXPECT_EQ(ORVERROR_GetLastError(), c.result ? 0u : ERR_FOCUS_NOT_CALIBRATED) << c.circumference;
  }
  EXPECT_TRUE(Sent().empty());
}

TEST_F(FocusTest, EngravingPositionNeedsACalibration) {
  EXPECT_EQ(d.SetRapportPos(FALSE), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FOCUS_NOT_CALIBRATED);
  ORVERROR_ClearError();
  EXPECT_EQ(d.SetEngrFokus(100.0, 0, 0, 0), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FOCUS_NOT_CALIBRATED);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(FocusTest, FocusMovesTheLensToTheFrontPositionAlwaysArrivingForward) {
  ASSERT_EQ(d.SetCalibParam(100.0, 120.0, 1000), TRUE);  // front position 1636
  // The lens position is not known yet: the repeat position comes first.
  ASSERT_EQ(d.SetEngrFokus(55.0, 1, 2, 3), TRUE);
  EXPECT_EQ(LensTraffic(), (std::vector<std::string>{"Ro065533", "Ge", "Rd000000", "Ge", "Rd001636", "Ge"}));
  ExpectLensAt(1636);

  // There already, whatever the focus value: nothing moves.
  iocards::sim::ClearRecords();
  ASSERT_EQ(d.SetEngrFokus(-3.0, 9, 9, 9), TRUE);
  ASSERT_EQ(d.SetEngrFokus(NAN, 0, 0, 0), TRUE);
  EXPECT_TRUE(Sent().empty());

  struct Step {
    double calibCircumference;
    std::vector<std::string> traffic;
    int32_t at;
  };
  // The rows build on each other. From 1636 to 1318 is 318 back, so the lens goes 318 + 50 = 368
  // back and then 50 forward. From 1318 to 1954 it goes 636 straight forward, and the last row
  // finds it there already.
  const Step steps[] = {
      {110.0, {"Ro000368", "Ge", "Rd000050", "Ge"}, 1318},  // behind: past it by the backlash, then forward
      {130.0, {"Rd000636", "Ge"}, 1954},                    // ahead: straight forward
      {130.0, {}, 1954},
  };
  for (const auto& s : steps) {
    iocards::sim::ClearRecords();
    ASSERT_EQ(d.SetCalibParam(100.0, s.calibCircumference, 1000), TRUE);
    ASSERT_EQ(d.SetEngrFokus(1e9, 0, 0, 0), TRUE) << s.at;
    EXPECT_EQ(LensTraffic(), s.traffic) << s.at;
    ExpectLensAt(s.at);
  }
  EXPECT_FALSE(ORVERROR_IsError());
}

TEST_F(FocusTest, RepeatAndEngravingPositionsAndMillimetreMovesKeepDriverAndLensTogether) {
  ASSERT_EQ(d.SetCalibParam(100.0, 130.0, 1000), TRUE);  // front position 1954

  ASSERT_EQ(d.SetRapportPos(TRUE), TRUE);
  ExpectLensAt(0);
  ASSERT_EQ(d.SetRapportPos(FALSE), TRUE);
  ExpectLensAt(1954);
  ASSERT_EQ(d.SetRapportPos(FALSE), TRUE);  // already there
  EXPECT_NE(Log().find("head is already in front position"), std::string::npos);

  // The engine pulls the lens back 2 mm after a run; that keeps the calibration.
  ASSERT_EQ(d.CPH_WEM_MoveHeadMM(2.0, 0), TRUE);
  ExpectLensAt(1554);
  EXPECT_EQ(d.GetCalibSteps(), 1000);
  ASSERT_EQ(d.SetRapportPos(FALSE), TRUE);
  ExpectLensAt(1954);
  ASSERT_EQ(d.CPH_WEM_MoveHeadMM(-1.0, 1), TRUE);  // the amount counts, the direction says where
  ExpectLensAt(2154);
  EXPECT_EQ(d.GetCalibSteps(), 0);
  EXPECT_EQ(LensTraffic(), (std::vector<std::string>{"Ro065533", "Ge", "Rd000000", "Ge", "Rd001954", "Ge",
                                                     "Ro000400", "Ge", "Rd000400", "Ge", "Rd000200", "Ge"}));

  // Refused distances and directions change nothing and send nothing.
  iocards::sim::ClearRecords();
  // The forward move dropped the calibration; it is set again so that each refusal can be seen to
  // keep it. 5000 mm would be 1000000 steps, more than the six digits of a command hold.
  d.SetCalibParam(100.0, 130.0, 1000);
  for (auto [mm, direction] : {std::pair{5000.0, 0u}, {NAN, 1u}, {INFINITY, 0u}, {1.0, 2u}}) {
    ORVERROR_ClearError();
    EXPECT_EQ(d.CPH_WEM_MoveHeadMM(mm, direction), FALSE) << mm << " " << direction;
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_VALUE_OUT_OF_RANGE);
    EXPECT_EQ(d.GetCalibSteps(), 1000);
  }
  EXPECT_TRUE(Sent().empty());
  ExpectLensAt(2154);
}

TEST_F(FocusTest, CheckedFrontMoveIsRefusedWithoutMovingAnything) {
  InfoRecorder info;
  rigstatus::SetStatusSink(&info);
  // Uncalibrated and at an unknown position first.
  EXPECT_EQ(d.LenseMove(100, TRUE, TRUE), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FOCUS_NOT_CALIBRATED);
  ORVERROR_ClearError();
  d.SetCalibParam(100.0, 120.0, 1000);
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(d.LenseMove(100, TRUE, TRUE), FALSE);
  EXPECT_GE(winsys::NowMs() - start, 5000u);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FOCUS);
  EXPECT_EQ(info.events, (std::vector<std::string>{"show 4514", "hide", "finish"}));
  EXPECT_TRUE(Sent().empty());

  ASSERT_EQ(d.SetRapportPos(TRUE), TRUE);
  iocards::sim::ClearRecords();
  struct Case {
    BOOL engrPosPossible, screenMounted;
    DWORD error;
  };
  for (const Case& c : {Case{FALSE, TRUE, ERR_HEAD_ON_LIMIT_SWITCH}, Case{TRUE, FALSE, ERR_NO_SCREEN_MOUNTED}}) {
    ORVERROR_ClearError();
    d.engrPosPossible = c.engrPosPossible;
    d.screenMounted = c.screenMounted;
    EXPECT_EQ(d.LenseMove(100, TRUE, TRUE), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), c.error);
    ExpectLensAt(0);
  }
  // Back moves and unchecked moves are not held up.
  EXPECT_EQ(d.LenseMove(100, TRUE, FALSE), TRUE);
  EXPECT_EQ(d.LenseMove(50, FALSE, TRUE), TRUE);
  ExpectLensAt(50);
  // Both moves ran although the last case left screenMounted FALSE: these checks hold up a move
  // that is forward and checked, both at once.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Rd000100", "Ge", "Ro000050", "Ge"}));
}

TEST_F(FocusTest, LensThatDoesNotArriveOrAnswersGarbledLosesItsPosition) {
  struct Case {
    const char* what;
    double calibCircumference;
    std::string geAnswer;  // "" : the machine's own
  };
  const Case cases[] = {
      {"front limit", 2200.0, ""},  // 67845 steps wanted, the lens stops at its limit
      {"garbled", 130.0, "0x"},
      {"unanswered", 130.0, std::string(30, '0')},
  };
  for (const auto& c : cases) {
    FreshMachine();
    ORVERROR_ClearError();
    // The way to the repeat position asks Ge too, so it has to be finished with the machine's own
    // answers before a bad one is put in place.
    ASSERT_EQ(d.SetRapportPos(TRUE), TRUE) << c.what;
    d.SetCalibParam(100.0, c.calibCircumference, 1000);
    if (!c.geAnswer.empty()) iocards::sim::SetAnswer("Ge", c.geAnswer);
    EXPECT_EQ(d.SetEngrFokus(0.0, 0, 0, 0), FALSE) << c.what;
    EXPECT_EQ(d.IsLensPositionValid(), FALSE) << c.what;
    // The cause stays the error shown.
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_POSITION_NOT_REACHED) << c.what;
    // The engraving position is neither taken as reached nor counted to,
    // forward or back, from a position nobody knows.
    iocards::sim::ClearRecords();
    // The first value keeps the target of the failed move, the second puts it at 1318.
    // SetRapportPos(FALSE) refuses both, whereas SetEngrFokus meets an unknown position with a run
    // to the sensor.
    for (double calibCircumference : {c.calibCircumference, 110.0}) {
      d.SetCalibParam(100.0, calibCircumference, 1000);
      ORVERROR_ClearError();
      EXPECT_EQ(d.SetRapportPos(FALSE), FALSE) << c.what;
      EXPECT_EQ(ORVERROR_GetLastError(), ERR_FOCUS) << c.what;
    }
    EXPECT_TRUE(Sent().empty()) << c.what;
  }
}

TEST_F(FocusTest, LensWaitThatNeverEndsGivesUpAndOneThatIsStoppedEndsAtOnce) {
  d.SetCalibParam(100.0, 2000.0, 1000);  // front position 61478: about three seconds away
  ASSERT_EQ(d.SetRapportPos(TRUE), TRUE);
  iocards::sim::ClearRecords();

  // A user's stop from the message pump while the lens is on its way.
  int polls = 0;
  // The stop travels as the last error: the pump sets it on its first call, and the wait ends on
  // the pending error. The lens itself is not halted, hence LensMoving below and no Ge in the
  // traffic.
  winsys::SetMessagePump([&polls] {
    if (++polls == 1) ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
  });
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(d.SetEngrFokus(0.0, 0, 0, 0), FALSE);
  EXPECT_LT(winsys::NowMs() - start, 3000u);
  EXPECT_TRUE(iocards::sim::LensMoving());
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_USER_STOP);
  EXPECT_EQ(d.IsLensPositionValid(), FALSE);
  EXPECT_EQ(LensTraffic(), std::vector<std::string>{"Rd061478"});
  // The pump holds a reference to the local polls, so it is taken out before polls goes away.
  winsys::SetMessagePump(nullptr);

  // A lens that never reports standing: the repeat position gives up.
  ORVERROR_ClearError();
  SetFault([](iocards::Faults& f) { f.lensNeverStands = true; });
  start = winsys::NowMs();
  EXPECT_EQ(d.SetRapportPos(TRUE), FALSE);
  uint64_t waited = winsys::NowMs() - start;
  EXPECT_GE(waited, 1000u + 600u * 150u);
  EXPECT_LT(waited, 100000u);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_POSITION_NOT_REACHED);
  EXPECT_NE(Log().find("repeat/engraving-position not reached \n"), std::string::npos);
  EXPECT_EQ(d.IsLensPositionValid(), FALSE);
}

TEST_F(FocusTest, FocusThroughTheDriverShowsItsMovesAndClosesTheInfoWindow) {
  InfoRecorder info;
  rigstatus::SetStatusSink(&info);
  ASSERT_EQ(RIGCORE_InitMaschinenType(SMASCHINENTYPE{2, 0, 6, 37}, FALSE), TRUE);
  iocards::sim::ClearRecords();
  info.events.clear();

  ASSERT_EQ(RIGCORE_SetCalibParam(100.0, 120.0, 1000), TRUE);
  ASSERT_EQ(RIGCORE_SetEngrFokus(80.0, 0, 0, 0), TRUE);
  EXPECT_EQ(iocards::sim::LensPosition(), kOffSensor + 1636);
  // The lens position was unknown, so the call went to the repeat position first; both legs share
  // the one window 3017.
  EXPECT_EQ(info.events, (std::vector<std::string>{"show 3017", "hide", "finish"}));

  // Calibrated where the focus now is, on a screen 20 mm larger in circumference.
  int32_t steps = 0;
  ASSERT_EQ(RIGCORE_CPH_WEM_CalibrateHead(0, 0, &steps), TRUE);
  EXPECT_EQ(steps, 1636);
  ASSERT_EQ(RIGCORE_SetCalibParam(100.0, 120.0, steps), TRUE);
  info.events.clear();
  ASSERT_EQ(RIGCORE_SetRapportPos(FALSE), TRUE);
  EXPECT_EQ(iocards::sim::LensPosition(), kOffSensor + 1636 + 636);
  ASSERT_EQ(RIGCORE_SetRapportPos(TRUE), TRUE);
  EXPECT_EQ(iocards::sim::LensPosition(), kOffSensor);
  ASSERT_EQ(RIGCORE_CPH_WEM_MoveHeadMM(1.0, 1), TRUE);
  EXPECT_EQ(iocards::sim::LensPosition(), kOffSensor + 200);
  // 3018 belongs to the engraving position and 3017 to the repeat position; the move by
  // millimetres shows no window.
  EXPECT_EQ(info.events, (std::vector<std::string>{"show 3018", "hide", "finish", "show 3017", "hide", "finish"}));
  EXPECT_EQ(rigstatus::OpenWindowCount(), 0);
  EXPECT_FALSE(ORVERROR_IsError());
  RIGCORE_ClearMaschinenType();
}

TEST_F(FocusTest, TarnFocusSendsThreeDigitsAndLogsTheVoltage) {
  // On this device the focus is one Fo command and a voltage, not a count of lens steps. The value
  // is cut to 0 to 999, and NaN counts as 0.
  CHwTuVesk tarn;
  tarn.SetEmulation(FALSE);
  struct Case {
    double focus;
    DWORD words[3];
    const char* command;
    const char* logged;
  };
  // With the words 1000, 2000 and 4000 a focus of 0 gives 1.00 V and 250 gives 1.50 V, midway
  // between the first two. In the second row the voltage stops at 10.00 V although the last word
  // is 20000.
  const Case cases[] = {
      {250.0, {1000, 2000, 4000}, "Fo250", "Vudadu-Focus: 1.50 V   250 um\n"},
      {1234.5, {0, 5000, 20000}, "Fo999", "Vudadu-Focus: 10.00 V   999 um\n"},
      {-3.0, {1000, 2000, 4000}, "Fo000", "Vudadu-Focus: 1.00 V    0 um\n"},
      {NAN, {1000, 2000, 4000}, "Fo000", "Vudadu-Focus: 1.00 V    0 um\n"},
  };
  for (const auto& c : cases) {
    iocards::sim::ClearRecords();
    EXPECT_EQ(tarn.SetEngrFokus(c.focus, c.words[0], c.words[1], c.words[2]), TRUE) << c.command;
    EXPECT_EQ(Sent(), std::vector<std::string>{c.command});
    std::string log = Log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.logged;
  }
  SetFault([](iocards::Faults& f) { f.transmissionErrors = 1; });
  EXPECT_EQ(tarn.SetEngrFokus(100.0, 0, 0, 0), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_FOCUS);
}

}  // namespace
