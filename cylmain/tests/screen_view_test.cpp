// The screen view offscreen: the repeat list and the circumference combo,
// the file list and its reordering, the laser fields, and the start of an
// output with a scripted sheet on the emulated machine.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "cylmain/views/screen_view.h"
#include "emulated_machine.h"
#include "framework/message_box.h"
#include "framework/property_sheet.h"
#include "framework/uires_resources.h"
#include "file_size_limit.h"
#include "job_fixture.h"
#include "rigsetup/rigsetup.h"
#include "uires/resource_ids.h"

namespace {

using machinetest::EmulatedMachine;
using machinetest::TickSecond;
using namespace uires;

// Gives the entries in combo order; a view without the combo gives an empty list, which fails the
// comparison rather than crashing.
std::vector<std::string> ComboLines(const CScreenView& view) {
  std::vector<std::string> lines;
  auto* combo = view.Item<QComboBox>(IDC_CIRCUMFERENCE);
  for (int i = 0; combo && i < combo->count(); ++i) lines.push_back(combo->itemText(i).toStdString());
  return lines;
}

// Puts a screen view on the job fixture's document, with the dialog resources and a recording
// message box sink installed around it. Tests write the repeat list and the setup values first and
// call MakeView afterwards, since the view picks them up while it is being built and initialised.
class ScreenViewTest : public jobtest::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    framework::SetResources(&resources_);
    framework::SetMessageBoxSink(&boxes_);
  }
  // The view goes first, while its resources, the sink and the base fixture are still in place.
  // The global pointers are then cleared because the objects they name are members of this fixture
  // and end with it.
  void TearDown() override {
    view_.reset();
    framework::SetMessageBoxSink(nullptr);
    framework::SetResources(nullptr);
    JobTest::TearDown();
  }
  void WriteRepeats(const std::string& content) { orvtest::WriteFile(home_.File("QUN_Repeats.txt"), content); }
  // The view joins the document before its initial update, which exchanges the repeat with the
  // document and fills the lists.
  CScreenView& MakeView() {
    view_ = std::make_unique<CScreenView>();
    doc_->AddView(view_.get());
    view_->OnInitialUpdate();
    return *view_;
  }
  std::vector<std::string> ListNames() const {
    std::vector<std::string> names;
    auto* list = view_->Item<QListWidget>(IDC_FILE_LIST);
    for (int i = 0; i < list->count(); ++i) names.push_back(list->item(i)->text().toStdString());
    return names;
  }
  // Lists the manager's files in its own order as "name#id", so a test sees whether the ids moved
  // along with the files or stayed with the positions.
  std::vector<std::string> ManagerNames() {
    std::vector<std::string> names;
    CDataManager* manager = doc_->GetDataManager();
    for (auto it = manager->GetHeadPosition(); it != manager->EndPosition();) {
      SFILERECORD record;
      record.Clear();
      // GetNext also moves the position on, which is why the loop header has no step.
      CEngrDataTrans* file = manager->GetNext(it);
      file->FillRecord(&record);
      names.push_back(std::string(record.szName) + "#" + std::to_string(file->GetFileID()));
    }
    return names;
  }

  // Declared ahead of view_, so that the view is destroyed before them even when TearDown has not
  // released it.
  framework::UiresResources resources_;
  jobtest::ScriptedSink boxes_;
  std::unique_ptr<CScreenView> view_;
};

TEST_F(ScreenViewTest, RepeatListSkipsLinesWithoutAPositiveNumber) {
  WriteRepeats("800.000 Standard\n0 zero\nabc\n-20 below\n\n1.5e3 big\r\n");
  CScreenView& view = MakeView();
  const CRepeatTable& table = view.Repeats();
  ASSERT_EQ(table.Count(), 4);
  EXPECT_EQ(table.Value(0), 640.0);
  EXPECT_EQ(table.Value(1), 800.0);
  EXPECT_EQ(table.Label(1), " Standard");
  EXPECT_EQ(table.Value(2), 1500.0);
  EXPECT_EQ(table.Label(2), " big");
  EXPECT_EQ(table.Value(3), 0.0);
  const std::vector<std::string> lines = {"640.000 ", "800.000  Standard", "1500.000  big", "0.000 "};
  EXPECT_EQ(ComboLines(view), lines);
}

TEST_F(ScreenViewTest, RepeatListTakesAtMost97Lines) {
  std::string content;
  for (int i = 1; i <= 150; ++i) content += std::to_string(600 + i) + " r\n";
  WriteRepeats(content);
  CRepeatTable table;
  ASSERT_EQ(table.Count(), 99);
  EXPECT_EQ(table.Value(97), 697.0);
  EXPECT_EQ(table.Value(98), 0.0);
}

TEST_F(ScreenViewTest, AMissingRepeatListIsCreatedButNeverThroughALink) {
  {
    CRepeatTable table;
    EXPECT_EQ(table.Count(), 2);
    struct stat st {};
    // lstat looks at the entry itself, so a link in its place would not pass as a regular file.
    ASSERT_EQ(::lstat(CRepeatTable::DefaultPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
  }
  ASSERT_EQ(::unlink(CRepeatTable::DefaultPath().c_str()), 0);
  const std::string target = home_.File("elsewhere.txt");
  ASSERT_EQ(::symlink(target.c_str(), CRepeatTable::DefaultPath().c_str()), 0);
  CRepeatTable table;
  EXPECT_EQ(table.Count(), 2);
  // stat follows the link, so it fails as long as the target does not exist. The table still works
  // with its two fixed entries.
  struct stat st {};
  EXPECT_NE(::stat(target.c_str(), &st), 0) << "the link's target was created";
}

TEST_F(ScreenViewTest, InchModeShowsTheTableInInches) {
  rigsetup::SetMeasureMM(false);
  CScreenView& view = MakeView();
  // 640 mm / 25.4 = 25.197 inches.
  EXPECT_EQ(ComboLines(view).front(), "25.197 ");
  // The unit is a global setting; millimetres are put back for the tests that follow.
  rigsetup::SetMeasureMM(true);
}

TEST_F(ScreenViewTest, TheDocumentTakesTheStoredRepeatAndTheComboShowsIt) {
  WriteRepeats("800.000 Standard\n");
  HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, 800.0);
  CScreenView& view = MakeView();
  EXPECT_DOUBLE_EQ(doc_->GetRepeat(), 800.0);
  // Index 0 is the built-in 640, so the first line of the file is entry 1.
  EXPECT_EQ(view.Item<QComboBox>(IDC_CIRCUMFERENCE)->currentIndex(), 1);

  // A stored repeat that the table lacks takes the typed-value slot.
  HDWSETUP_SetSetupValue(SETUP_CURRENT_REPEAT_MM, 723.25);
  CScreenView other;
  doc_->AddView(&other);
  other.OnInitialUpdate();
  EXPECT_EQ(ComboLines(other).back(), "723.250 ");
  EXPECT_EQ(other.Repeats().Value(other.Repeats().LastIndex()), 723.25);
  // The second view is a local, so it has to leave the document before it goes out of scope.
  doc_->RemoveView(&other);
}

TEST_F(ScreenViewTest, ATypedCircumferenceTakesTheLastSlotAndTheSetupValue) {
  WriteRepeats("800.000 Standard\n");
  CScreenView& view = MakeView();
  auto* combo = view.Item<QComboBox>(IDC_CIRCUMFERENCE);
  // Setting the text does not commit it; the focus handler, called directly here, parses it and
  // stores the value in the table, the setup and the document.
  combo->setEditText("812.5");
  view.OnKillFocusCircumference();
  EXPECT_EQ(ComboLines(view).back(), "812.500");
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM), 812.5);
  EXPECT_DOUBLE_EQ(doc_->GetRepeat(), 812.5);
  EXPECT_EQ(combo->currentText(), "812.500");

  // A table value typed again selects its entry.
  combo->setEditText("800");
  view.OnKillFocusCircumference();
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(doc_->GetRepeat(), 800.0);

  // Nothing usable typed: the entry before the slot.
  combo->setEditText("0.4");
  view.OnKillFocusCircumference();
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM), 800.0);
}

// The test above calls the handler itself; this one checks that it is connected to a real change
// of focus. Qt sends focus events within an active window, so the view must be shown and active
// before the focus moves from the combo to the list.
TEST_F(ScreenViewTest, LeavingTheComboTakesTheTypedValue) {
  CScreenView& view = MakeView();
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  auto* combo = view.Item<QComboBox>(IDC_CIRCUMFERENCE);
  combo->setFocus();
  combo->setEditText("700.25");
  view.Item<QListWidget>(IDC_FILE_LIST)->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM), 700.25);
  EXPECT_DOUBLE_EQ(doc_->GetRepeat(), 700.25);
}

TEST_F(ScreenViewTest, AChosenEntryBecomesTheRepeatInInchModeTooAndTheSetupKeepsMillimetres) {
  WriteRepeats("800.000 Standard\n");
  rigsetup::SetMeasureMM(false);
  CScreenView& view = MakeView();
  auto* combo = view.Item<QComboBox>(IDC_CIRCUMFERENCE);
  combo->setCurrentIndex(1);
  view.OnSelChangeCircumference();
  // The chosen value passes through inches and back, so the comparison allows for rounding. The
  // document, in contrast, works in the display unit: 800 mm is about 31.496 inches.
  EXPECT_NEAR(HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM), 800.0, 1e-9);
  EXPECT_NEAR(doc_->GetRepeat(), 800.0 * 0.03937007874015748, 1e-9);
  rigsetup::SetMeasureMM(true);
}

// A full data folder: the repeat chosen is the one the job and the next run
// get, and the operator is told once that it was not saved.
TEST_F(ScreenViewTest, ARepeatThatCannotBeSavedHoldsAndIsNamedOnce) {
  WriteRepeats("800.000 Standard\n650.000 Small\n");
  CScreenView& view = MakeView();
  auto* combo = view.Item<QComboBox>(IDC_CIRCUMFERENCE);
  {
    // While this object lives, writes to the data folder fail. Two choices are made under it, so a
    // notice for each failure would show up as two texts below.
    orvtest::FileSizeLimit full;
    combo->setCurrentIndex(1);
    view.OnSelChangeCircumference();
    EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM), 800.0);
    combo->setCurrentIndex(2);
    view.OnSelChangeCircumference();
  }
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM), 650.0);
  EXPECT_DOUBLE_EQ(doc_->GetRepeat(), 650.0);
  std::vector<std::string> notices;
  for (const std::string& text : sink_.texts)
    if (text.find("could not be saved in the data folder") != std::string::npos) notices.push_back(text);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("Setup 71: current repeat (mm)"), std::string::npos) << notices[0];
}

// Moving a file swaps it with its neighbour in the manager, and the list is then refilled from
// there. Ids belong to positions: after b.sep moves up it is #0 and a.sep becomes #1. The
// selection follows the moved file.
TEST_F(ScreenViewTest, FilesMoveThroughTheManagersSwapByListPosition) {
  MakePattern("a.sep");
  Add("a.sep");
  MakePattern("b.sep");
  Add("b.sep");
  MakePattern("c.sep");
  Add("c.sep");
  CScreenView& view = MakeView();
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"a.sep", "b.sep", "c.sep"}));
  EXPECT_TRUE(view.IsItemEnabled(IDC_OUTPUT));
  auto* list = view.Item<QListWidget>(IDC_FILE_LIST);

  list->setCurrentRow(1);
  view.OnFileUp();
  EXPECT_EQ(ManagerNames(), (std::vector<std::string>{"b.sep#0", "a.sep#1", "c.sep#2"}));
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"b.sep", "a.sep", "c.sep"}));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(std::string(doc_->GetCurrentFile().szName), "b.sep");
  EXPECT_EQ(view.FileOrder(), (std::vector<WORD>{0, 1, 2}));

  view.OnFileUp();  // the first stays first
  // Row 1 is now a.sep. The first move down takes it to the last place and the second finds no
  // neighbour below, so the order ends as b, c, a.
  list->setCurrentRow(1);
  view.OnFileDown();
  view.OnFileDown();
  EXPECT_EQ(ManagerNames(), (std::vector<std::string>{"b.sep#0", "c.sep#1", "a.sep#2"}));
  EXPECT_EQ(list->currentRow(), 2);
  view.OnFileDown();  // the last stays last
  EXPECT_EQ(ManagerNames(), (std::vector<std::string>{"b.sep#0", "c.sep#1", "a.sep#2"}));
  EXPECT_EQ(view.GetDlgItemText(IDC_FILE_PATH).toStdString(), Folder());
}

// Set points are in tenths, so 2300 reads 230. A value above 4095 carries that amount as a mark
// for a laser that is not controlled: 5595 - 4095 = 1500, shown as "150*".
TEST_F(ScreenViewTest, LaserFieldsShowTenthsAndMarkUncontrolledLasers) {
  CScreenView& view = MakeView();
  app_->LaserMonitor().m_wSetPoints[0] = 2300;
  app_->LaserMonitor().m_wSetPoints[1] = 4095 + 1500;
  app_->LaserMonitor().m_wSetPoints[2] = 4000;
  EXPECT_EQ(view.OnLaserValues(), 0);
  EXPECT_EQ(view.GetDlgItemText(IDC_POWER_LASER1), "230");
  EXPECT_EQ(view.GetDlgItemText(IDC_POWER_LASER2), "150*");
  EXPECT_EQ(view.GetDlgItemText(IDC_POWER_LASER3_OR_CLAW), "400");
  EXPECT_TRUE(view.IsItemShown(IDC_POWER_LASER1_LABEL));

  winsys::WriteProfileInt("Settings", "CheckLasers", 0);
  view.OnLaserValues();
  for (int id : {IDC_POWER_LASER1_LABEL, IDC_POWER_LASER3_LABEL, IDC_POWER_LASER1, IDC_POWER_LASER3_OR_CLAW})
    EXPECT_FALSE(view.IsItemShown(id)) << id;
}

// This fixture has no emulated machine, so the start ends at the status check with code 4914. The
// pass count keeps its 3, because it is reset after that check.
TEST_F(ScreenViewTest, OutputNeedsTheSystemStatus) {
  MakePattern("a.sep");
  Add("a.sep");
  CScreenView& view = MakeView();
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 3.0);
  bool ran = false;
  // The runner takes the place of the modal sheet; ran tells whether the view got as far as
  // opening one.
  view.SetSheetRunner([&](framework::PropertySheet&) {
    ran = true;
    return IDOK;
  });
  // No engine brought up: the status check fails.
  view.OnEngrave();
  EXPECT_FALSE(ran);
  EXPECT_EQ(sink_.codes, (std::vector<DWORD>{4914}));
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT), 3.0);
}

// The emulated machine is a member, so it is up before SetUp and the view's status check passes.
class ScreenViewOutputTest : public ScreenViewTest {
 protected:
  EmulatedMachine machine_;
};

// The job has no files. The status check passes, as the absence of 4914 shows, and the pass count
// is already back at 1 when the job is refused and the sheet stays closed.
TEST_F(ScreenViewOutputTest, AJobThatCannotGoOutOpensNoSheet) {
  CScreenView& view = MakeView();
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 3.0);
  bool ran = false;
  view.SetSheetRunner([&](framework::PropertySheet&) {
    ran = true;
    return IDOK;
  });
  view.OnEngrave();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(sink_.Shown(4914));
  EXPECT_FALSE(sink_.codes.empty()) << "the refused job is named";
  EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT), 1.0);
}

// The box needs both an OK and at least one missed revolution. Calibration mode adds two pages to
// the sheet, and the pass count returns to 1 in all four cases, even after Cancel.
TEST_F(ScreenViewOutputTest, TheSheetsEndDecidesTheMissedRevolutionsBox) {
  MakePattern("a.sep");
  Add("a.sep");
  CScreenView& view = MakeView();
  struct Case {
    const char* name;
    bool calibration;
    int result;
    int missed;
    std::vector<int> pages;
    bool box;
  } cases[] = {
      {"OK with missed revolutions", false, IDOK, 3, {IDD_ENGRAVE_PAGE}, true},
      {"Cancel with missed revolutions", false, IDCANCEL, 3, {IDD_ENGRAVE_PAGE}, false},
      {"OK without", false, IDOK, 0, {IDD_ENGRAVE_PAGE}, false},
      {"calibration mode", true, IDOK, 0, {IDD_ENGRAVE_PAGE, IDD_CALIBRATION_PAGE, IDD_BEAM_CORRECTION_PAGE}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.texts.clear();
    rigsetup::SetCalibrationMode(c.calibration);
    HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 3.0);
    std::vector<int> pages;
    // Starts as true, the value the check rejects, so a runner that was not called fails the test.
    bool applyShown = true;
    bool timerStarted = false;
    // Captures this round's locals by reference, so each round installs its own runner before it
    // starts the output. What it records is the state while the sheet is open.
    view.SetSheetRunner([&](framework::PropertySheet& sheet) {
      for (int i = 0; i < sheet.PageCount(); ++i) pages.push_back(sheet.Page(i)->DialogId());
      applyShown = sheet.ApplyButton() && !sheet.ApplyButton()->isHidden();
      // The fan timer runs during the sheet but is not armed until the sheet has closed.
      timerStarted = app_->FanStopTimer().IsRunning() && !app_->FanStopTimer().IsArmed();
      // Set from inside the sheet, where an output would count them, so the view has to read the
      // number after the sheet ends.
      app_->HostState().m_nMissedRevolutions = c.missed;
      return c.result;
    });
    view.OnEngrave();
    EXPECT_EQ(pages, c.pages);
    EXPECT_FALSE(applyShown);
    EXPECT_TRUE(timerStarted);
    EXPECT_TRUE(app_->FanStopTimer().IsArmed());
    EXPECT_EQ(HDWSETUP_GetSetupValue(SETUP_PASS_COUNT), 1.0);
    if (c.box) {
      EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"missed 3 revolutions !"}));
    } else {
      EXPECT_TRUE(boxes_.texts.empty());
    }
  }
  rigsetup::SetCalibrationMode(false);
}

TEST_F(ScreenViewOutputTest, TheSuctionStopsTheDelayAndASecondAfterTheSheetCloses) {
  MakePattern("a.sep");
  Add("a.sep");
  // Setting 90 is the delay in seconds; with the extra second the stop command is due on the sixth
  // tick after closing.
  HDWSETUP_SetSetupValue(90, 5.0);
  CScreenView& view = MakeView();
  view.SetSheetRunner([](framework::PropertySheet&) {
    // Time spent in the sheet does not count.
    for (int tick = 0; tick < 8; ++tick) TickSecond();
    return IDOK;
  });
  view.OnEngrave();
  for (int tick = 1; tick <= 5; ++tick) {
    TickSecond();
    EXPECT_EQ(EmulatedMachine::CommandCount("Wo"), 0) << "tick " << tick;
  }
  TickSecond();
  EXPECT_EQ(EmulatedMachine::CommandCount("Wo"), 1);
}

}  // namespace
