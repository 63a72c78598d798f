// The operator panel on the emulated machine: one tick of its timer fills
// the lamps, bars and hours; its buttons switch and keep their states.

#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "cylmain/controls/led_control.h"
#include "cylmain/controls/progress_ctrl_x.h"
#include "cylmain/panel/air_pressure_bar.h"
#include "cylmain/panel/disp_vesk.h"
#include "cylmain/panel/disp_vesk_button.h"
#include "emulated_machine.h"
#include "framework/uires_resources.h"
#include "job_fixture.h"
#include "rigswitch/rigswitch.h"
#include "uires/resource_ids.h"

namespace {

using machinetest::EmulatedMachine;
using machinetest::TickSecond;
using namespace uires;

// Every test starts from a newly built panel on the emulated machine, with its records cleared.
// Tests change the machine's answers or the laser packets, let a tick poll them, then read the
// controls.
class DispVeskTest : public jobtest::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    framework::SetResources(&resources_);
    panel_ = std::make_unique<CDispVesk>();
    panel_->InitDialog();
    // Cleared after InitDialog, so that command counts such as the single "Ip" below hold only
    // what the test itself caused.
    iocards::sim::ClearRecords();
  }
  void TearDown() override {
    // The panel goes first, so it never outlives the resources set for it in SetUp.
    panel_.reset();
    framework::SetResources(nullptr);
    JobTest::TearDown();
  }
  int State(int id) const { return panel_->Button(id)->State(); }
  // Hands a packet straight to the laser monitor, stamped with the present emulated time; the
  // staleness check depends on that stamp.
  void SendPacket(std::array<int16_t, 3> setPoints, std::array<int16_t, 3> actual, int16_t data) {
    SDataPacket packet;
    for (size_t i = 0; i < 3; ++i) {
      packet.sSetPoint[i] = setPoints[i];
      packet.sActual[i] = actual[i];
    }
    packet.sData = data;
    packet.nReceivedMs = winsys::NowMs();
    app_->LaserMonitor().AddPacket(packet, 16);
  }

  framework::UiresResources resources_;
  EmulatedMachine machine_;
  std::unique_ptr<CDispVesk> panel_;
};

// Its template has no caption: the title bar reads as the application's, not
// the program file's name the window system would put there.
TEST_F(DispVeskTest, TheTitleIsTheApplications) {
  EXPECT_EQ(panel_->windowTitle().toStdString(), "LYX Windows Application");
}

// The two status words share no bit and together give 0x0FF7, so between them each lamp and
// position button is seen both on and off. Bit 3 stays clear in both.
TEST_F(DispVeskTest, OneTickShowsTheStatusLampsFromTheLedArray) {
  // bits 0, 2, 5, 8 and 11 set
  iocards::sim::SetStatusWord(0x0925);
  TickSecond();
  struct Lamp {
    int id;
    int on;
  } lamps[] = {{IDC_DEVICE_READY, 1},  {IDC_MAIN_DRIVE, 0},         {IDC_COVER_HOOD, 1},
               {IDC_REPEAT_LAMP, 0},   {IDC_SUCTION_LAMP, 1},       {IDC_COMPRESSED_AIR, 0},
               {IDC_TRANSMISSION_ERROR, 0}, {IDC_WATER_COOLING, 1}, {IDC_LASER_SECURITY, 0}};
  for (const Lamp& lamp : lamps) EXPECT_EQ(panel_->IsDlgButtonChecked(lamp.id), lamp.on) << lamp.id;
  EXPECT_EQ(State(IDC_ENGRAVE_POSITION), 1);
  EXPECT_EQ(State(IDC_REPEAT_POSITION), 0);

  // bits 1, 4, 6, 7, 9 and 10
  iocards::sim::SetStatusWord(0x06D2);
  TickSecond();
  for (const Lamp& lamp : lamps) EXPECT_EQ(panel_->IsDlgButtonChecked(lamp.id), 1 - lamp.on) << lamp.id;
  EXPECT_EQ(State(IDC_ENGRAVE_POSITION), 0);
  // A lit repeat button holds state 2, a lit engrave button state 1; 0 is unlit for both.
  EXPECT_EQ(State(IDC_REPEAT_POSITION), 2);

  const std::string hours = panel_->OperatingHours()->Text();
  // Either order of the six digits passes.
  EXPECT_TRUE(hours == "123456" || hours == "654321") << hours;
  const WORD suction = panel_->SuctionBar()->Value();
  EXPECT_GT(suction, 0) << "the emulated reading";
}

TEST_F(DispVeskTest, TheClawLampShowsBitZeroOfTheInputPort) {
  // The two answers differ in the last character alone: '1' (0x31) has bit 0 set, '0' (0x30) has
  // it clear.
  iocards::sim::SetAnswer("Ip", std::string("\x04\x30\x31", 3));
  TickSecond();
  EXPECT_EQ(panel_->IsDlgButtonChecked(IDC_POWER_LASER3_OR_CLAW), 1);
  EXPECT_EQ(EmulatedMachine::CommandCount("Ip"), 1);
  iocards::sim::SetAnswer("Ip", std::string("\x04\x30\x30", 3));
  TickSecond();
  EXPECT_EQ(panel_->IsDlgButtonChecked(IDC_POWER_LASER3_OR_CLAW), 0);
}

TEST_F(DispVeskTest, LaserBarsShowActualOverSetPointAndTheDataWordLamps) {
  winsys::WriteProfileInt("Settings", "LaserUnControlled3", 1);
  // Laser 1 gives 1710 / 1800 = 95 %. Laser 2 has a set point of 0 and must show 0 rather than
  // divide by it. Laser 3 would be 50 %, but with its profile flag set the bar reads 100. In 0x35
  // bits 0 to 2 are 1, 0, 1, as the resonator lamps; bits 4 to 6 are 1, 1, 0, as the water flow
  // lamps.
  SendPacket({1800, 0, 1800}, {1710, 500, 900}, 0x35);
  TickSecond();
  EXPECT_EQ(panel_->LaserBar(1)->Pos(), 95);
  EXPECT_EQ(panel_->LaserBar(2)->Pos(), 0);
  EXPECT_EQ(panel_->LaserBar(3)->Pos(), 100);
  EXPECT_EQ(panel_->LaserBar(1)->BarText(), "95 %");
  struct Lamp {
    int id;
    int on;
  } lamps[] = {{IDC_RESONATOR1_LAMP, 1},  {IDC_RESONATOR2_LAMP, 0},  {IDC_RESONATOR3_LAMP, 1},
               {IDC_WATER_FLOW1_LAMP, 1}, {IDC_WATER_FLOW2_LAMP, 1}, {IDC_WATER_FLOW3_LAMP, 0}};
  for (const Lamp& lamp : lamps) EXPECT_EQ(panel_->IsDlgButtonChecked(lamp.id), lamp.on) << lamp.id;
  EXPECT_FALSE(panel_->IsLaserDataStale());

  // No packet for more than 10 s: the bars turn grey, and back with the next one.
  winsys::AdvanceVirtualTime(10000);
  TickSecond();
  EXPECT_TRUE(panel_->IsLaserDataStale());
  EXPECT_EQ(panel_->LaserBar(1)->GradientColors().front(), QColor(0x80, 0x80, 0x80));
  // Stamped after the clock was advanced, so the age of the data starts anew.
  SendPacket({1800, 0, 1800}, {1710, 500, 900}, 0x35);
  TickSecond();
  EXPECT_FALSE(panel_->IsLaserDataStale());
  EXPECT_EQ(panel_->LaserBar(1)->GradientColors().front(), QColor(0xFF, 0xFF, 0xC8));
}

TEST_F(DispVeskTest, WithoutLaserCheckingTheLaserPartIsHidden) {
  winsys::WriteProfileInt("Settings", "CheckLasers", 0);
  // A second panel is needed: the fixture's one was initialised in SetUp, before this setting was
  // written.
  CDispVesk panel;
  panel.InitDialog();
  for (int id : {IDC_RESONATOR_GROUP, IDC_WATER_FLOW_GROUP, IDC_LASERS_GROUP, IDC_RESONATOR1_LAMP,
                 IDC_WATER_FLOW3_LAMP, IDC_LASER1_POWER_BAR, IDC_LASER3_POWER_BAR})
    EXPECT_FALSE(panel.IsItemShown(id)) << id;
  EXPECT_TRUE(panel.IsItemShown(IDC_DEVICE_READY));
}

TEST_F(DispVeskTest, AFailingPollShowsTheErrorAndTheTimerGoesOn) {
  // An error left pending makes the suction reading fail.
  ORVERROR_SetLastDebugError(4525, 0, "test", 1);
  TickSecond();
  EXPECT_EQ(sink_.codes.size(), 1u);
  EXPECT_TRUE(panel_->Timers().IsRunning(CDispVesk::kTimerId));
  TickSecond();
  // Nothing in the tick clears the pending error, so each tick reports it once more.
  EXPECT_EQ(sink_.codes, (std::vector<DWORD>{4525, 4525})) << "back every second";
  ORVERROR_ClearError();
  iocards::sim::SetStatusWord(0x0001);
  TickSecond();
  // Still two codes: with the error cleared the same timer polls normally again, without a new
  // InitDialog.
  EXPECT_EQ(sink_.codes.size(), 2u);
  EXPECT_EQ(panel_->IsDlgButtonChecked(IDC_DEVICE_READY), 1);
}

TEST_F(DispVeskTest, SuctionButtonsSwitchTheirStatesOnlyWhenTheMachineTookTheCommand) {
  panel_->OnSuctionOn();
  EXPECT_EQ(EmulatedMachine::CommandCount("Wn"), 1);
  EXPECT_EQ(State(IDC_SUCTION_ON), 1);
  EXPECT_EQ(State(IDC_SUCTION_OFF), 0);
  panel_->OnSuctionOff();
  EXPECT_EQ(State(IDC_SUCTION_ON), 0);
  EXPECT_EQ(State(IDC_SUCTION_OFF), 2);

  iocards::Faults faults;
  faults.transmissionErrors = -1;
  iocards::sim::SetFaults(faults);
  panel_->OnSuctionOn();
  // The failed command is reported once, and both buttons keep what the last accepted command,
  // Off, gave them.
  EXPECT_EQ(sink_.codes.size(), 1u);
  EXPECT_EQ(State(IDC_SUCTION_ON), 0);
  EXPECT_EQ(State(IDC_SUCTION_OFF), 2);
}

TEST_F(DispVeskTest, ThePositionButtonsRefuseARepeatBelowTheSmallestCircumference) {
  MakePattern("a.sep");
  Add("a.sep");
  doc_->SetRepeat(640.0);
  // The repeat of 640 is below 700 and is refused; with the minimum lowered to 100 further down,
  // the same job is accepted.
  HDWSETUP_SetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM, 700.0);
  panel_->OnEngravePosition();
  EXPECT_EQ(sink_.codes, (std::vector<DWORD>{4638}));
  EXPECT_EQ(State(IDC_ENGRAVE_POSITION), 0) << "not green";
  EXPECT_EQ(State(IDC_REPEAT_POSITION), 2);

  // The lens must know where it stands before the head moves.
  int32_t steps = 0;
  ASSERT_EQ(ORVDEVIC_CPH_WEM_CalibrateHead(0, 0, &steps), TRUE);
  ORVERROR_ClearError();
  HDWSETUP_SetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM, 100.0);
  // Emptied so that the check below sees only codes from the second attempt.
  sink_.codes.clear();
  panel_->OnEngravePosition();
  EXPECT_TRUE(sink_.codes.empty());
  EXPECT_EQ(State(IDC_ENGRAVE_POSITION), 1);
  EXPECT_EQ(State(IDC_REPEAT_POSITION), 0);
  panel_->OnRepeatPosition();
  EXPECT_EQ(State(IDC_ENGRAVE_POSITION), 0);
  EXPECT_EQ(State(IDC_REPEAT_POSITION), 2);
}

TEST(AirPreassureBar, ThirtyPercentInStateOneIsAYellowBarAThirdHigh) {
  CAirPreassureBar bar;
  // At 100 pixels high one percent is about one pixel. Rows count from the top, so 30 % ends near
  // row 70: row 72 is inside the bar, row 68 above it.
  bar.resize(20, 100);
  bar.SetValue(30, 1);
  const QImage image = bar.grab().toImage();
  const QColor yellow(0xFF, 0xFF, 0x28);
  EXPECT_EQ(image.pixelColor(10, 90), yellow);
  EXPECT_EQ(image.pixelColor(10, 72), yellow);
  EXPECT_NE(image.pixelColor(10, 68), yellow);
  EXPECT_NE(image.pixelColor(10, 20), yellow);
  EXPECT_NE(image.pixelColor(1, 90), yellow) << "inset from the frame";
  // The same value in another state turns red: the colour follows the state, not the height.
  bar.SetValue(30, 7);
  EXPECT_EQ(bar.grab().toImage().pixelColor(10, 90), QColor(0xFF, 0x00, 0x00));
}

}  // namespace
