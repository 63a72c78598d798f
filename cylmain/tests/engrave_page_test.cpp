// The engrave page: its rules as pure functions, then the page in an Output
// sheet offscreen with a scripted engine, a scripted message sink and the
// clock on virtual time.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "burnjob/burnjob.h"
#include "cylmain/controls/led_button.h"
#include "cylmain/controls/progress_ctrl_x.h"
#include "cylmain/job/data_view.h"
#include "cylmain/lasers/data_packet.h"
#include "cylmain/output/engrave_dlg.h"
#include "cylmain/output/progress.h"
#include "framework/property_sheet.h"
#include "framework/uires_resources.h"
#include "file_size_limit.h"
#include "job_fixture.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "uires/resource_ids.h"
#include "winsys/winsys.h"

namespace {

using namespace uires;

// ---- rules -----------------------------------------------------------------------------------

TEST(EngraveRules, ValveCountAndOffsetChooseTheSupervisedLasers) {
  // Valves are counted from laser 3 downwards and the offset skips lasers at that end. Two valves
  // from offset 1 leave out laser 3 and supervise lasers 2 and 1. A count of 0 gives the same
  // answer as a count of 1.
  struct Case {
    int count, offset;
    std::array<bool, 3> active;
  } cases[] = {
      {1, 0, {false, false, true}}, {3, 0, {true, true, true}},  {2, 0, {false, true, true}},
      {1, 1, {false, true, false}}, {1, 2, {true, false, false}}, {2, 1, {true, true, false}},
      {8, 3, {false, false, false}}, {0, 0, {false, false, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engrave::ActiveLasers(c.count, c.offset), c.active) << c.count << " valves from " << c.offset;
}

// The LED states are 1 for good, 2 for a warning and 3 for an alarm. The power check compares
// actual with set-point, so 790 of 1000 is 0.79 and falls under the alarm limit of 0.8. The alarm
// bits give an alarm of their own and leave the LED at what the power check found.
TEST(EngraveRules, LaserLedFromActualAgainstSetPointAndAlarmBits) {
  struct Case {
    int16_t setPoint, actual, data;
    int laser;
    bool controlled;
    // The LED state before this judgement. It comes back unchanged where there is no power check,
    // so the rows with set-point 0 use two different values to show that it is carried over and
    // not a constant.
    int previous;
    int led;
    bool alarm;
  } cases[] = {
      {1000, 790, 0, 0, true, 0, 3, true},      // below 0.8
      {1000, 800, 0, 0, true, 0, 2, false},     // 0.8 .. 0.9: warning only
      {1000, 899, 0, 1, true, 0, 2, false},
      {1000, 900, 0, 2, true, 0, 1, false},     // good
      {0, 0, 0, 0, true, 2, 2, false},          // set-point 0 keeps the LED
      {0, 0, 0, 0, true, 3, 3, false},
      {1000, 1000, 0x11, 0, true, 0, 1, true},  // alarm bits of laser 1
      {1000, 1000, 0x22, 0, true, 0, 1, false}, // bits of laser 2 do not touch laser 1
      {1000, 1000, 0x02, 1, true, 0, 1, true},
      {1000, 1000, 0x40, 2, true, 0, 1, true},
      {1000, 1000, 0x0100, 2, true, 0, 1, false},  // only the low byte counts
      {1000, 10, 0, 0, false, 1, 1, false},        // uncontrolled: no power check
      {1000, 10, 0x04, 2, false, 1, 1, true},
  };
  for (const Case& c : cases) {
    SDataPacket packet;
    packet.sSetPoint[c.laser] = c.setPoint;
    packet.sActual[c.laser] = c.actual;
    // Laser n, counted from 0, owns bit n and bit n + 4 of the low byte. So 0x11 belongs to the
    // first laser, 0x22 to the second and 0x40 to the third.
    packet.sData = c.data;
    const engrave::LaserVerdict verdict = engrave::JudgeLaser(packet, c.laser, c.controlled, 0.8, 0.9, c.previous);
    EXPECT_EQ(verdict.ledState, c.led) << "laser " << c.laser + 1 << " actual " << c.actual << " of " << c.setPoint;
    EXPECT_EQ(verdict.alarm, c.alarm) << "laser " << c.laser + 1 << " data " << c.data;
  }
  EXPECT_EQ(engrave::ControlBarPosition(4095), 100);
  // 2047 x 100 / 4095 is 49.98, and the fraction is cut off rather than rounded.
  EXPECT_EQ(engrave::ControlBarPosition(2047), 49);
  EXPECT_EQ(engrave::ControlBarPosition(-4095), -100);
}

TEST(EngraveRules, RemainingAndFinishTimes) {
  struct Case {
    // The hour shows 9 at most while the minutes stay as they are, so 10 h 30 min reads 9:30:00.
    // Whole days go first: 25 h 5 min becomes 1 h 5 min. Fractions of a minute are cut, except
    // that less than one minute in all shows as one.
    double minutes;
    const char* remaining;
  } cases[] = {
      {0.5 / 60, "0:01:00"},  // under a minute shows one
      {0.0, "0:01:00"},       {61.0, "1:01:00"}, {59.99, "0:59:00"},
      {11 * 60.0, "9:00:00"}, {25 * 60.0 + 5, "1:05:00"},  // a clock time: whole days drop out
      {10 * 60.0 + 30, "9:30:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engrave::RemainingText(engrave::SplitMinutes(c.minutes)), c.remaining) << c.minutes;

  EXPECT_DOUBLE_EQ(engrave::RemainingMinutes(0, 0, 90.0), 90.0) << "total 0 counts as nothing done";
  // The time left is the share of rows still to do times the full time: half of 90 minutes is 45.
  EXPECT_DOUBLE_EQ(engrave::RemainingMinutes(50, 100, 90.0), 45.0);
  EXPECT_DOUBLE_EQ(engrave::RemainingMinutes(4'000'000'000u, 4'000'000'000u, 90.0), 0.0) << "done x 100 in 64 bits";
  // More rows done than the total gives zero, not a negative time.
  EXPECT_DOUBLE_EQ(engrave::RemainingMinutes(200, 100, 90.0), 0.0);
  // One row of 100 is left of one minute, which is 0.01 minutes and so less than a second.
  EXPECT_DOUBLE_EQ(engrave::RemainingMinutes(99, 100, 1.0), 0.0) << "under 0.0166666 minutes is none";

  std::tm noon{};
  noon.tm_year = 126;
  noon.tm_mon = 11;
  noon.tm_mday = 19;
  noon.tm_hour = 12;
  // A negative value lets mktime find out about daylight saving itself, so the time is noon on the
  // local clock in whatever zone the test runs.
  noon.tm_isdst = -1;
  const std::time_t now = std::mktime(&noon);
  // Noon plus 1:30:59 is 13:30:59, and the seconds are dropped. The next case runs past midnight
  // and shows the clock time without a hint of the new day.
  EXPECT_EQ(engrave::FinishText({1, 30, 59}, now), "13:30");
  EXPECT_EQ(engrave::FinishText({13, 5, 0}, now), "01:05");
}

TEST(EngraveRules, DrumProgressBarAndText) {
  CProgress progress;
  progress.SetHeadPosition(123.4);
  EXPECT_EQ(progress.BarWidth(208), 0);
  EXPECT_EQ(progress.Percent(), 0u) << "total 0";
  EXPECT_EQ(progress.Text(), "   123 mm    0 % ");
  progress.SetTotal(3);
  progress.SetCurrent(1, false);
  // 200 x 1 / 3 is 66 after the cut.
  EXPECT_EQ(progress.BarWidth(208), 66) << "(w - 8) x cur / total";
  EXPECT_EQ(progress.Percent(), 33u);
  progress.SetTotal(4'000'000'000u);
  progress.SetCurrent(3'000'000'000u, false);
  // 3,000,000,000 x 100 needs 64 bits; in 32 bits the product would wrap and give a wrong
  // percentage.
  EXPECT_EQ(progress.Percent(), 75u) << "no 32-bit overflow";
  EXPECT_EQ(progress.BarWidth(108), 75);
  progress.SetCurrent(4'000'000'001u, false);
  EXPECT_EQ(progress.BarWidth(108), -1) << "beyond the total: no paint";
  progress.SetCurrent(1, false);
  progress.SetTwoDecimals(true);
  // One row of four thousand million is 0 percent, so from here on just the position part of the
  // text changes.
  EXPECT_EQ(progress.Text(), " 123.40 mm    0 % ");
  progress.SetInch(true);
  // 123.4 mm / 25.4 is 4.858 inch. Inches show three decimals even though two decimals are
  // switched on.
  EXPECT_EQ(progress.Text(), " 4.858 inch    0 % ");
}

// ---- the page --------------------------------------------------------------------------------

struct ScriptedEngine : IOutputEngine {
  // The answer for each run in turn. A run beyond the end of the list fails, so a repeating output
  // always comes to an end and an empty list means that the first run fails.
  std::vector<BOOL> results;
  // Called from inside the run, while the page still waits for the engine. Checks of the state
  // during a run belong here, since PressOK returns after the run is over.
  std::function<void(DWORD_PTR context)> duringRun;
  // Called after the action is recorded, so an action that this hook sets off lands behind it in
  // the string.
  std::function<void(WORD action)> onAction;
  std::vector<CEngraveSetup> setups;
  // The application's running flag as found at the start of each run.
  std::vector<bool> runningFlags;
  // The action codes as letters in the order they came: P for pause, C for continue, S for stop.
  std::string actions;
  int lampClears = 0;

  BOOL EngraveAllFiles(CEngraveSetup* setup, DWORD_PTR context) override {
    // A copy is kept because tests read the setup after the run. It is stored before the hook
    // runs, and the result below relies on that too: the size is already 1 in the first run, which
    // picks results[0].
    setups.push_back(*setup);
    CEngrApp* app = CEngrApp::Current();
    runningFlags.push_back(app && app->m_bEngravingRunning);
    if (duringRun) duringRun(context);
    return setups.size() <= results.size() ? results[setups.size() - 1] : FALSE;
  }
  void UserAction(WORD action) override {
    actions += static_cast<char>(action);
    if (onAction) onAction(action);
  }
  BOOL ClearStatusLamp() override {
    ++lampClears;
    return TRUE;
  }
};

// Stands in for the real power off, which would end the machine the test runs on.
struct RecordingPower : PowerControl {
  std::function<void()> onPowerOff;
  int count = 0;
  void PowerOff() override {
    ++count;
    if (onPowerOff) onPowerOff();
  }
};

struct CountingStatus : rigstatus::StatusSink {
  int boxes = 0;
  int hidden = 0;
  void InfoOpened(DWORD) override {}
  void InfoShown(DWORD, DWORD, const std::string&) override {}
  void InfoHidden(DWORD) override {}
  void InfoFinished() override {}
  void AllRemoved() override {}
  // Counts the box of one code, which the wait for the files shows once per round, so the number
  // of boxes is the number of rounds.
  void StatusBoxShown(DWORD code, const std::string&) override { boxes += code == 4519 ? 1 : 0; }
  void StatusBoxHidden() override { ++hidden; }
};

// Counts the document's update hints (SaveAll sends 677, so does the end of OK).
struct HintCounter : framework::View {
  int parameters = 0;
  void OnUpdate(framework::View*, int hint) override { parameters += hint == HINT_PARAMETERS ? 1 : 0; }
};

class EngravePageTest : public jobtest::JobTest {
 protected:
  // The base class comes first because it makes the document the counter is attached to. Three
  // valves from offset 0 put all three lasers under supervision, which the tests rely on unless
  // they set another count.
  void SetUp() override {
    JobTest::SetUp();
    framework::SetResources(&resources_);
    rigstatus::SetStatusSink(&status_);
    HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, 3);
    HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, 0);
    doc_->AddView(&hints_);
  }
  // The pump goes first, since it may hold references to locals of a test that has ended. The
  // sheet goes while the document and the resources still exist. The document and the status sink
  // must let go of the fixture's members before these are destroyed.
  void TearDown() override {
    winsys::SetMessagePump(nullptr);
    sheet_.reset();
    doc_->RemoveView(&hints_);
    rigstatus::SetStatusSink(nullptr);
    framework::SetResources(nullptr);
    JobTest::TearDown();
  }

  // The Output sheet with the page on a job of the named files, shown.
  void Open(const std::vector<std::string>& files = {"A.SEP"}) {
    AddFiles(files);
    OpenSheet();
  }
  void AddFiles(const std::vector<std::string>& files) {
    for (const std::string& name : files) {
      // The ending picks the kind of file. A pattern can be engraved at once, while a BMP never
      // gets ready and keeps the page waiting.
      if (name.ends_with(".BMP")) MakeBmp(name, 16, 8);
      else MakePattern(name);
      ASSERT_GE(Add(name), 0) << name;
    }
  }
  // A new sheet with the page on the job as it is.
  void OpenSheet() {
    // An earlier sheet is destroyed by this assignment. page_ is never deleted by the fixture and
    // is set anew with each sheet, so a pointer to the old page must not be kept.
    sheet_ = std::make_unique<framework::PropertySheet>("Output");
    page_ = new CEngraveDlg(doc_.get());
    // The scripted parts are in place before the sheet is shown, so no step of the page can reach
    // a real engine or power switch.
    page_->SetEngine(&engine_);
    page_->SetPowerControl(&power_);
    sheet_->AddPage(page_);
    sheet_->show();
    // Whatever was reported while the sheet opened is dropped, so that the counts of a test start
    // with its own steps.
    ORVERROR_ClearError();
    sink_.codes.clear();
  }

  int Shown(DWORD code) const { return static_cast<int>(std::count(sink_.codes.begin(), sink_.codes.end(), code)); }
  // Moves the virtual clock by one period of the timer and then hands out what is due. The clock
  // must move first, or nothing would be due. Each id other than the normal timer uses the test
  // period.
  void Tick(int id = engrave::kTimerNormal) {
    winsys::AdvanceVirtualTime(id == engrave::kTimerNormal ? engrave::kTimerNormalMs : engrave::kTimerTestMs);
    page_->Timers().DeliverDue();
  }
  // Gives all three lasers the same values. The ratio of actual to set-point decides the LED: 850
  // of 1000 warns and 700 of 1000 is an alarm.
  void SetPacket(int16_t setPoint, int16_t actual, int16_t data = 0) {
    SDataPacket packet;
    for (int n = 0; n < 3; ++n) {
      packet.sSetPoint[n] = setPoint;
      packet.sActual[n] = actual;
      // 2048 x 100 / 4095 is just over 50, which is the bar position the supervision test expects.
      packet.sControl[n] = 2048;
    }
    packet.sData = data;
    // Stamped with the virtual time, so the age of the data grows only when a test moves the
    // clock.
    packet.nReceivedMs = winsys::NowMs();
    app_->LaserMonitor().AddPacket(packet, 16);
  }
  int Led(int id) const { return page_->Item<CLedButton>(id)->State(); }
  bool Enabled(int id) const { return page_->IsItemEnabled(id); }

  framework::UiresResources resources_;
  CountingStatus status_;
  HintCounter hints_;
  ScriptedEngine engine_;
  RecordingPower power_;
  std::unique_ptr<framework::PropertySheet> sheet_;
  CEngraveDlg* page_ = nullptr;
};

TEST_F(EngravePageTest, FilesThatNeverGetReadyEndTheWaitAfter10801RoundsWith2002) {
  Open({"PIC.BMP"});  // a foreign picture keeps its companion: never ready
  const uint64_t start = winsys::NowMs();
  sheet_->PressOK();
  EXPECT_EQ(status_.boxes, engrave::kWaitRounds);
  // Each round waits at least a second of virtual time, so the test covers hours without really
  // waiting.
  EXPECT_GE(winsys::NowMs() - start, uint64_t{engrave::kWaitRounds} * 1000);
  EXPECT_GE(status_.hidden, 1);
  EXPECT_EQ(Shown(2002), 1);
  EXPECT_TRUE(engine_.setups.empty());
  EXPECT_TRUE(sheet_->isVisible()) << "the sheet stays open";
  EXPECT_EQ(doc_->GetDataManager()->m_bWaitForData, 0) << "restored";
}

TEST_F(EngravePageTest, CancelDuringTheWaitEndsIt) {
  Open({"PIC.BMP"});
  int rounds = 0;
  // The wait handles messages while it runs, and this is how a click on Cancel gets in. The
  // seventh call falls within the first four rounds, hence the upper limit below instead of an
  // exact number.
  winsys::SetMessagePump([&] {
    if (++rounds == 7) sheet_->PressCancel();
  });
  sheet_->PressOK();
  EXPECT_LE(status_.boxes, 4);
  EXPECT_TRUE(page_->IsCancelled());
  EXPECT_EQ(Shown(2002), 1);
  EXPECT_TRUE(engine_.setups.empty());
}

TEST_F(EngravePageTest, RepeatRunsWhileTheEngineSucceedsAndSavesAfterEachSuccess) {
  Open();
  HDWSETUP_SetSetupValue(SETUP_REPEAT_OUTPUT, 1);
  // Two runs succeed and each is saved; the third fails and ends the repetition without a save.
  engine_.results = {1, 1, 0};
  DWORD_PTR context = 0;
  int missedUpper = 0;
  engine_.duringRun = [&](DWORD_PTR c) {
    context = c;
    EXPECT_TRUE(page_->IsRunActive());
    // 50000 does not fit a signed 16-bit range, so the bar of missed rows is capped at 32767 while
    // the message is still accepted.
    EXPECT_EQ(TestCallback(GUIMSG_ROWSTOTAL, 50000, c), 1);
    missedUpper = page_->Item<CProgressCtrlX>(IDC_MISSED_PROGRESS)->Upper();
  };
  sheet_->PressOK();
  ASSERT_EQ(engine_.setups.size(), 3u);
  EXPECT_EQ(missedUpper, 32767);
  EXPECT_EQ(context, CallbackContextOf(page_));
  EXPECT_EQ(engine_.runningFlags, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(app_->m_bEngravingRunning);
  EXPECT_STREQ(engine_.setups[0].szText, "test");
  EXPECT_EQ(engine_.setups[0].bAutoPowerOff, 0);
  EXPECT_EQ(hints_.parameters, 2 + 1) << "two SaveAll, then the end of the run";
  EXPECT_EQ(engine_.lampClears, 1);
  EXPECT_FALSE(sheet_->isVisible());
  // The sheet closes with OK although the last run failed.
  EXPECT_EQ(sheet_->result(), IDOK);
  EXPECT_EQ(power_.count, 0);
  EXPECT_EQ(app_->m_wSuction, 0);
}

// The run makes the file's parameter objects anew: the form beside the sheet
// shows the values the run uses, and its check box keeps its caption.
TEST_F(EngravePageTest, TheDataViewShowsTheJobDuringAndAfterTheRun) {
  CDataView view;
  doc_->AddView(&view);
  view.OnInitialUpdate();
  Open();
  MakeCurrent(0);
  doc_->UpdateAllViews(nullptr, HINT_PARAMETERS);
  const QString speed = view.GetDlgItemText(IDC_SPEED);
  // Without a value to begin with, the comparisons below would pass on two empty texts.
  ASSERT_FALSE(speed.isEmpty());
  auto caption = [&view] { return view.Item<QAbstractButton>(IDC_ENDLESS)->text().toStdString(); };
  const std::string endless = caption();
  ASSERT_EQ(endless, "E&ndless");
  QString speedDuring;
  std::string captionDuring;
  engine_.results = {1};
  engine_.duringRun = [&](DWORD_PTR) {
    speedDuring = view.GetDlgItemText(IDC_SPEED);
    captionDuring = caption();
  };
  sheet_->PressOK();
  ASSERT_EQ(engine_.setups.size(), 1u);
  EXPECT_EQ(speedDuring, speed);
  EXPECT_EQ(captionDuring, endless);
  EXPECT_EQ(view.GetDlgItemText(IDC_SPEED), speed);
  EXPECT_EQ(caption(), endless);
  // The view is a local and is destroyed at the end of this test, so the document must forget it
  // here.
  doc_->RemoveView(&view);
}

// A full data folder: the run goes with the choices of the page, and the
// operator is told once that they were not saved.
TEST_F(EngravePageTest, ChoicesThatCannotBeSavedHoldForTheRunAndAreNamedOnce) {
  // Both values start at 0 so that the 1 seen in the run can come only from the choices on the
  // page.
  HDWSETUP_SetSetupValue(SETUP_REFERENCE_FIRST, 0);
  HDWSETUP_SetSetupValue(SETUP_SCREEN_AIR, 0);
  Open();
  page_->CheckDlgButton(IDC_REFERENCE_FIRST_OR_THICKNESS_LABEL, 1);
  page_->Item<QComboBox>(IDC_DRUM_TYPE)->setCurrentIndex(1);
  // -1 is no choice of the page and would show that the run never read the values.
  double referenceFirst = -1, drumType = -1;
  engine_.results = {1};
  engine_.duringRun = [&](DWORD_PTR) {
    referenceFirst = HDWSETUP_GetSetupValue(SETUP_REFERENCE_FIRST);
    drumType = HDWSETUP_GetSetupValue(SETUP_SCREEN_AIR);
  };
  {
    // The limit holds for this block alone, so the save inside PressOK fails while the checks
    // after it work normally.
    orvtest::FileSizeLimit full;
    sheet_->PressOK();
  }
  ASSERT_EQ(engine_.setups.size(), 1u);
  EXPECT_EQ(referenceFirst, 1.0);
  EXPECT_EQ(drumType, 1.0);
  std::vector<std::string> notices;
  for (const std::string& text : sink_.texts)
    if (text.find("could not be saved in the data folder") != std::string::npos) notices.push_back(text);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("Setup 117: reference first"), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find("Setup 122: drum type"), std::string::npos) << notices[0];
}

TEST_F(EngravePageTest, WithoutRepeatOneRunAndAFailureShowsThePendingError) {
  Open();
  engine_.results = {0};
  engine_.duringRun = [](DWORD_PTR) { ORVERROR_SetLastDebugError(2008, 0, "test", 1); };
  sheet_->PressOK();
  EXPECT_EQ(engine_.setups.size(), 1u);
  EXPECT_EQ(Shown(2008), 1);
  EXPECT_EQ(engine_.lampClears, 1);
  // The single hint is the one from the end of OK.
  EXPECT_EQ(hints_.parameters, 1) << "no SaveAll";
}

TEST_F(EngravePageTest, AutomaticPowerOffSwitchesTheLaserOffAndOnAgainThenPowersOff) {
  Open();
  page_->CheckDlgButton(IDC_AUTO_POWER_OFF, 1);
  engine_.results = {1};
  std::vector<DWORD> codesAtPowerOff;
  int lampsAtPowerOff = 0;
  // The state is copied at the moment of the power off, which proves the order: a message or a
  // lamp clearing that came later would be missing from the copy.
  power_.onPowerOff = [&] {
    codesAtPowerOff = sink_.codes;
    lampsAtPowerOff = engine_.lampClears;
  };
  EXPECT_FALSE(app_->FanStopTimer().IsArmed());
  sheet_->PressOK();
  EXPECT_TRUE(app_->FanStopTimer().IsArmed()) << "the suction stops after its delay";
  EXPECT_EQ(engine_.setups[0].bAutoPowerOff, 1);
  EXPECT_EQ(power_.count, 1);
  // No machine here: each switching fails, shows its error and clears the
  // lamp, and the power off still follows.
  ASSERT_EQ(codesAtPowerOff.size(), 3u);
  EXPECT_NE(codesAtPowerOff[0], 0u);
  EXPECT_EQ(codesAtPowerOff[1], 80u) << "laser switched off";
  EXPECT_EQ(codesAtPowerOff[2], codesAtPowerOff[0]) << "switched on again before the power off";
  EXPECT_EQ(lampsAtPowerOff, 2);
}

TEST_F(EngravePageTest, SystemStatusMessageOnceInOperatorModes3And4) {
  struct Case {
    int mode;
    int shown;
  } cases[] = {{3, 1}, {4, 1}, {1, 2}};
  Open();
  for (const Case& c : cases) {
    rigsetup::SetOperatorMode(c.mode);
    // The page remembers that it has shown the message, so each mode needs a fresh page. Mode 1
    // shows it both times and serves as the counter-check.
    sheet_.reset();
    sheet_ = std::make_unique<framework::PropertySheet>("Output");
    page_ = new CEngraveDlg(doc_.get());
    page_->SetEngine(&engine_);
    sheet_->AddPage(page_);
    sheet_->show();
    sink_.codes.clear();
    // The callback answers 1 even when the message is held back.
    EXPECT_EQ(TestCallback(GUIMSG_ERROR, 4914, CallbackContextOf(page_)), 1);
    EXPECT_EQ(TestCallback(GUIMSG_ERROR, 4914, CallbackContextOf(page_)), 1);
    EXPECT_EQ(Shown(4914), c.shown) << "mode " << c.mode;
  }
}

TEST_F(EngravePageTest, PauseInsideACallbackSendsOnceAndContinueRestartsTheSupervision) {
  Open();
  engine_.results = {1};
  // Pausing from inside the pause action must not send a second P, otherwise the two would call
  // each other without end.
  engine_.onAction = [&](WORD action) {
    // The engine pumps while it pauses; an alarm tick pauses again.
    if (action == USERACTION_PAUSE) page_->OnPause();
  };
  bool timerAfterPause = true, timerAfterContinue = false;
  engine_.duringRun = [&](DWORD_PTR c) {
    TestCallback(GUIMSG_PAUSEENABLE, 1, c);
    EXPECT_TRUE(Enabled(IDC_PAUSE));
    winsys::SetMessagePump([&] { page_->OnPause(); });
    TestCallback(GUIMSG_ROWSDONE, 10, c);  // pumps: the Pause click arrives
    // Taken out again so that no further click on Pause disturbs the Continue below.
    winsys::SetMessagePump(nullptr);
    timerAfterPause = page_->Timers().IsRunning(engrave::kTimerNormal);
    EXPECT_TRUE(Enabled(IDC_CONTINUE));
    EXPECT_FALSE(Enabled(IDC_PAUSE));
    page_->OnContinue();
    timerAfterContinue = page_->Timers().IsRunning(engrave::kTimerNormal);
  };
  sheet_->PressOK();
  EXPECT_EQ(engine_.actions, "PC");
  EXPECT_FALSE(timerAfterPause);
  EXPECT_TRUE(timerAfterContinue) << "lasers and suction stay supervised";
}

TEST_F(EngravePageTest, CancelDuringARunSendsStopOnce) {
  Open();
  engine_.results = {0};
  // Cancel is pressed again while the stop is being sent, so the page must note the stop before it
  // calls the engine.
  engine_.onAction = [&](WORD) { sheet_->PressCancel(); };
  engine_.duringRun = [&](DWORD_PTR) { sheet_->PressCancel(); };
  sheet_->PressOK();
  EXPECT_EQ(engine_.actions, "S");
  EXPECT_FALSE(page_->Timers().IsRunning(engrave::kTimerNormal));
}

TEST_F(EngravePageTest, LaserSupervisionByTimer) {
  Open();
  ASSERT_TRUE(page_->Timers().IsRunning(engrave::kTimerNormal));
  SetPacket(1000, 850);
  Tick();
  EXPECT_EQ(Led(IDC_LASER1_LED), 2);
  EXPECT_EQ(page_->Item<CProgressCtrlX>(IDC_LASER1_POWER_BAR)->Pos(), 50);
  EXPECT_TRUE(sheet_->OkButton()->isEnabled());
  // 0.70 is under the alarm limit, and the same tick locks OK. It is released by the first tick
  // that finds all lasers good.
  SetPacket(1000, 700);
  Tick();
  EXPECT_EQ(Led(IDC_LASER3_LED), 3);
  EXPECT_FALSE(sheet_->OkButton()->isEnabled()) << "no output with a laser alarm";
  EXPECT_TRUE(app_->LaserMonitor().m_bForceSend);
  SetPacket(1000, 1000);
  Tick();
  EXPECT_EQ(Led(IDC_LASER2_LED), 1);
  EXPECT_TRUE(sheet_->OkButton()->isEnabled());

  // The count changes while the page is open and the next tick already follows it: lasers 1 and 2
  // go dark and are no longer judged, though their power is just as low.
  HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, 1);
  SetPacket(1000, 100);
  Tick();
  EXPECT_EQ(Led(IDC_LASER1_LED), 0) << "only laser 3 is used";
  EXPECT_EQ(Led(IDC_LASER2_LED), 0);
  EXPECT_EQ(Led(IDC_LASER3_LED), 3);
  EXPECT_TRUE(Shown(4941) == 0) << "no warning without a run";
}

TEST_F(EngravePageTest, ALaserAlarmDuringARunPausesAndWarnsOnce) {
  Open();
  engine_.results = {1};
  engine_.duringRun = [&](DWORD_PTR) {
    SetPacket(1000, 700);
    Tick();
    EXPECT_FALSE(page_->Timers().IsRunning(engrave::kTimerNormal));
    EXPECT_FALSE(Enabled(IDC_CONTINUE));
    // Continue is sent even with the alarm present. The next tick then pauses again, which gives
    // the second P, but without a second warning.
    page_->OnContinue();  // the alarm is still there
    Tick();
    SetPacket(1000, 1000);
    page_->OnContinue();
    Tick();
    EXPECT_TRUE(Enabled(IDC_CONTINUE)) << "no alarm: Continue offered";
  };
  sheet_->PressOK();
  EXPECT_EQ(engine_.actions, "PCPC");
  EXPECT_EQ(Shown(4941), 1);
}

TEST_F(EngravePageTest, LaserDataGoStaleAfterTenSeconds) {
  Open();
  SetPacket(1000, 1000);
  Tick();
  EXPECT_FALSE(page_->IsLaserDataStale());
  // With the ticks before and after it this takes the packet past ten seconds. New data end the
  // stale state at the next tick.
  winsys::AdvanceVirtualTime(9000);
  Tick();
  EXPECT_TRUE(page_->IsLaserDataStale());
  SetPacket(1000, 1000);
  Tick();
  EXPECT_FALSE(page_->IsLaserDataStale());
}

// How a bar's text reads: for each ground brightness (of the colour a column
// of the picture is mostly filled with, in steps of 16, so a gradient's
// neighbouring columns count together) the strongest brightness step of a
// pixel of those columns against its ground. Text that cannot be read
// differs little from its ground.
std::map<int, int> ContrastByGround(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  std::map<int, int> contrast;
  for (int x = 0; x < image.width(); ++x) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) ++counts[image.pixel(x, y)];
    // The most frequent colour of the column counts as its ground, since text covers the smaller
    // part of a column.
    const QRgb ground =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    // A ground of brightness 200 falls into group 12, which spans 192 to 207. A text pixel of
    // brightness 40 on it gives a step of 160.
    int& step = contrast[qGray(ground) / 16];
    for (const auto& [colour, count] : counts) step = std::max(step, std::abs(qGray(colour) - qGray(ground)));
  }
  return contrast;
}

constexpr int kFaint = 12;  // below: no text on that ground
constexpr int kLegible = 100;

// The text is seen, and nowhere is it faint on its ground.
::testing::AssertionResult Legible(QWidget& bar) {
  int best = 0;
  for (const auto& [ground, step] : ContrastByGround(bar.grab().toImage())) {
    // A step between the two limits means text that is there but hard to read, and one such ground
    // fails the whole bar.
    if (step >= kFaint && step < kLegible)
      return ::testing::AssertionFailure() << "text of brightness step " << step << " on a ground of brightness "
                                           << ground * 16 << " to " << ground * 16 + 15;
    best = std::max(best, step);
  }
  if (best < kLegible) return ::testing::AssertionFailure() << "no text to be seen";
  return ::testing::AssertionSuccess();
}


TEST_F(EngravePageTest, TheBarsTextIsLegibleInEveryState) {
  Open();
  SetPacket(1000, 1000);
  Tick();
  for (bool stale : {false, true}) {
    if (stale) {
      winsys::AdvanceVirtualTime(11000);
      Tick();
      ASSERT_TRUE(page_->IsLaserDataStale());
    }
    for (int id : {IDC_LASER1_POWER_BAR, IDC_LASER2_POWER_BAR, IDC_LASER3_POWER_BAR, IDC_BUFFER_PROGRESS, IDC_MISSED_PROGRESS}) {
      auto* bar = page_->Item<CProgressCtrlX>(id);
      ASSERT_NE(bar, nullptr) << id;
      // The text lies on the empty ground at 0 and on the filled one at 100, so both pairs of
      // colours are tried.
      for (int percent : {0, 100}) {
        bar->SetPos(bar->Lower() + (bar->Upper() - bar->Lower()) * percent / 100);
        EXPECT_TRUE(Legible(*bar)) << "bar " << id << " at " << percent << " %" << (stale ? ", stale" : "");
      }
    }
  }
  CProgress* drum = page_->DrumProgress();
  drum->SetTotal(200);
  // At half the bar's edge runs through the middle, so text on both grounds is checked in one
  // picture.
  for (DWORD done : {0u, 100u, 200u}) {
    drum->SetCurrent(done);
    EXPECT_TRUE(Legible(*drum)) << "drum at " << done << " of 200";
  }
}

// Each LED shows whole: its picture does not touch the control's top or
// bottom edge, where a cut one would run off.
TEST_F(EngravePageTest, TheLedsShowWhole) {
  Open();
  const QRgb ground = qRgb(100, 0, 0);
  for (int id : {IDC_LASER1_LED, IDC_LASER2_LED, IDC_LASER3_LED, IDC_SUCTION_LED}) {
    auto* led = page_->Item<CLedButton>(id);
    ASSERT_NE(led, nullptr) << id;
    const QImage image = led->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) == ground) continue;
        ++lit;
        EXPECT_TRUE(y > 0 && y < image.height() - 1) << "LED " << id << " cut at row " << y << ", column " << x;
      }
    // An empty picture would pass the edge check, so a minimum of lit pixels is asked for as well.
    EXPECT_GT(lit, image.height()) << "LED " << id << " shows no picture";
  }
}

// The run takes the start position by the field's rule also when the field
// is not left before OK: Enter in it, or the OK button pressed while the
// field keeps the focus. A value inside the rule goes as typed.
TEST_F(EngravePageTest, EnterOrOKInTheStartPositionRunTheRuleBeforeTheRun) {
  AddFiles({"A.SEP"});
  // The highest start position is a whole number, cut down from the space left on the cylinder.
  // The check below keeps 12 and 17 inside the range, so that they test the rule and not the
  // limit.
  const double high = std::floor(doc_->GetLength() - doc_->GetParameterSum(307));
  ASSERT_GT(high, 20.0);
  struct Case {
    const char* typed;
    bool enter;
    double taken;
  } cases[] = {
      {"99999", true, high}, {"-20", false, 0.0}, {"12,5", true, 12.0}, {"17", false, 17.0},
  };
  for (const Case& c : cases) {
    // Emptied for each case so that setups[0] is the run of this case.
    engine_.setups.clear();
    OpenSheet();
    sheet_->activateWindow();
    // The field gets the focus and its key events only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet_.get()));
    QLineEdit* field = page_->Item<QLineEdit>(IDC_START_POSITION);
    ASSERT_NE(field, nullptr) << "the field the rule is connected to";
    QTest::mouseClick(field, Qt::LeftButton);
    // Selects the old value so that the typed text replaces it instead of being added.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, c.typed);
    if (c.enter) {
      QTest::keyClick(field, Qt::Key_Return);
    } else {
      ASSERT_TRUE(field->hasFocus());
      sheet_->OkButton()->click();  // as its accelerator does: the focus stays
    }
    ASSERT_EQ(engine_.setups.size(), 1u) << c.typed;
    EXPECT_EQ(engine_.setups[0].dbStartPosX, c.taken) << c.typed;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.3lf", c.taken);
    // The corrected value must also be seen in the field and kept in the document, not just passed
    // to the engine: 99999 is replaced in all three places.
    EXPECT_EQ(page_->GetDlgItemText(IDC_START_POSITION).toStdString(), shown) << c.typed;
    EXPECT_EQ(doc_->GetScreenPosText(), shown) << c.typed;
  }
}

TEST_F(EngravePageTest, ProgressCodesShowFileTimesAndDrum) {
  Open({"A.SEP", "B.SEP"});
  EXPECT_EQ(page_->FileCount(), 2);
  const DWORD_PTR c = CallbackContextOf(page_);
  // The index counts from 0, so 1 is the second file.
  TestCallback(GUIMSG_CURRENTFILE, 1, c);
  EXPECT_EQ(page_->GetDlgItemText(IDC_CURRENT_FILE), "B.SEP");
  TestCallback(GUIMSG_CURRENTFILE, 7, c);  // beyond the table: nothing breaks
  TestCallback(GUIMSG_HEADPOSITION, 250.0, c);
  TestCallback(GUIMSG_ROWSTOTAL, 0, c);
  TestCallback(GUIMSG_ROWSDONE, 10, c);
  EXPECT_EQ(page_->DrumProgress()->Percent(), 0u) << "total 0";
  TestCallback(GUIMSG_ROWSTOTAL, 200, c);
  TestCallback(GUIMSG_ROWSDONE, 50, c);
  EXPECT_EQ(page_->DrumProgress()->Percent(), 25u);
  EXPECT_EQ(page_->DrumProgress()->Text(), "   250 mm   25 % ");
  // A remaining time under a minute shows as one minute.
  EXPECT_STREQ(page_->RemainingDisplay(), "0:01:00");
}

TEST_F(EngravePageTest, TestOutputTogglesTheCaptionOnItsOwnTimer) {
  doc_->SetRepeat(640);
  // Set before the page opens, because the page picks its timer and the items it shows at that
  // point.
  rigsetup::SetCalibrationMode(true);
  Open();
  EXPECT_FALSE(page_->Timers().IsRunning(engrave::kTimerNormal));
  EXPECT_TRUE(page_->Timers().IsRunning(engrave::kTimerTest));
  EXPECT_FALSE(page_->IsItemShown(IDC_START_POSITION));
  EXPECT_TRUE(page_->IsItemShown(IDC_DRUM_PROGRESS));
  const QString first = sheet_->windowTitle();
  Tick(engrave::kTimerTest);
  const QString second = sheet_->windowTitle();
  Tick(engrave::kTimerTest);
  EXPECT_NE(first, second);
  EXPECT_EQ(second.toUpper(), "TESTOUTPUT");
  // The caption now differs in case from the one before, while the words are the same.
  EXPECT_NE(sheet_->windowTitle(), second) << "case switches on each tick";
}

}  // namespace
