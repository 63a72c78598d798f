/*
 * Runs three device classes, and the turn-off wait through the driver, against a simulated card.
 * Each test shapes the card with a status word or an injected fault, calls one operation and then
 * compares its result with the commands recorded by Sent(), the log and the time that passed on
 * winsys::NowMs(). The recorded commands pile up over a whole test, so the expected lists cover
 * each call since its start or since the last ClearRecords(). The pending error is shared state as
 * well: a stop set before a call makes the next wait give up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/chw_flexo_qor.h"
#include "device/chw_multibeam.h"
#include "device/chw_tu_vesk.h"
#include "device/chw_vaj_vesk.h"
#include "device_fixture.h"
#include "orv/machine_records.h"
#include "rigcore/rigcore.h"
#include "winsys/winsys.h"

namespace {

using namespace rigcore;

class VeskClassTest : public rigtest::DeviceTest {};

// Picks the focus voltages out of the card's call trace in the order they were set, as the text
// the trace holds.
std::vector<std::string> FocusVoltages() {
  std::vector<std::string> volts;
  // A match at position 0 is a test for the prefix, which is 28 characters long with its trailing
  // blank. That is why substr(28) below leaves just the argument, such as "3.00"; a changed name
  // needs a changed 28.
  for (const auto& entry : iocards::sim::CallTrace())
    if (entry.rfind("DCATarn_SetLDKFokusspannung ", 0) == 0) volts.push_back(entry.substr(28));
  return volts;
}

TEST_F(VeskClassTest, VeskRepeatPositionWaitsForTheHeadAndSeesAStop) {
  CHwTuVesk d;
  d.SetEmulation(FALSE);
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(d.SetRapportPos(TRUE), TRUE);
  EXPECT_GE(winsys::NowMs() - start, 1000u);
  EXPECT_EQ(d.SetRapportPos(FALSE), TRUE);
  // TRUE sends "Ro" and FALSE sends "Ep", one command for each call.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Ro", "Ep"}));
  EXPECT_NE(Log().find("wait for repeat front/back correct finished \n"), std::string::npos);

  // A head still on its way and a stop: the wait ends at once.
  ASSERT_EQ(IODVesk_RepSendTxt("Fp999999"), TRUE);
  ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
  start = winsys::NowMs();
  EXPECT_EQ(d.SetRapportPos(TRUE), FALSE);
  // The wait tests give ten seconds for 400000 steps, so 999999 steps would take about 25; less
  // than two seconds shows that the stop ended the wait, not the arrival.
  EXPECT_LT(winsys::NowMs() - start, 2000u);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_USER_STOP);

  // A failed command is not waited for.
  ORVERROR_ClearError();
  // The earlier stop is cleared first, so the FALSE below comes from the lost command alone.
  SetFault([](iocards::Faults& f) { f.transmissionErrors = 1; });
  start = winsys::NowMs();
  EXPECT_EQ(d.SetRapportPos(TRUE), FALSE);
  EXPECT_LT(winsys::NowMs() - start, 100u);
}

TEST_F(VeskClassTest, ExposerLineHasNoSuctionRepeatOrLensOperations) {
  CHwVajVesk d;
  d.SetEmulation(FALSE);
  // The 9s are markers: a refused call must leave both outputs as they were.
  WORD value = 9, level = 9;
  EXPECT_EQ(d.GetAbsaugValue(&value, &level), FALSE);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(level, 9);
  int32_t steps = 0;
  EXPECT_EQ(d.SetRapportPos(TRUE), FALSE);
  EXPECT_EQ(d.SetCalibParam(100, 120, 1000), FALSE);
  EXPECT_EQ(d.CPH_WEM_CalibrateHead(&steps), FALSE);
  EXPECT_EQ(d.CPH_WEM_MoveHeadMM(2.0, 0), FALSE);
  EXPECT_EQ(d.SetEngrFokus(100, 0, 0, 0), FALSE);
  EXPECT_EQ(d.IsHeadMovePossible(), TRUE);
  EXPECT_TRUE(Sent().empty());
  // The software shutter's follow-up answers 0.
  EXPECT_EQ(d.SetShutterOpen(TRUE), FALSE);
  EXPECT_EQ(d.SetLaserPowerOn(TRUE), TRUE);
  // Only the laser command is listed, so the shutter call before it sent nothing.
  EXPECT_EQ(Sent(), std::vector<std::string>{"Ln"});
}

TEST_F(VeskClassTest, ExposerPressureWaitsASecondOnlyWhenItWasOff) {
  CHwVajVesk d;
  d.SetEmulation(FALSE);
  iocards::sim::SetStatusWord(0x2001);  // bit 5 clear: pressure off
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(d.SetFixrolScreenPressureOn(TRUE), TRUE);
  EXPECT_GE(winsys::NowMs() - start, 1000u);
  // 0x2021 is 0x2001 with bit 5 (0x20) set, which means the pressure is on already.
  iocards::sim::SetStatusWord(0x2021);
  start = winsys::NowMs();
  EXPECT_EQ(d.SetFixrolScreenPressureOn(TRUE), TRUE);
  EXPECT_LT(winsys::NowMs() - start, 100u);
  EXPECT_EQ(d.SetFixrolScreenPressureOn(FALSE), TRUE);
  // Both switch-on calls send "St" and "Bu"; a pressure that is already on saves the wait, not the
  // command.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"St", "Bu", "St", "Bu", "Di"}));
}

TEST_F(VeskClassTest, MultibeamPressureRampsToTenVoltsUnlessStopped) {
  CHwMultibeam d;
  d.SetEmulation(FALSE);
  iocards::sim::SetStatusWord(0xA801);  // bit 8 clear: pressure off
  EXPECT_EQ(d.SetFixrolScreenPressureOn(TRUE), TRUE);
  std::vector<std::string> ramp = {"0.00", "1.00", "2.00", "3.00", "4.00", "5.00",
                                   "6.00", "7.00", "8.00", "9.00", "10.00"};
  EXPECT_EQ(FocusVoltages(), ramp);
  // Drops the first ramp and its commands, so the lists below start with the second call.
  iocards::sim::ClearRecords();
  iocards::sim::SetStatusWord(0xA901);  // on already: no ramp
  EXPECT_EQ(d.SetFixrolScreenPressureOn(TRUE), TRUE);
  EXPECT_TRUE(FocusVoltages().empty());
  EXPECT_EQ(d.SetFixrolScreenPressureOn(FALSE), TRUE);
  // Switching off sets 0.00 in one step, without a ramp down.
  EXPECT_EQ(FocusVoltages(), std::vector<std::string>{"0.00"});
  EXPECT_EQ(Sent(), (std::vector<std::string>{"St", "Bu", "Di"}));
}

TEST_F(VeskClassTest, MultibeamShutterKeepsItsStateAfterSuccess) {
  CHwMultibeam d;
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(d.SetShutterOpen(TRUE), TRUE);
  EXPECT_GE(winsys::NowMs() - start, 100u);
  EXPECT_EQ(d.SetShutterOpen(TRUE), TRUE);
  SetFault([](iocards::Faults& f) { f.transmissionErrors = 1; });
  EXPECT_EQ(d.SetShutterOpen(FALSE), FALSE);
  // The failed close left the remembered state at open, so this call has nothing to do; "Bc" is in
  // the list although it was lost.
  EXPECT_EQ(d.SetShutterOpen(TRUE), TRUE);  // still open: nothing sent
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Bo", "Bc"}));
  EXPECT_NE(Log().find("CHwMultibeam::SetShutterOpen 'open' \n"), std::string::npos);
}

TEST_F(VeskClassTest, TurnOffWaitIsBoundedAndEndsOnAStop) {
  // Through the driver: the wait also asks its head motor whether it stands.
  ASSERT_EQ(RIGCORE_InitMaschinenType(SMASCHINENTYPE{2, 0, 6, 37}, FALSE), TRUE);
  EXPECT_EQ(RIGCORE_WaitForTurnOffPossible(), TRUE);
  EXPECT_FALSE(ORVERROR_IsError());
  SetFault([](iocards::Faults& f) { f.turnOffRefused = true; });
  uint64_t start = winsys::NowMs();
  EXPECT_EQ(RIGCORE_WaitForTurnOffPossible(), FALSE);
  EXPECT_EQ(ORVERROR_GetLastError(), ERR_DEVICE_NOT_READY) << "a timeout is not the operator's stop";
  EXPECT_GE(winsys::NowMs() - start, 120000u);
  ORVERROR_ClearError();
  // The card still refuses the turn-off here, so only the pending stop can end this wait early.
  ORVERROR_SetLastDebugError(ERR_USER_STOP, 0, "test", 0);
  start = winsys::NowMs();
  EXPECT_EQ(RIGCORE_WaitForTurnOffPossible(), FALSE);
  EXPECT_LT(winsys::NowMs() - start, 10u);
  RIGCORE_ClearMaschinenType();
}

}  // namespace
