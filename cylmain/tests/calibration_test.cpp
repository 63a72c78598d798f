// The calibration and beam correction pages, the exposing-head tools on the
// emulated machine and the power-recovery question, offscreen: what each
// control shows from the setup, what OK writes back, and what each tool
// button asks of the machine.

#include <gtest/gtest.h>

#include <QTest>

#include <QAbstractButton>
#include <QApplication>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "burnjob/burnjob.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/calibration/calibration_mode.h"
#include "cylmain/calibration/exposing_head_tools.h"
#include "cylmain/calibration/laser_selection.h"
#include "cylmain/calibration/my_dialog.h"
#include "cylmain/calibration/valve_correction.h"
#include "cylmain/settings/ini_data.h"
#include "cylmain/settings/ophead_settings.h"
#include "framework/property_sheet.h"
#include "framework/uires_resources.h"
#include "iocards/sim_machine.h"
#include "file_size_limit.h"
#include "job_fixture.h"
#include "rigsetup/rigsetup.h"
#include "toolpad/toolpad.h"
#include "uires/resource_ids.h"

namespace {

using namespace uires;

std::string Setting(const char* key) {
  CINIData data("OPHEAD", key, "none");
  data.SetAutoSave(false);
  return data.GetString();
}

class CalibrationTest : public orvtest::HomeTest {
 protected:
  CalibrationTest() {
    faultbook::SetMessageSink(&sink_);
    framework::SetResources(&resources_);
  }
  ~CalibrationTest() override {
    framework::SetResources(nullptr);
    faultbook::SetMessageSink(nullptr);
  }

  framework::UiresResources resources_;
  jobtest::ScriptedSink sink_;
};

TEST(LaserSelection, TheValveRunAndTheChecksBothWays) {
  struct Case {
    SValveRun run;
    SLaserChecks checks;
  };
  const Case known[] = {
      {{1, 0}, {true, false, false}}, {{1, 1}, {false, true, false}}, {{1, 2}, {false, false, true}},
      {{2, 0}, {true, true, false}},  {{2, 1}, {false, true, true}},  {{3, 0}, {true, true, true}},
      {{0, 0}, {false, false, false}},
  };
  for (const Case& c : known) {
    SCOPED_TRACE(testing::Message() << c.run.count << "/" << c.run.first);
    EXPECT_EQ(ChecksFromValveRun(c.run), c.checks);
    SLaserChecks checks = c.checks;
    EXPECT_EQ(ValveRunFromChecks(checks), c.run);
    EXPECT_EQ(checks, c.checks);
  }
  // Floor and Contour close the gap.
  SLaserChecks outer{true, false, true};
  EXPECT_EQ(ValveRunFromChecks(outer), (SValveRun{3, 0}));
  EXPECT_TRUE(outer.middle);
  // Pairs outside the table check nothing; count 3 checks all from any first valve.
  for (SValveRun run : {SValveRun{1, 3}, SValveRun{2, 2}, SValveRun{4, 0}, SValveRun{-1, 0}, SValveRun{1, -1}})
    EXPECT_EQ(ChecksFromValveRun(run), SLaserChecks{}) << run.count << "/" << run.first;
  EXPECT_EQ(ChecksFromValveRun({3, 2}), (SLaserChecks{true, true, true}));
}

class CalibrationPageTest : public CalibrationTest {
 protected:
  // The page in a sheet, opened as the Output sheet shows it.
  CCalibrationMode* Open() {
    page_ = new CCalibrationMode;
    sheet_.AddPage(page_);
    sheet_.show();
    QApplication::processEvents();
    return page_;
  }
  int Checked(int id) const { return page_->IsDlgButtonChecked(id); }

  framework::PropertySheet sheet_{"Output"};
  CCalibrationMode* page_ = nullptr;
};

TEST_F(CalibrationPageTest, ShowsTheSelectionAndOkWritesTheRunTheChecksGive) {
  HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, 2.7);  // truncated
  HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, 1);
  Open();
  EXPECT_EQ(Checked(IDC_FLOOR), 0);
  EXPECT_EQ(Checked(IDC_SLEEVE_OR_MIDDLE), 1);
  EXPECT_EQ(Checked(IDC_CONTOUR), 1);
  page_->Item<QAbstractButton>(IDC_FLOOR)->click();
  EXPECT_EQ(page_->ValveRun(), (SValveRun{3, 0}));
  // Floor and Contour alone: Middle comes back at once.
  page_->Item<QAbstractButton>(IDC_SLEEVE_OR_MIDDLE)->click();
  EXPECT_EQ(Checked(IDC_SLEEVE_OR_MIDDLE), 1);
  EXPECT_EQ(page_->ValveRun(), (SValveRun{3, 0}));
  // Nothing is written before OK.
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT), 2.7);
  page_->SetDlgItemText(IDC_FOCUS_DISTANCE, "4321");
  sheet_.PressOK();
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT), 3.0);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_VALVE_START_OFFSET), 0.0);
  EXPECT_EQ(Setting("Distance"), "4321");
}

// A full data folder: the passes and valves chosen hold for the runs all the
// same, and the operator is told once that they were not saved.
TEST_F(CalibrationPageTest, ValuesThatCannotBeSavedHoldAndAreNamedOnce) {
  HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, 3);
  HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, 0);
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 1);
  Open();
  page_->Item<QAbstractButton>(IDC_FLOOR)->click();
  page_->Item<QAbstractButton>(IDC_SLEEVE_OR_MIDDLE)->click();
  page_->SetDlgItemText(IDC_REPETITION, "4");
  {
    orvtest::FileSizeLimit full;
    sheet_.PressOK();
  }
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT), 4.0);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_VALVE_COUNT), 1.0);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_VALVE_START_OFFSET), 2.0);
  // (The log that cannot be written either has a notice of its own.)
  std::vector<std::string> notices;
  for (const std::string& text : sink_.texts)
    if (text.find("could not be saved in the data folder") != std::string::npos) notices.push_back(text);
  ASSERT_EQ(notices.size(), 1u);
  for (const char* value : {"Setup 34: number of passes", "Setup 8: number of valves", "Setup 25: first valve used"})
    EXPECT_NE(notices[0].find(value), std::string::npos) << notices[0];
}

TEST_F(CalibrationPageTest, AnUnknownPairChecksNoBox) {
  HDWSETUP_SetSetupValue(SETUP_VALVE_COUNT, 4);
  HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, 0);
  Open();
  for (int id : {IDC_FLOOR, IDC_SLEEVE_OR_MIDDLE, IDC_CONTOUR}) EXPECT_EQ(Checked(id), 0) << id;
}

TEST_F(CalibrationPageTest, PassesOutOfRangeAreSetRightOnLoadAndRefusedOnSave) {
  struct Case {
    double stored;
    const char* shown;
    double after;
  };
  for (const Case& c : {Case{0, "1", 1.0}, Case{300, "255", 255.0}, Case{-2, "1", 1.0}, Case{7.9, "7", 7.9}}) {
    SCOPED_TRACE(c.stored);
    HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, c.stored);
    CCalibrationMode page;
    page.OnInitDialog();
    EXPECT_EQ(page.GetDlgItemText(IDC_REPETITION), c.shown);
    EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT), c.after);
  }
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 3);
  HDWSETUP_SetSetupValue(SETUP_PASS_OFFSET_MM, 2.4);
  Open();
  EXPECT_EQ(page_->GetDlgItemText(IDC_CHANGE_DISTANCE), "2");
  // 256 is not cut to 0: the sheet stays open and nothing is written.
  page_->SetDlgItemText(IDC_REPETITION, "256");
  sheet_.PressOK();
  EXPECT_TRUE(sheet_.isVisible());
  EXPECT_EQ(page_->Repetitions(), 3);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT), 3.0);
  page_->SetDlgItemText(IDC_REPETITION, "255");
  page_->SetDlgItemText(IDC_CHANGE_DISTANCE, "-1.5");
  sheet_.PressOK();
  EXPECT_FALSE(sheet_.isVisible());
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT), 255.0);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_PASS_OFFSET_MM), -1.5);
}

TEST_F(CalibrationTest, BeamCorrectionsOfTwentyOrMoreBecomeTwenty) {
  const char* kArray = "ValveXYCorrectionMM";
  const double stored[4] = {25.0, -3.5, 20.0, 19.9};
  for (int i = 0; i < 4; ++i) HDWSETUP_SetCustomArray(kArray, i, stored[i]);
  framework::PropertySheet sheet("Output");
  auto* page = new CValveCorrection;
  sheet.AddPage(page);
  sheet.show();
  QApplication::processEvents();
  EXPECT_EQ(page->GetDlgItemText(IDC_FLOOR_X), "20.000");
  EXPECT_EQ(page->GetDlgItemText(IDC_DISTORTION_OR_FLOOR_Y), "-3.500");
  EXPECT_EQ(page->GetDlgItemText(IDC_MIDDLE_X), "20.000");
  EXPECT_EQ(page->GetDlgItemText(IDC_MIDDLE_Y), "19.900");
  // Set right where they are kept, too.
  EXPECT_EQ(HDWSETUP_GetCustomArray(kArray, 0), 20.0);
  EXPECT_EQ(HDWSETUP_GetCustomArray(kArray, 2), 20.0);
  page->SetDlgItemText(IDC_MIDDLE_Y, "25");
  page->SetDlgItemText(IDC_FLOOR_X, "-7.25");
  sheet.PressOK();
  const double want[4] = {-7.25, -3.5, 20.0, 20.0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(HDWSETUP_GetCustomArray(kArray, i), want[i]) << i;
  // What is not a number cannot pass either (the setup file keeps none).
  EXPECT_EQ(ClampBeamCorrection(NAN), 20.0);
  EXPECT_EQ(ClampBeamCorrection(19.999), 19.999);
}

TEST_F(CalibrationTest, PowerRecoveryKeepsTheDistanceAfterItEnds) {
  auto dialog = std::make_unique<CMyDialog>();
  dialog->show();
  dialog->SetDlgItemText(IDC_RECOVERY_DISTANCE, "123.5");
  dialog->EndDialog(IDOK);
  dialog->SetDlgItemText(IDC_RECOVERY_DISTANCE, "changed later");
  EXPECT_EQ(dialog->Distance(), "123.5");
}

// The distance is typed as every number field takes it: a comma is a point.
TEST_F(CalibrationTest, PowerRecoveryTakesATypedCommaAsAPoint) {
  CMyDialog dialog;
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QWidget* field = dialog.GetDlgItem(IDC_RECOVERY_DISTANCE);
  ASSERT_NE(field, nullptr);
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClicks(field, "2,5");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), IDOK);
  EXPECT_EQ(dialog.Distance(), "2.5");
}

// The tools dialog on the emulated machine, with the engine initialised from
// the application's init block as at start-up.
class ToolsTest : public CalibrationTest {
 protected:
  struct Call {
    WORD code;
    double value;
    DWORD_PTR context;
  };
  static std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
  }
  // Records, then hands on to the application's progress callback.
  static int Callback(WORD code, double value, DWORD_PTR context) {
    Calls().push_back({code, value, context});
    return TestCallback(code, value, context);
  }

  ToolsTest() {
    Calls().clear();
    iocards::sim::Reset();
    iocards::sim::SetRecording(1 << 16);
    rigsetup::SetDevice("QUN7702");
    app_.InitBlock().pfnHdwCallback = &ToolsTest::Callback;
    EXPECT_TRUE(ORVLYXIO_InitLyxioSoftware(&app_.InitBlock()));
    EXPECT_TRUE(ORVLYXIO_InitLyxioHardware());
    dialog_ = std::make_unique<CExposingHeadTools>();
    dialog_->setResult(-5);
    dialog_->show();
    QApplication::processEvents();
    iocards::sim::ClearRecords();
    ORVERROR_ClearError();
  }
  ~ToolsTest() override {
    dialog_.reset();
    ORVLYXIO_ClearLyxio();
  }
  static std::vector<std::string> Commands() {
    std::vector<std::string> out;
    for (const auto& c : iocards::sim::Commands()) out.push_back(c.text);
    return out;
  }
  void Click(int id) { dialog_->Item<QAbstractButton>(id)->click(); }
  bool StillOpen() const { return dialog_->isVisible() && dialog_->result() == -5; }

  CEngrApp app_;
  std::unique_ptr<CExposingHeadTools> dialog_;
};

// Both number fields take a typed comma as a point; the repeat is then the
// circumference the calibration reads.
TEST_F(ToolsTest, ItsNumberFieldsTakeATypedCommaAsAPoint) {
  dialog_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
  for (int id : {IDC_MOVE_POSITION, IDC_MINUTES_CELL5_OR_REPEAT}) {
    QWidget* field = dialog_->GetDlgItem(id);
    ASSERT_NE(field, nullptr) << id;
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "702,5");
    EXPECT_EQ(dialog_->GetDlgItemText(id), "702.5") << id;
  }
  EXPECT_EQ(GetCalibrationCircumference(), 702.5);
}

TEST_F(ToolsTest, OpensWithItsDefaultsAndItsRepeatIsTheCircumference) {
  EXPECT_EQ(dialog_->GetDlgItemText(IDC_MOVE_POSITION), "0");
  EXPECT_EQ(dialog_->GetDlgItemText(IDC_MINUTES_CELL5_OR_REPEAT), "640.000");
  EXPECT_TRUE(dialog_->IsItemEnabled(IDC_SHUTTER_OPEN));
  EXPECT_FALSE(dialog_->IsItemEnabled(IDC_OPTICAL_SWITCH_ON));
  dialog_->SetDlgItemText(IDC_MINUTES_CELL5_OR_REPEAT, "700.5");
  EXPECT_EQ(GetCalibrationCircumference(), 700.5);
  rigsetup::SetMeasureMM(false);
  dialog_->SetDlgItemText(IDC_MINUTES_CELL5_OR_REPEAT, "25");
  EXPECT_DOUBLE_EQ(GetCalibrationCircumference(), 635.0);  // in mm, as the readers take it
  rigsetup::SetMeasureMM(true);
  dialog_.reset();
  EXPECT_EQ(GetCalibrationCircumference(), 640.0);  // the stored default
}

TEST_F(ToolsTest, ShutterAndMoveGoToTheMachine) {
  Click(IDC_SHUTTER_OPEN);
  EXPECT_EQ(Commands(), (std::vector<std::string>{"Bo", "Ly1"}));
  iocards::sim::ClearRecords();
  Click(IDC_SHUTTER_OPEN);
  EXPECT_EQ(Commands(), (std::vector<std::string>{"Bc", "Ly0"}));

  // Too far: message 68 and no move.
  dialog_->SetDlgItemText(IDC_MOVE_POSITION, "300.5");
  Click(IDC_MOVE_TO);
  EXPECT_EQ(sink_.codes, (std::vector<DWORD>{68}));
  EXPECT_TRUE(iocards::sim::Moves().empty());
  // 300 itself is no longer too far: it goes to the tool.
  sink_.codes.clear();
  dialog_->SetDlgItemText(IDC_MOVE_POSITION, "300.0");
  Click(IDC_MOVE_TO);
  for (DWORD code : sink_.codes) EXPECT_NE(code, 68u);
  sink_.codes.clear();
  iocards::sim::ClearRecords();
  dialog_->SetDlgItemText(IDC_MOVE_POSITION, "-1.5");  // back: the front needs a calibrated lens
  Click(IDC_MOVE_TO);
  EXPECT_TRUE(sink_.codes.empty());
  ASSERT_EQ(iocards::sim::Moves().size(), 1u);
  EXPECT_EQ(iocards::sim::Moves()[0].axis, "lens");
}

TEST_F(ToolsTest, CalibrateReachesTheCallbackWithTheDialogAndStoresItsResult) {
  Click(IDC_CALIBRATE);
  EXPECT_TRUE(sink_.codes.empty());
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].code, GUIMSG_HEADCALIBRATED);
  EXPECT_EQ(Calls()[0].context, reinterpret_cast<DWORD_PTR>(dialog_->CallbackContext()));
  const std::string steps = std::to_string(static_cast<DWORD>(Calls()[0].value));
  EXPECT_EQ(Setting("Distance"), steps);
  EXPECT_EQ(dialog_->GetDlgItemText(IDC_DISTANCE_STEPS).toStdString(), steps);
  EXPECT_EQ(Setting("Circumference"), "640.00000");
  EXPECT_EQ(GetCalibrationSteps(), std::stol(steps));

  // In inches the calibration runs on the repeat in mm and stores mm as well.
  Calls().clear();
  rigsetup::SetMeasureMM(false);
  dialog_->SetDlgItemText(IDC_MINUTES_CELL5_OR_REPEAT, "30");
  Click(IDC_CALIBRATE);
  rigsetup::SetMeasureMM(true);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Setting("Circumference"), "762.00000");
}

TEST_F(ToolsTest, CalibrateWithoutTheSetupRangeSaysSoAndRefusesARepeatOutsideIt) {
  HDWSETUP_SetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM, 0);
  dialog_->SetDlgItemText(IDC_MINUTES_CELL5_OR_REPEAT, "2500");
  Click(IDC_CALIBRATE);
  char entry[256] = {};
  HDWSETUP_GetSetupEntry(SETUP_CIRCUMFERENCE_MIN_MM, entry, 255);
  ASSERT_EQ(sink_.codes, (std::vector<DWORD>{4870, 71}));
  EXPECT_NE(sink_.texts[0].find(entry), std::string::npos) << sink_.texts[0];
  EXPECT_EQ(ORVERROR_GetLastError(), 4870u);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(Setting("Circumference"), "none");

  // A maximum of 0 names its own entry; 640 is then out of range too.
  sink_.codes.clear();
  HDWSETUP_SetSetupValue(SETUP_CIRCUMFERENCE_MIN_MM, 200);
  HDWSETUP_SetSetupValue(SETUP_CIRCUMFERENCE_MAX_MM, 0);
  dialog_->SetDlgItemText(IDC_MINUTES_CELL5_OR_REPEAT, "640");
  Click(IDC_CALIBRATE);
  EXPECT_EQ(sink_.codes, (std::vector<DWORD>{4870, 4870, 71}));  // min > max as well
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ToolsTest, OkClosesShutterAndSwitchAndStaysOpenWhenTheyFail) {
  iocards::Faults faults;
  faults.transmissionErrors = -1;
  iocards::sim::SetFaults(faults);
  Click(IDOK);
  EXPECT_TRUE(StillOpen());
  EXPECT_EQ(sink_.codes.size(), 1u);
  iocards::sim::SetFaults({});
  iocards::sim::ClearRecords();
  Click(IDOK);
  EXPECT_EQ(dialog_->result(), IDOK);
  EXPECT_FALSE(dialog_->isVisible());
  ASSERT_FALSE(Commands().empty());
  EXPECT_EQ(Commands()[0], "Bc");
  EXPECT_NE(orvtest::ReadFile(ORVERROR_GetLogFilePath()).find("optical switch off"), std::string::npos);
}

TEST_F(ToolsTest, CancelClosesShutterAndSwitchAndClosesEvenWhenThatFails) {
  Click(IDC_SHUTTER_OPEN);
  iocards::sim::ClearRecords();
  static_cast<QDialog*>(dialog_.get())->reject();  // Escape and the close box
  EXPECT_EQ(dialog_->result(), IDCANCEL);
  EXPECT_EQ(Commands(), (std::vector<std::string>{"Bc", "Ly0"}));
  EXPECT_TRUE(sink_.codes.empty());

  dialog_->setResult(-5);
  dialog_->show();
  iocards::Faults faults;
  faults.transmissionErrors = -1;
  iocards::sim::SetFaults(faults);
  dialog_->SendCommand(IDCANCEL);
  EXPECT_EQ(dialog_->result(), IDCANCEL);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(sink_.codes.size(), 1u);
}

}  // namespace
