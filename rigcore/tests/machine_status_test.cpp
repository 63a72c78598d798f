/*
 * Checks what the driver makes of the machine's state: status word, readiness, suction, lamps,
 * shutter, pressure and displays. The status rules and the suction formula are fed tables of
 * values; the other tests run a device on the simulated machine or in emulation, change status
 * word, answers or faults, and compare results, the last error and the commands sent. A device
 * keeps lamp, shutter and pressure states between calls and skips some commands that would change
 * nothing, so the order of calls within a test matters. Faults stay set until changed, except that
 * transmission errors are used up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "device/chw_flexo_qor.h"
#include "device/chw_tu_vesk.h"
#include "device/status_rules.h"
#include "device/suction.h"
#include "device_fixture.h"
#include "emulated_values.h"
#include "rigcore/rigcore.h"
#include "winsys/winsys.h"

namespace {

using namespace rigcore;

class StatusTest : public rigtest::DeviceTest {
 protected:
  // ASSERT_EQ in a helper returns from the helper alone, so a failed start is reported but the
  // test goes on. Clearing the records drops the commands of the start itself, so a test counts
  // from its own first call.
  void StartDriver(BOOL emulation = FALSE) {
    ASSERT_EQ(RIGCORE_InitMaschinenType(SMASCHINENTYPE{2, 0, 6, 37}, emulation), TRUE);
    iocards::sim::ClearRecords();
  }
  ~StatusTest() override { RIGCORE_ClearMaschinenType(); }
};

// Spreads the word into one int per bit, lowest bit first, as the rules read it. The four entries
// beyond bit 15 stay 0.
std::vector<int> Bits(unsigned word) {
  std::vector<int> values(20, 0);
  for (int bit = 0; bit < 16; ++bit) values[bit] = (word >> bit) & 1;
  return values;
}

// Each machine has its own rules, and the first that applies wins. For the flexo, 0x0806 sets bits
// 1, 2 and 11: bit 1 names error 2150 before bit 2 can name the cover hood. A rule can also ask
// for a clear bit: 0x0000 lacks bit 11 and gives 2131, while 0x0100 lacks it too but stops
// earlier, at bit 8.
TEST(StatusRulesTest, FirstRuleThatAppliesNamesTheError) {
  struct Case {
    StatusRules (*rules)();
    unsigned word;
    DWORD code;
  } cases[] = {
      // Flexo: a quiet word has bit 11 set.
      {StatusRulesFlexoQOR, 0x0801, 0},
      {StatusRulesFlexoQOR, 0x0803, ERR_MACHINE_STATUS_2150},
      {StatusRulesFlexoQOR, 0x0804, ERR_STATUS_COVER_HOOD},
      {StatusRulesFlexoQOR, 0x0820, ERR_MACHINE_STATUS_2128},
      {StatusRulesFlexoQOR, 0x0840, ERR_STATUS_COMPRESSED_AIR},
      {StatusRulesFlexoQOR, 0x0880, ERR_STATUS_TRANSMISSION},
      {StatusRulesFlexoQOR, 0x0900, ERR_STATUS_WATER_COOLING},
      {StatusRulesFlexoQOR, 0x0A00, ERR_STATUS_LASER_SECURITY},
      {StatusRulesFlexoQOR, 0x0C00, ERR_MACHINE_STATUS_2131},
      {StatusRulesFlexoQOR, 0x0000, ERR_MACHINE_STATUS_2131},
      {StatusRulesFlexoQOR, 0xF818, 0},  // bits 3, 4 and 12 to 15 name nothing here
      {StatusRulesFlexoQOR, 0x0806, ERR_MACHINE_STATUS_2150},  // in the rules' order
      {StatusRulesFlexoQOR, 0x0860, ERR_MACHINE_STATUS_2128},
      {StatusRulesFlexoQOR, 0x0E00, ERR_STATUS_LASER_SECURITY},
      {StatusRulesFlexoQOR, 0x0100, ERR_STATUS_WATER_COOLING},  // before the bit 11 rule
      // Multibeam: quiet with bits 11, 13 and 15 set.
      {StatusRulesMultibeam, 0xA800, 0},
      {StatusRulesMultibeam, 0xA808, ERR_MACHINE_STATUS_2129},
      {StatusRulesMultibeam, 0xA820, 0},  // no suction bit here
      {StatusRulesMultibeam, 0xB800, ERR_MACHINE_STATUS_2127},
      {StatusRulesMultibeam, 0x8800, ERR_MACHINE_STATUS_2127},
      {StatusRulesMultibeam, 0xE800, ERR_MACHINE_STATUS_2132},
      {StatusRulesMultibeam, 0x2800, ERR_MACHINE_STATUS_2132},
      {StatusRulesMultibeam, 0x1000, ERR_MACHINE_STATUS_2131},
      {StatusRulesMultibeam, 0xAC40, ERR_STATUS_COMPRESSED_AIR},
      // Exposer line: quiet with bit 13 set.
      {StatusRulesVajVesk, 0x2000, 0},
      {StatusRulesVajVesk, 0x2002, 0},
      {StatusRulesVajVesk, 0x2008, ERR_MACHINE_STATUS_2123},
      {StatusRulesVajVesk, 0x2200, ERR_NO_SCREEN_MOUNTED},
      {StatusRulesVajVesk, 0x3000, ERR_MACHINE_STATUS_2127},
      {StatusRulesVajVesk, 0x0000, ERR_MACHINE_STATUS_2127},
      {StatusRulesVajVesk, 0x2204, ERR_STATUS_COVER_HOOD},
      // Tu Vesk.
      {StatusRulesTuVesk, 0xA800, 0},
      {StatusRulesTuVesk, 0xA802, ERR_MACHINE_STATUS_2128},
      {StatusRulesTuVesk, 0xA810, ERR_MACHINE_STATUS_2130},
      {StatusRulesTuVesk, 0xA820, ERR_NO_SCREEN_MOUNTED},
      {StatusRulesTuVesk, 0xAC00, ERR_MACHINE_STATUS_2131},
      {StatusRulesTuVesk, 0xA000, ERR_MACHINE_STATUS_2131},
      {StatusRulesTuVesk, 0x8800, ERR_MACHINE_STATUS_2127},
      {StatusRulesTuVesk, 0x2800, ERR_MACHINE_STATUS_2132},
      {StatusRulesTuVesk, 0xA830, ERR_MACHINE_STATUS_2130},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusErrorFor(c.rules(), Bits(c.word).data()), c.code) << std::hex << c.word;
  }
  // Only a value of exactly 1 is a set bit.
  std::vector<int> odd = Bits(0x0801);
  // Bit 2 would name the cover hood if it held 1; with 2 it counts as not set.
  odd[2] = 2;
  EXPECT_EQ(StatusErrorFor(StatusRulesFlexoQOR(), odd.data()), 0u);
  EXPECT_EQ(StatusErrorFor(StatusRulesFlexoQOR(), nullptr), 0u);
}

TEST_F(StatusTest, ReadinessFallsBackOnTheStatusWordAndNamesTheCause) {
  StartDriver();
  EXPECT_EQ(RIGCORE_GetDeviceReady(), TRUE);
  EXPECT_TRUE(iocards::sim::Commands().empty());  // the I/O card said ready

  SetFault([](iocards::Faults& f) { f.deviceNotReady = true; });
  // With the card saying not ready, St is asked and bit 0 decides. If that bit is clear too,
  // ERR_DEVICE_NOT_READY is recorded and St is asked again for the cause, hence one St for a ready
  // device and two otherwise. 0x0000 gives 2131 because the flexo expects bit 11 set.
  struct Case {
    uint16_t word;
    BOOL ready;
    DWORD error;  // 0: none pending
  } cases[] = {
      {0x0001, TRUE, 0},                        // bit 0 says ready
      {0x0800, FALSE, ERR_DEVICE_NOT_READY},    // no status error: 2108 stays
      {0x0804, FALSE, ERR_STATUS_COVER_HOOD},   // recorded after 2108
      {0x0000, FALSE, ERR_MACHINE_STATUS_2131},
  };
  for (const Case& c : cases) {
    ORVERROR_ClearError();
    iocards::sim::ClearRecords();
    iocards::sim::SetStatusWord(c.word);
    EXPECT_EQ(RIGCORE_GetDeviceReady(), c.ready) << c.word;
    EXPECT_EQ(ORVERROR_IsError() ? ORVERROR_GetLastError() : 0u, c.error) << c.word;
    EXPECT_EQ(CountSent("St"), c.ready ? 1 : 2) << c.word;
  }
  // An unreadable status word names no cause: the not-ready error stays.
  ORVERROR_ClearError();
  // Two errors, one for each reading of St; after a single error the second reading would get
  // through and could name a cause.
  SetFault([](iocards::Faults& f) { f.transmissionErrors = 2; });
  EXPECT_EQ(RIGCORE_GetDeviceReady(), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_DEVICE_NOT_READY);
  SetFault([](iocards::Faults& f) { f.transmissionErrors = 0; });
  // Not ready stops a drum start before anything turns.
  ORVERROR_ClearError();
  iocards::sim::ClearRecords();
  EXPECT_EQ(RIGCORE_StartingUp(3.0, 0.0, 600.0), FALSE);
  EXPECT_EQ(CountSent("Sa"), 0);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_MACHINE_STATUS_2131);
}

TEST_F(StatusTest, CoolingChecksNeverAskForAPauseAndSwitchTheLaserPowerOn) {
  int state[2] = {5, 5};
  EXPECT_EQ(RIGCORE_CheckSystemStatus(1, 0), TRUE);  // no device
  EXPECT_EQ(RIGCORE_CheckCoolingWaterFlow(state, 0), FALSE);
  EXPECT_EQ(RIGCORE_GetCoolingWaterTemperature(state), FALSE);
  EXPECT_EQ(RIGCORE_CheckForPauseBecauseOfWaterORTemperature(), FALSE);
  StartDriver();
  EXPECT_EQ(RIGCORE_CheckForPauseBecauseOfWaterORTemperature(), TRUE);
  for (auto call : {RIGCORE_GetCoolingWaterTemperature, RIGCORE_GetCoolingWaterFlow}) {
    state[0] = state[1] = 5;
    EXPECT_EQ(call(state), TRUE);
    EXPECT_EQ(state[0], 0);
    EXPECT_EQ(state[1], 0);
  }
  for (auto call : {RIGCORE_CheckCoolingWaterTemperature, RIGCORE_CheckCoolingWaterFlow}) {
    state[0] = state[1] = 5;
    EXPECT_EQ(call(state, 3), TRUE);
    EXPECT_EQ(state[0] + state[1], 0);
  }
  EXPECT_EQ(RIGCORE_CheckSystemStatus(0, 0), TRUE);
  EXPECT_EQ(RIGCORE_SetLaserPowerOn(FALSE), TRUE);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Ln", "Lf"}));
  // The laser power reports its command's result.
  SetFault([](iocards::Faults& f) { f.transmissionErrors = 1; });
  EXPECT_EQ(RIGCORE_CheckSystemStatus(0, 0), FALSE);
}

TEST(SuctionTest, FormulaShowsTheLimitsAt90And10) {
  // With limits 160 and 255 a fifth of the span is 19. In the top fifth 250 gives 80 + (250 - 255
  // + 19) x 10 / 19 = 87 in whole numbers, shown as 100 - 87 = 13. Below the lower limit 80 gives
  // 80 x 10 / 160 = 5, shown as 95. The level is 2 on the upper limit and outside both, but 1 on
  // the lower limit.
  struct Case {
    int measured, upper, lower;
    WORD value, level;
  } cases[] = {
      {222, 255, 160, 65, 0},  // the emulated machine's values
      {160, 255, 160, 90, 1},  // lower limit
      {255, 255, 160, 10, 2},  // upper limit
      {0, 255, 160, 100, 2},
      {80, 255, 160, 95, 2},
      {170, 255, 160, 85, 1},
      {250, 255, 160, 13, 1},
      {999, 255, 160, 0, 2},   // far beyond: stays on the scale
      {500, 0, 0, 0, 2},       // limits unread: no division by zero
      {5, 0, 0, 5, 2},
      {200, 100, 150, 0, 2},   // limits the wrong way round
  };
  for (const Case& c : cases) {
    SuctionDisplay d;
    ASSERT_TRUE(SuctionToDisplay({c.measured, c.upper, c.lower}, &d)) << c.measured;
    EXPECT_EQ(d.value, c.value) << c.measured << " " << c.upper << " " << c.lower;
    EXPECT_EQ(d.level, c.level) << c.measured << " " << c.upper << " " << c.lower;
  }
  SuctionDisplay d;
  EXPECT_FALSE(SuctionToDisplay({-13, 255, 160}, &d));
  EXPECT_FALSE(SuctionToDisplay({100, 255, 1000}, &d));
  int n = 0;
  EXPECT_TRUE(ThreeDigits("042", &n));
  EXPECT_EQ(n, 42);
  for (const char* bad : {"?#", "12", "1a3", "", " 12"}) EXPECT_FALSE(ThreeDigits(bad, &n)) << bad;
}

TEST_F(StatusTest, SuctionIsReadFromTheControllerAndGarbledAnswersAreRefused) {
  StartDriver();
  WORD value = 1, level = 1;
  ASSERT_EQ(RIGCORE_GetAbsaugValue(&value, &level), TRUE);
  EXPECT_EQ(value, 65);
  EXPECT_EQ(level, 0);
  // Tv asks for the measured value, Rv for the upper limit and Rx for the lower one.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Tv", "Rv", "Rx"}));

  for (const char* garbled : {"?#", "2", "2x2"}) {
    iocards::sim::SetAnswer("Tv", garbled);
    value = level = 7;
    EXPECT_EQ(RIGCORE_GetAbsaugValue(&value, &level), FALSE) << garbled;
    // A garbled measurement leaves the caller's value as it was, unlike the pending error at the
    // end of this test, which sets it to 0.
    EXPECT_EQ(value, 7);
  }
  // An unreadable limit counts as 0, as an unread one does.
  iocards::sim::SetAnswer("Tv", "222");
  iocards::sim::SetAnswer("Rx", "?#");
  EXPECT_EQ(RIGCORE_GetAbsaugValue(&value, &level), TRUE);
  EXPECT_EQ(level, 1);
  // With the lower limit at 0 a fifth of the span is 255 / 5 = 51, and 222 falls in the top one:
  // 18 x 10 / 51 = 3, so the display shows 100 - 83 = 17.
  EXPECT_EQ(value, 100 - (80 + (222 - 255 + 51) * 10 / 51));

  ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
  iocards::sim::ClearRecords();
  EXPECT_EQ(RIGCORE_GetAbsaugValue(&value, &level), FALSE);
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(iocards::sim::Commands().empty());
}

TEST_F(StatusTest, EmulatedSuctionShowsTheFixedValues) {
  StartDriver(TRUE);
  WORD value = 0, level = 9;
  ASSERT_EQ(RIGCORE_GetAbsaugValue(&value, &level), TRUE);
  EXPECT_EQ(value, 65);
  EXPECT_EQ(level, 0);
}

TEST_F(StatusTest, VeskSuctionIsTwoDigitsTimesSix) {
  CHwTuVesk d;
  d.SetEmulation(FALSE);
  // The level follows from the product: 30 is level 0, 36 is level 1 and 66 is level 2. A garbled
  // answer sets both outputs to 0, where the flexo device leaves the value alone.
  struct Case {
    const char* answer;
    BOOL ok;
    WORD value, level;
  } cases[] = {{"05", TRUE, 30, 0}, {"06", TRUE, 36, 1}, {"11", TRUE, 66, 2}, {"x1", FALSE, 0, 0}, {"", FALSE, 0, 0}};
  for (const Case& c : cases) {
    iocards::sim::SetAnswer("Ps", c.answer);
    WORD value = 9, level = 9;
    EXPECT_EQ(d.GetAbsaugValue(&value, &level), c.ok) << c.answer;
    EXPECT_EQ(value, c.value) << c.answer;
    EXPECT_EQ(level, c.level) << c.answer;
  }
}

TEST_F(StatusTest, ShutterStateIsKeptOnlyAfterItsCommandWentThrough) {
  StartDriver();
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(RIGCORE_SetShutterOpen(TRUE), TRUE);
  EXPECT_GE(winsys::NowMs() - start, 1000u);
  EXPECT_EQ(RIGCORE_SetShutterOpen(TRUE), TRUE);  // already open: nothing sent
  EXPECT_EQ(RIGCORE_SetShutterOpen(FALSE), TRUE);
  EXPECT_EQ(RIGCORE_SetShutterOpen(FALSE), TRUE);  // closing always sends
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Bo", "Bc", "Bc"}));

  // A failed open leaves the shutter closed, so the next open is sent again.
  iocards::sim::ClearRecords();
  SetFault([](iocards::Faults& f) { f.transmissionErrors = 1; });
  EXPECT_EQ(RIGCORE_SetShutterOpen(TRUE), FALSE);
  EXPECT_EQ(RIGCORE_SetShutterOpen(TRUE), TRUE);
  // Both opens are listed because a command that fails in transmission is still recorded. One
  // transmission error fails one command, so the second open gets through.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Bo", "Bo"}));
}

TEST_F(StatusTest, StatusLampsSendOnlyChanges) {
  EXPECT_EQ(RIGCORE_SetStatusLamp(1, 1), TRUE);  // no device
  StartDriver();
  EXPECT_EQ(RIGCORE_SetStatusLamp(0, 0), TRUE);  // already 0: nothing
  EXPECT_EQ(RIGCORE_SetStatusLamp(1, 1), TRUE);
  EXPECT_EQ(RIGCORE_SetStatusLamp(1, 1), TRUE);
  EXPECT_EQ(RIGCORE_SetStatusLamp(1, 3), TRUE);  // any other state is red
  EXPECT_EQ(RIGCORE_SetStatusLamp(0, 1), TRUE);
  EXPECT_EQ(RIGCORE_SetStatusLamp(7, 1), TRUE);
  // Lamp 1 has two colours and sends a pair for a change: Lr0 with Lg1 for state 1, Lr1 with Lg0
  // for red. Lamp 0 adds Ly1, and the unknown lamp 7 adds nothing.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Lr0", "Lg1", "Lr1", "Lg0", "Ly1"}));

  iocards::sim::ClearRecords();
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(RIGCORE_SetStatusLamp(2, 1), TRUE);
  EXPECT_GE(winsys::NowMs() - start, 1000u);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Lr1", "Ly1", "Lg1", "Lr0", "Ly0", "Lg0"}));
  // The test leaves the kept states of the other lamps alone.
  iocards::sim::ClearRecords();
  EXPECT_EQ(RIGCORE_SetStatusLamp(0, 1), TRUE);
  EXPECT_EQ(RIGCORE_SetStatusLamp(1, 3), TRUE);
  EXPECT_TRUE(Sent().empty());
}

// Picks the voltages out of the card trace. 28 is the length of the call name with its blank, so
// the number and the text must change together.
std::vector<std::string> FocusVoltages() {
  std::vector<std::string> volts;
  for (const auto& entry : iocards::sim::CallTrace())
    if (entry.rfind("DCATarn_SetLDKFokusspannung ", 0) == 0) volts.push_back(entry.substr(28));
  return volts;
}

TEST_F(StatusTest, FlexoPressureRampsTheFocusVoltageToTheProfileValue) {
  winsys::SetRegistryKey("VeldmarkOrv");
  // A tenth of the profile value, in whole volts and at most 10, is the voltage to reach: 25 gives
  // 2, 5 gives 0 and 150 stops at 10. The ramp starts at 0.00 and rises by one volt, with 200 ms
  // for each rise, so the three voltages of the first row take at least 400 ms.
  struct Case {
    int pressure;
    std::vector<std::string> volts;
  } cases[] = {
      {25, {"0.00", "1.00", "2.00"}},
      {5, {"0.00"}},
      {150, {"0.00", "1.00", "2.00", "3.00", "4.00", "5.00", "6.00", "7.00", "8.00", "9.00", "10.00"}},
  };
  StartDriver();
  for (const Case& c : cases) {
    // Written while the driver is already running: the value is read at each switch-on, not kept
    // from the start.
    winsys::WriteProfileInt("Air", "PressureValue", c.pressure);
    iocards::sim::ClearRecords();
    uint64_t start = winsys::NowMs();
    EXPECT_EQ(RIGCORE_SetFixrolScreenPressureOn(TRUE), TRUE);
    EXPECT_EQ(FocusVoltages(), c.volts) << c.pressure;
    EXPECT_GE(winsys::NowMs() - start, 200u * (c.volts.size() - 1));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Xc1", "Yi0"}));
    EXPECT_EQ(RIGCORE_SetFixrolScreenPressureOn(TRUE), TRUE);  // on already: nothing
    EXPECT_EQ(Sent().size(), 2u);
    iocards::sim::ClearRecords();
    EXPECT_EQ(RIGCORE_SetFixrolScreenPressureOn(FALSE), TRUE);
    EXPECT_EQ(FocusVoltages(), std::vector<std::string>{"0.00"});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Xc0", "Yi1"}));
  }
}

TEST_F(StatusTest, FlexoPressureReportsAFailedValveAndTriesAgain) {
  StartDriver();
  // A device next to the driver's own, because the flag is asked on the object. Each device keeps
  // its own pressure flag, which is why the driver's device further down still sends Xc1 and Yi0.
  CHwFlexoQOR own;
  own.SetEmulation(FALSE);
  CHwFlexoQOR* flexo = &own;
  SetFault([](iocards::Faults& f) { f.transmissionErrors = 1; });
  EXPECT_EQ(flexo->SetFixrolScreenPressureOn(TRUE), FALSE);
  // The flag may be set only once the valve commands have gone through; set earlier, it would make
  // the next call send nothing.
  EXPECT_EQ(flexo->IsPressureFlagOn(), FALSE);
  iocards::sim::ClearRecords();
  EXPECT_EQ(flexo->SetFixrolScreenPressureOn(TRUE), TRUE);
  EXPECT_EQ(flexo->IsPressureFlagOn(), TRUE);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Xc1", "Yi0"}));
  // Pressure off before the device goes.
  iocards::sim::ClearRecords();
  RIGCORE_SetFixrolScreenPressureOn(TRUE);
  RIGCORE_ClearMaschinenType();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Xc1", "Yi0", "Xc0", "Yi1"}));
}

TEST_F(StatusTest, ScreenAndFixingRollerPressureNeedAReadyDevice) {
  StartDriver();
  EXPECT_EQ(RIGCORE_SetScreenPressureOn(TRUE), TRUE);  // the flexo ramp, row ignored
  EXPECT_EQ(RIGCORE_SetFixrolPressureOn(TRUE), TRUE);
  EXPECT_EQ(RIGCORE_SetAbsaugOn(TRUE), TRUE);
  EXPECT_EQ(RIGCORE_SetAbsaugOn(FALSE), TRUE);
  EXPECT_EQ(RIGCORE_SetQuit(), TRUE);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Xc1", "Yi0", "Bf", "Wn", "Wo", "Qu"}));
  iocards::sim::ClearRecords();
  SetFault([](iocards::Faults& f) { f.deviceNotReady = true; });
  // 0x0800 names no status error but has bit 0 clear, so neither the card nor the status word
  // reports the device ready.
  iocards::sim::SetStatusWord(0x0800);
  EXPECT_EQ(RIGCORE_SetFixrolPressureOn(TRUE), FALSE);
  EXPECT_EQ(CountSent("Bf"), 0);
  EXPECT_EQ(RIGCORE_SetFixrolPressureOn(FALSE), TRUE);  // switching off needs nothing
  EXPECT_EQ(CountSent("Df"), 1);
}

TEST_F(StatusTest, StartValueFollowsTheInputPort) {
  StartDriver();
  EXPECT_EQ(RIGCORE_GetMinStartValue(1.5, 2.5), 1.5);  // third byte bit 0 clear
  // The length is given because the answer holds a zero byte, at which a plain C string would end.
  iocards::sim::SetAnswer("Ip", std::string("\x04\x00\x01", 3));
  EXPECT_EQ(RIGCORE_GetMinStartValue(1.5, 2.5), 2.5);
  SetFault([](iocards::Faults& f) { f.transmissionErrors = 1; });
  // An input port that cannot be read counts like the set bit: the second value is used.
  EXPECT_EQ(RIGCORE_GetMinStartValue(1.5, 2.5), 2.5);
  EXPECT_EQ(RIGCORE_IsFixrolMounted(), TRUE);
  iocards::sim::SetAnswer("Ip", std::string("\x00\x00\x00", 3));
  EXPECT_EQ(RIGCORE_IsFixrolMounted(), FALSE);
}

TEST_F(StatusTest, LedArrayAndPressureBitFollowTheStatusWord) {
  StartDriver();
  // 0x0321 sets bits 0, 5, 8 and 9, which are the four entries expected as 1; bit 8 also serves
  // the pressure check below.
  iocards::sim::SetStatusWord(0x0321);
  int values[16];
  ASSERT_EQ(RIGCORE_GetButtonLED(values, 16), TRUE);
  std::vector<int> got(values, values + 16);
  EXPECT_EQ(got, (std::vector<int>{1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}));
  CHwFlexoQOR flexo;
  EXPECT_EQ(flexo.IsPressureOn(), TRUE);
  iocards::sim::SetStatusWord(0x0020);
  EXPECT_EQ(flexo.IsPressureOn(), FALSE);  // bit 8 on the flexo machine
  SetFault([](iocards::Faults& f) { f.transmissionErrors = 1; });
  EXPECT_EQ(RIGCORE_GetButtonLED(values, 16), FALSE);
  // Entry 5 was 1 from the first reading, so the 0 shows that a failed reading does not leave the
  // old value standing.
  EXPECT_EQ(values[5], 0);
}

TEST_F(StatusTest, HeadMoveOnTheVeskDeviceStopsOnlyForMissingAir) {
  CHwTuVesk d;
  d.SetEmulation(FALSE);
  EXPECT_EQ(d.IsHeadMovePossible(), TRUE);
  SetFault([](iocards::Faults& f) { f.deviceNotReady = true; });
  // 0xA840 is the quiet word 0xA800 with bit 6, compressed air. 0xA804 below has the cover hood
  // bit instead: the move is allowed and no error may stay pending, although the device is still
  // not ready.
  iocards::sim::SetStatusWord(0xA840);
  EXPECT_EQ(d.IsHeadMovePossible(), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_STATUS_COMPRESSED_AIR);
  iocards::sim::SetStatusWord(0xA804);
  ORVERROR_ClearError();
  EXPECT_EQ(d.IsHeadMovePossible(), TRUE);
  EXPECT_FALSE(ORVERROR_IsError());
  EXPECT_EQ(d.IsPressureOn(), FALSE);
  iocards::sim::SetStatusWord(0xA820);
  EXPECT_EQ(d.IsPressureOn(), TRUE);  // bit 5 on the Vesk devices
}

TEST_F(StatusTest, DisplayTextsAndFrontTest) {
  StartDriver();
  char text[16];
  EXPECT_EQ(RIGCORE_GetDisplayString(2, text, sizeof text), FALSE);
  EXPECT_EQ(RIGCORE_SetDisplayFokus(7), TRUE);
  EXPECT_EQ(RIGCORE_GetDisplayString(4, text, sizeof text), TRUE);
  EXPECT_STREQ(text, "007");
  EXPECT_EQ(RIGCORE_GetDisplayString(1, text, sizeof text), TRUE);
  EXPECT_STREQ(text, "12.3");
  EXPECT_EQ(RIGCORE_GetDisplayString(3, text, sizeof text), TRUE);
  EXPECT_STREQ(text, "123456");
  // The text needs seven characters with its terminator; a buffer that is too small gets an empty
  // string, not a cut one.
  EXPECT_EQ(RIGCORE_GetDisplayString(3, text, 4), FALSE);  // does not fit
  EXPECT_STREQ(text, "");
  ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
  EXPECT_EQ(RIGCORE_GetHour(text, sizeof text), FALSE);
  EXPECT_EQ(RIGCORE_GetDisplayString(3, text, sizeof text), TRUE);  // the display clears the error first

  CHwFlexoQOR d;
  EXPECT_EQ(d.TestFront(), FALSE);
  SetFault([](iocards::Faults& f) { f.stuckSensor = iocards::Sensor::RightSensor; });
  EXPECT_EQ(d.TestFront(), TRUE);
  EXPECT_NE(Log().find("front sensor reached \n"), std::string::npos);
  SetFault([](iocards::Faults& f) { f.stuckSensor = iocards::Sensor::RightSwitch; });
  EXPECT_EQ(d.TestFront(), TRUE);
  EXPECT_NE(Log().find("front switch reached\n"), std::string::npos);
}

// What an emulated machine shows comes from one seeded generator: the same
// seed shows the same sequence, and the sequence still varies.
TEST_F(StatusTest, EmulatedDisplaysAndLedsFollowTheSeed) {
  // Collects 48 texts and then 16 LED values. Their order is part of what is compared, since each
  // draw moves the one generator on.
  auto draw = [] {
    std::vector<std::string> shown;
    char text[16];
    for (int i = 0; i < 16; ++i) {
      RIGCORE_GetDrumSpeedString(text, sizeof text);
      shown.push_back(text);
      RIGCORE_GetCutSpeedString(text, sizeof text);
      shown.push_back(text);
      RIGCORE_GetHour(text, sizeof text);
      shown.push_back(text);
    }
    int leds[16];
    RIGCORE_GetButtonLED(leds, 16);  // without a command channel the LEDs are drawn too
    for (int v : leds) shown.push_back(std::to_string(v));
    return shown;
  };
  auto run = [&](uint32_t seed) {
    StartDriver(TRUE);
    // Seeded after the start, so that values drawn while starting cannot shift the sequence.
    SeedEmulatedValues(seed);
    std::vector<std::string> shown = draw();
    RIGCORE_ClearMaschinenType();
    std::vector<std::string> leds = draw();  // no device: only the LEDs are drawn
    // The second draw goes on from where the first left the generator, without a new seed; its
    // last 16 entries are the LEDs.
    shown.insert(shown.end(), leds.end() - 16, leds.end());
    return shown;
  };
  const std::vector<std::string> first = run(42);
  EXPECT_EQ(run(42), first);
  EXPECT_NE(run(43), first);
  // Both texts of each display and both LED values have to turn up within the draws of seed 42, so
  // a change to the number or order of draws can make this check fail.
  for (const char* text : {"1234", "4321", "12.3", "45.6", "123456", "654321", "0", "1"})
    EXPECT_NE(std::find(first.begin(), first.end(), text), first.end()) << text;
}

}  // namespace
