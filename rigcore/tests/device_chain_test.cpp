/*
 * Checks the device classes from CHwTarn up to CHwFlexoQOR: construction order, spindle ascents,
 * drive voltage, the waits for speed and PLL, start delays, machine start and pulse measurement.
 * Devices are made directly, so a test picks the class and whether it runs emulated; without
 * emulation the waits loop in quarter seconds, measured with winsys::NowMs. Setup values, pending
 * error, log and simulated cards are shared by the devices of a test. Values are therefore stored
 * before the call that reads them, and records are cleared before commands are counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/chw_flexo_qor.h"
#include "device/chw_tarn.h"
#include "device/chw_tu_tarn.h"
#include "device/chw_tu_vesk.h"
#include "device/chw_vaj_vesk.h"
#include "device/chw_vesk.h"
#include "device_fixture.h"
#include "rigcore/rigcore.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

namespace {

using namespace rigcore;

class ChainTest : public rigtest::DeviceTest {};

// A flexo device whose drum speed and PLL readings follow a script.
class ScriptedFlexo : public CHwFlexoQOR {
 public:
  using CDevice::GetDrumSpeed;
  // One entry is used per reading. Past the end the drum reads 0 rpm and the PLL reads not locked,
  // so a wait that asks more often than planned gets no further hits.
  std::vector<WORD> speeds;
  std::vector<BOOL> locks;
  size_t speedReads = 0;
  size_t lockReads = 0;
  size_t stopAtLockRead = 0;  // 1-based; 0: never
  // Overriding this one form would hide the base class's other GetDrumSpeed overloads; the using
  // declaration above keeps them callable.
  BOOL GetDrumSpeed(WORD* rpm) override {
    *rpm = speedReads < speeds.size() ? speeds[speedReads] : 0;
    ++speedReads;
    return TRUE;
  }
  BOOL IsPLLInRange() override {
    BOOL locked = lockReads < locks.size() ? locks[lockReads] : FALSE;
    // The stop is raised during the reading, which still returns its scripted value. A wait can
    // thus collect its last hit and find the error pending immediately afterwards.
    if (++lockReads == stopAtLockRead) ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
    return locked;
  }
};

// Returns the constructor and destructor lines logged after the last occurrence of marker, in log
// order, or nothing if the marker is absent. Searching from the end keeps earlier cases in the
// same log out of the result.
std::vector<std::string> LinesAfter(const std::string& log, const std::string& marker) {
  std::vector<std::string> lines;
  size_t at = log.rfind(marker);
  if (at == std::string::npos) return lines;
  at = log.find('\n', at);
  while (at != std::string::npos && at + 1 < log.size()) {
    size_t end = log.find('\n', at + 1);
    // A last line without a line feed is taken up to the end of the log; end is then npos and
    // finishes the loop.
    std::string line = log.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    // Keep the chain's own lines only, without the log's time stamp.
    size_t text = line.find("Konstruktor");
    if (text == std::string::npos) text = line.find("Destruktor");
    if (text != std::string::npos) lines.push_back(line.substr(text));
    at = end;
  }
  return lines;
}

TEST_F(ChainTest, EachClassLogsItsConstructionBaseFirstAndDestructionDerivedFirst) {
  struct Case {
    const char* name;
    std::function<CDevice*()> make;
    std::vector<std::string> chain;  // base to derived
  };
  const std::vector<Case> cases = {
      {"CHwTarn", [] { return new CHwTarn; }, {"CDevice", "CHwTarn"}},
      {"CHwTuTarn", [] { return new CHwTuTarn; }, {"CDevice", "CHwTarn", "CHwTuTarn"}},
      {"CHwTuVesk", [] { return new CHwTuVesk; }, {"CDevice", "CHwTarn", "CHwTuTarn", "CHwVesk", "CHwTuVesk"}},
      {"CHwVajVesk", [] { return new CHwVajVesk; },
       {"CDevice", "CHwTarn", "CHwTuTarn", "CHwVesk", "CHwTuVesk", "CHwVajVesk"}},
      {"CHwMultibeam", [] { return new CHwMultibeam; },
       {"CDevice", "CHwTarn", "CHwTuTarn", "CHwVesk", "CHwTuVesk", "CHwVajVesk", "CHwMultibeam"}},
      {"CHwFlexoQOR", [] { return new CHwFlexoQOR; },
       {"CDevice", "CHwTarn", "CHwTuTarn", "CHwVesk", "CHwTuVesk", "CHwVajVesk", "CHwMultibeam", "CHwFlexoQOR"}},
  };
  for (const Case& c : cases) {
    std::string marker = std::string("---- ") + c.name;
    ORVERROR_WriteToLOGFile("%s\n", marker.c_str());
    // Deleted through the base pointer, so the derived destructors run, and log, only because
    // CDevice's destructor is virtual.
    delete c.make();
    std::vector<std::string> expected;
    for (const auto& cls : c.chain) expected.push_back("Konstruktor " + cls + " ");
    // Destruction runs the same chain backwards. The blank after the class name is part of the
    // logged text and has to match.
    for (auto it = c.chain.rbegin(); it != c.chain.rend(); ++it) expected.push_back("Destruktor " + *it + " ");
    EXPECT_EQ(LinesAfter(Log(), marker), expected) << c.name;
  }
  EXPECT_TRUE(iocards::sim::Commands().empty());  // making a device sends nothing
}

TEST_F(ChainTest, EachClassSetsItsAscentsAndTheSetupReplacesThem) {
  struct Case {
    std::function<CDevice*()> make;
    // In the order ascent, high speed ascent, ascent on head; 0 means the class has none.
    SpindleAscents ascents;
  };
  const Case cases[] = {
      {[] { return new CHwTarn; }, {0, 0, 0}},
      {[] { return new CHwTuTarn; }, {0.0125, 0.0125, 0}},
      {[] { return new CHwTuVesk; }, {0.0125, 0.0125, 0}},
      {[] { return new CHwVajVesk; }, {0.0025, 0.0125, 0}},
      {[] { return new CHwMultibeam; }, {0.00125, 0.00625, 0.005}},
      {[] { return new CHwFlexoQOR; }, {0.0025, 0.0125, 0.005}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CDevice> d(c.make());
    SpindleAscents a = d->GetSpindleAscents();
    EXPECT_EQ(a.ascent, c.ascents.ascent);
    EXPECT_EQ(a.highSpeed, c.ascents.highSpeed);
    EXPECT_EQ(a.onHead, c.ascents.onHead);
  }

  // Unset (0): the class default is written; at or below 0 otherwise: not a
  // step size, the default is used and the stored value left alone.
  HDWSETUP_SetSetupValue(SETUP_SPINDLE_ASCENT_1, 0.0);
  // Setup 48, the high speed ascent. Unlike the unset first value, which is replaced by 0.0025,
  // this one must still read -0.5 afterwards, while the device works with 0.0125.
  HDWSETUP_SetSetupValue(SETUP_SPINDLE_ASCENT_2, -0.5);
  HDWSETUP_SetSetupValue(SETUP_SPINDLE_ASCENT_3, 0.004);
  CHwFlexoQOR flexo;
  flexo.InitSpindleAscents();
  EXPECT_EQ(flexo.GetSpindleAscent(), 0.0025);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_SPINDLE_ASCENT_1), 0.0025);
  EXPECT_EQ(flexo.GetHighSpeedSpindleAscent(), 0.0125);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_SPINDLE_ASCENT_2), -0.5);
  EXPECT_NE(Log().find("Setup 48: spindle ascent -0.5 is no step size"), std::string::npos);
  EXPECT_EQ(flexo.GetSpindleAscentOnHead(), 0.004);
  flexo.SetSMSpeedHigh(TRUE);
  // The factor is the high speed ascent divided by the normal one: 0.0125 / 0.0025 = 5.
  EXPECT_DOUBLE_EQ(flexo.GetSMSpeedFaktor(), 5.0);

  // A class without an ascent on head leaves setup 49 alone.
  HDWSETUP_SetSetupValue(SETUP_SPINDLE_ASCENT_3, 0.0);
  CHwVajVesk vaj;
  vaj.InitSpindleAscents();
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_SPINDLE_ASCENT_3), 0.0);
}

TEST_F(ChainTest, SpeedSetPointIsTenVoltsAtTheHighestDriveSpeed) {
  // These limits bound the speed before it is converted to a voltage, so the results below depend
  // on them: 5 rpm is raised to 10 and 5000 is lowered to 2000.
  HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MIN, 10);
  HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MAX, 2000);
  HDWSETUP_SetSetupValue(SETUP_FIXROL_RPM_MAX, 2000);
  struct Case {
    WORD rpm;
    double driveMax;  // setup 46 before
    double volts;
    double driveMaxAfter;
  } cases[] = {
      {0, 0.0, 0.0, 0.0},          // no speed: the setup is not even read
      {600, 1200.0, 5.0, 1200.0},
      {1200, 1200.0, 10.0, 1200.0},
      {5000, 1200.0, 10.0, 1200.0},  // limited to 2000 rpm, never above 10 V
      {600, 0.0, 5.0, 1200.0},       // unset: the class default, written back
      {600, -300.0, 5.0, 1200.0},    // negative: unset as well
      {5, 1200.0, 10 / 120.0, 1200.0},  // raised to the lowest speed, 10 rpm
  };
  CHwFlexoQOR device;
  // Set explicitly, since the test reads the voltage that arrives at the drive.
  device.SetEmulation(FALSE);
  for (const Case& c : cases) {
    HDWSETUP_SetSetupValue(SETUP_DRIVE_SPEED_MAX, c.driveMax);
    ASSERT_EQ(device.SetSpeed(c.rpm), TRUE);
    // Volts are 10 times the limited speed over setup 46. 600 of 1200 rpm gives 5 V; 5000 rpm
    // becomes 2000, which would be 16.7 V and is held at 10.
    EXPECT_NEAR(iocards::sim::DriveVoltage(), c.volts, 1e-9) << c.rpm;
    // A missing or negative drive speed is replaced in the setup by the class default, 1200,
    // whereas a negative spindle ascent is left there. At 0 rpm the stored 0 stays, which shows
    // that the default was not applied.
    EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_DRIVE_SPEED_MAX), c.driveMaxAfter) << c.rpm;
  }
  EXPECT_NE(Log().find("SetSpeed 600 on DRIVE-Card \n"), std::string::npos);

  // The fixing roller's limit applies while it is mounted ("Ip" first byte bit 2).
  HDWSETUP_SetSetupValue(SETUP_DRIVE_SPEED_MAX, 1200.0);
  HDWSETUP_SetSetupValue(SETUP_FIXROL_RPM_MAX, 600);
  // 900 rpm is held to the roller's 600, giving 600 / 1200 of 10 V. Once the answer below clears
  // the bit, the full 900 rpm counts and the result is 7.5 V.
  EXPECT_DOUBLE_EQ(device.SpeedToDriveVoltage(900), 5.0);
  EXPECT_EQ(RIGCORE_GetPossibleSpeedRPM(900), 900);  // no device in the driver
  // The length is given because the first byte is zero and would otherwise end the string at once.
  iocards::sim::SetAnswer("Ip", std::string("\x00\x30\x30", 3));
  EXPECT_DOUBLE_EQ(device.SpeedToDriveVoltage(900), 7.5);
}

// Up to 50 rpm the window is a quarter either way, with fractions dropped: 50 gives 37 to 62.
// Above that it is 50 rpm either way. The lower end does not fall below 3 and the upper not below
// 5, so 51 rpm gives 3 instead of 1, and standstill gives 3 to 5.
TEST_F(ChainTest, SpeedWindowIsAQuarterUpTo50RpmAnd50RpmAbove) {
  struct Case {
    WORD rpm;
    unsigned lower, upper;
  } cases[] = {{0, 3, 5}, {2, 3, 5}, {40, 30, 50}, {50, 37, 62}, {51, 3, 101}, {1000, 950, 1050}};
  for (const Case& c : cases) {
    DrumSpeedWindow w = SpeedWindowFor(c.rpm);
    EXPECT_EQ(w.lower, c.lower) << c.rpm;
    EXPECT_EQ(w.upper, c.upper) << c.rpm;
  }
}

// For 40 rpm the window is 30 to 50 with both ends excluded. In the second case the hits are
// readings 1, 2 and 5, so the final 7 is not read. In the third, 30 and 50 are misses and 31, 49
// and 45 are the three hits.
TEST_F(ChainTest, SpeedWaitNeedsThreeHitsStrictlyInsideTheWindow) {
  struct Case {
    std::vector<WORD> speeds;
    BOOL result;
    size_t reads;
  } cases[] = {
      {{40, 40, 40}, TRUE, 3},
      {{40, 40, 0, 0, 49, 7}, TRUE, 5},  // hits need not be consecutive
      {{30, 50, 31, 49, 45}, TRUE, 5},   // the window's ends do not count
  };
  for (const Case& c : cases) {
    ScriptedFlexo d;
    // In emulation the wait would end after one reading and the script would not be used up.
    d.SetEmulation(FALSE);
    d.speeds = c.speeds;
    EXPECT_EQ(d.WaitForDrumSpeed(40, 0), c.result);
    EXPECT_EQ(d.speedReads, c.reads);
  }
}

TEST_F(ChainTest, SpeedWaitGivesUpAfter1240RoundsOfAQuarterSecond) {
  CHwFlexoQOR d;
  d.SetEmulation(FALSE);
  SetFault([](iocards::Faults& f) { f.drumNoSpeed = true; });
  HDWSETUP_SetSetupValue(SETUP_DRIVE_SPEED_MAX, 1200.0);
  ASSERT_EQ(d.DrumOn(300), TRUE);
  // Cleared after the drum start, so that the Gs count covers the wait alone. 1240 rounds of 250
  // ms add up to 310 s.
  iocards::sim::ClearRecords();
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(d.WaitForDrumSpeed(300, 0), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_SPEED_NOT_REACHED);
  EXPECT_EQ(CountSent("Gs"), 1240);
  EXPECT_GE(winsys::NowMs() - start, 1240u * 250u);
  EXPECT_NE(Log().find("Speed not reached \n"), std::string::npos);
}

TEST_F(ChainTest, SpeedWaitStopsOnAPendingError) {
  ScriptedFlexo d;
  d.SetEmulation(FALSE);
  d.speeds = {0, 0, 0};
  // Raised before the wait begins. The wait takes one reading, then sees the error and gives up,
  // and it must not replace the user's stop with ERR_SPEED_NOT_REACHED.
  ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
  EXPECT_EQ(d.WaitForDrumSpeed(300, 0), FALSE);
  EXPECT_EQ(d.speedReads, 1u);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_USER_STOP);
}

TEST_F(ChainTest, PllWaitCountsThreeHitsThenSettles) {
  ScriptedFlexo d;
  d.SetEmulation(FALSE);
  // Readings 1, 2 and 5 are the hits; the two misses between them do not reset the count. Five
  // readings have four pauses between them, and eight more rounds follow to settle, 3 s together.
  d.locks = {TRUE, TRUE, FALSE, FALSE, TRUE};
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(d.WaitForPLL(), TRUE);
  EXPECT_EQ(d.lockReads, 5u);
  // Four quarter-second rounds before the third hit, then eight to settle.
  EXPECT_GE(winsys::NowMs() - start, 12u * 250u);
}

TEST_F(ChainTest, StopWhileThePllSettlesIsNoLock) {
  ScriptedFlexo d;
  d.SetEmulation(FALSE);
  d.locks = {TRUE, TRUE, TRUE};
  // The third reading completes the count and raises the stop at the same moment, so the stop
  // falls into the settling time. Three hits alone must not be reported as a lock.
  d.stopAtLockRead = 3;
  EXPECT_EQ(d.WaitForPLL(), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_USER_STOP);
  EXPECT_EQ(Log().find("CHwTarn::WaitForPLL correct finished"), std::string::npos);
}

TEST_F(ChainTest, PllWaitGivesUpAfter240Rounds) {
  CHwFlexoQOR d;
  d.SetEmulation(FALSE);
  SetFault([](iocards::Faults& f) { f.pllNoLock = true; });
  iocards::sim::ClearRecords();
  EXPECT_EQ(d.WaitForPLL(), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_PLL_NOT_LOCKED);
  // One question to the card per round; at a quarter second each, the wait gives up after about a
  // minute.
  EXPECT_EQ(CountCalls("MBUTarn_IsPLLInRange"), 240);
}

TEST_F(ChainTest, WaitsEndAfterOneRoundInEmulation) {
  // The empty scripts deliver 0 rpm and no lock, yet both waits return TRUE: in emulation a single
  // reading is taken and its value does not matter.
  ScriptedFlexo d;
  d.SetEmulation(TRUE);
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(d.WaitForDrumSpeed(300, 0), TRUE);
  EXPECT_EQ(d.WaitForPLL(), TRUE);
  // Checked before StartingUp, which could take further readings of its own.
  EXPECT_EQ(d.speedReads, 1u);
  EXPECT_EQ(d.lockReads, 1u);
  EXPECT_EQ(d.StartingUp(3.0, 0.0, 600.0), TRUE);
  EXPECT_LT(winsys::NowMs() - start, 250u);  // no sleep at all
}

TEST_F(ChainTest, StartingUpRefusesACircumferenceOfZeroOrLess) {
  CHwFlexoQOR d;
  d.SetEmulation(TRUE);
  // NaN compares false with everything, so a plain test for less than or equal to 0 would let it
  // through. The check has to reject it as well, before anything is sent.
  for (double circumference : {0.0, -600.0, std::nan("")}) {
    ORVERROR_ClearError();
    EXPECT_EQ(d.StartingUp(3.0, 0.0, circumference), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_VALUE_OUT_OF_RANGE);
  }
  EXPECT_TRUE(iocards::sim::Commands().empty());
  // Far beyond 16 bits the rpm saturates instead of wrapping.
  ORVERROR_ClearError();
  HDWSETUP_SetSetupValue(SETUP_DRIVE_SPEED_MAX, 1200.0);
  // The resulting rpm is far above what a WORD holds. Converting such a double directly is
  // undefined in C++, so it has to be limited to 65535 first.
  EXPECT_EQ(d.StartingUp(1e9, 0.0, 1.0), TRUE);
  EXPECT_NE(Log().find("SetSpeed 65535 on DRIVE-Card"), std::string::npos);
}

TEST_F(ChainTest, StartDelaysComeFromTheSetupListOrTheClassTable) {
  // The list has 13 entries, one per 100 rpm: 550 rpm takes the entry at index 5, which is 6 in
  // the first case. Standstill gives 0 whatever the first entry says. A list that is too short is
  // replaced as a whole by the class table, where index 5 holds 11. An after of nullptr means the
  // stored text stays as it is.
  struct Case {
    const char* stored;
    WORD rpm;
    WORD delay;
    const char* after;  // setup 72 afterwards
    bool shortLogged;
  } cases[] = {
      {"1,2,3,4,5,6,7,8,9,10,11,12,13", 550, 6, "1,2,3,4,5,6,7,8,9,10,11,12,13", false},
      {"1 2;3, 4 5 6 7 8 9 10 11 12 13", 1299, 13, nullptr, false},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13", 5000, 13, nullptr, false},  // beyond the table: its last entry
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14", 0, 0, nullptr, false},
      {"1,2,3,4,5,6,7,8,9,10,11,12", 550, 11, "8,8,8,8,9,11,13,15,18,20,21,22,23", true},
      {"7", 550, 11, "8,8,8,8,9,11,13,15,18,20,21,22,23", false},
      {"x,4,5", 1200, 23, "8,8,8,8,9,11,13,15,18,20,21,22,23", true},  // no number at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    HDWSETUP_SetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, c.stored);
    std::string marker = std::string("---- ") + c.stored;
    ORVERROR_WriteToLOGFile("%s\n", marker.c_str());
    CHwTarn tarn;
    EXPECT_EQ(tarn.GetStartDelay(c.rpm), c.delay);
    char text[64] = {};
    HDWSETUP_GetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, text, sizeof text);
    EXPECT_STREQ(text, c.after ? c.after : c.stored);
    std::string log = Log();
    // Searches from this case's marker onwards, because the log still holds messages from earlier
    // cases. The single number 7 is replaced without the message, unlike the list of twelve.
    EXPECT_EQ(log.find("String zu kurz\n", log.rfind(marker)) != std::string::npos, c.shortLogged);
  }
  HDWSETUP_SetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, "");
  CHwTuTarn tu;
  // CHwTuTarn brings its own table: index 7 holds 10 here and 15 in CHwTarn's.
  EXPECT_EQ(tu.GetStartDelay(700), 10);
  char text[64] = {};
  HDWSETUP_GetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, text, sizeof text);
  EXPECT_STREQ(text, "8,8,8,8,9,9,10,10,11,11,12,12,12");
}

TEST_F(ChainTest, DelayWaitScalesByTheSpeedChangeAndNeverDividesByZero) {
  // The same entry throughout, so the full delay is 4 s at any speed above 0 and the cases differ
  // only in the speed change.
  HDWSETUP_SetSetupValueEx(SETUP_DRUM_SPEED_DELAYS, "4,4,4,4,4,4,4,4,4,4,4,4,4");
  struct Case {
    WORD rpm, previous;
    double maxRpm;
    uint64_t waitMs;
  } cases[] = {
      {300, 0, 1000, 4000},    // from standstill: the full delay
      {300, 200, 1000, 1000},  // 2 x 100 x 4 / 1000 = 0.8 s, in quarter seconds
      {300, 200, 0, 4000},     // no highest speed set: as from standstill
      {0, 0, 1000, 0},
  };
  for (const Case& c : cases) {
    HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MAX, c.maxRpm);
    CHwTarn tarn;
    tarn.SetEmulation(FALSE);
    uint64_t start = winsys::NowMs();
    EXPECT_EQ(tarn.WaitForDrumSpeed(c.rpm, c.previous), TRUE);
    uint64_t waited = winsys::NowMs() - start;
    EXPECT_GE(waited, c.waitMs) << c.rpm << " " << c.previous;
    // The upper bound is less than one quarter-second round, so a wait that runs a single round
    // too long fails. The 0.8 s of the second case has to be rounded up to four rounds, 1000 ms.
    EXPECT_LT(waited, c.waitMs + 100) << c.rpm << " " << c.previous;
  }
  // A stop ends the delay.
  CHwTarn tarn;
  tarn.SetEmulation(FALSE);
  HDWSETUP_SetSetupValue(SETUP_DRUM_RPM_MAX, 1000);
  ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(tarn.WaitForDrumSpeed(300, 0), FALSE);
  // Leaves room for one quarter-second round at most, against the 4 s the full delay would take.
  EXPECT_EQ(winsys::NowMs() - start < 300, true);
}

TEST_F(ChainTest, MachineOnStartsTheCardsAndAlwaysLeavesTheDrumStoppedAndTheShutterClosed) {
  {
    CHwFlexoQOR d;
    d.SetEmulation(FALSE);
    ASSERT_EQ(d.MaschineEin(), TRUE);
    // The complete start sequence. So and Bc close it and return in the failing case below,
    // because they must be sent however the start went.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Dk", "Qu", "So", "Bc"}));
    EXPECT_FALSE(ORVERROR_IsError());
  }
  iocards::sim::ClearRecords();
  {
    // The first exchange ("Dk") fails: the electronics are not on.
    CHwFlexoQOR d;
    d.SetEmulation(FALSE);
    SetFault([](iocards::Faults& f) { f.transmissionErrors = 1; });
    EXPECT_EQ(d.MaschineEin(), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_MACHINE_ON);
    // After the failed Dk the start is broken off and Qu is left out, but So and Bc still go out
    // and the drive stays at 0 V. The error reported is ERR_MACHINE_ON.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Dk", "So", "Bc"}));
    EXPECT_EQ(iocards::sim::DriveVoltage(), 0.0);
    EXPECT_NE(Log().find("Error in CHwTarn InitElectronik \n"), std::string::npos);
  }
}

TEST_F(ChainTest, PulseMeasurementModes) {
  CHwFlexoQOR d;
  d.SetEmulation(TRUE);
  DWORD pulses = 0;
  EXPECT_EQ(d.GetEncoderPulsesMode(1, &pulses), TRUE);
  // Mode 1 returns a number fixed per class, 7777 here and 5000 for CHwTarn.
  EXPECT_EQ(pulses, 7777u);
  EXPECT_EQ(d.GetFLCPulsesMode(0, &pulses), TRUE);
  // Dn is the sole command so far, which also shows that mode 1 above sent nothing.
  EXPECT_EQ(Sent(), std::vector<std::string>{"Dn"});
  EXPECT_EQ(d.GetFLCPulsesMode(2, &pulses), TRUE);
  EXPECT_EQ(CountSent("Do"), 1);
  // A mode outside the known ones is not treated as a failure; the result merely has to differ
  // from FALSE.
  EXPECT_NE(d.GetEncoderPulsesMode(9, &pulses), FALSE);
  CHwTarn tarn;
  EXPECT_EQ(tarn.GetEncoderPulsesMode(1, &pulses), TRUE);
  EXPECT_EQ(pulses, 5000u);

  // Mode 0 waits ten half seconds unless stopped.
  d.SetEmulation(FALSE);
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(d.GetEncoderPulsesMode(0, &pulses), TRUE);
  EXPECT_GE(winsys::NowMs() - start, 5000u);
  ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
  EXPECT_EQ(d.GetEncoderPulsesMode(0, &pulses), FALSE);
  EXPECT_NE(Log().find("in CDevice CheckKeyboard aborted \n"), std::string::npos);

  // A lost drum start is a failed measurement, reported at once.
  ORVERROR_ClearError();
  SetFault([](iocards::Faults& f) { f.transmissionErrors = -1; });
  start = winsys::NowMs();
  EXPECT_EQ(d.GetEncoderPulsesMode(0, &pulses), FALSE);
  // Shorter than one of the half-second steps, so the failure must be returned before the first of
  // them is waited out.
  EXPECT_LT(winsys::NowMs() - start, 500u);
  EXPECT_EQ(Sent().back(), "Dn");
}

}  // namespace
