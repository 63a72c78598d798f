// What a run changes of the values the operator set, seen from the outside:
// the data view after the run shows what the next run engraves, and the end
// of the run names the change.

#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include "app_run_fixture.h"
#include "cylmain/job/data_view.h"
#include "cylmain/job/engr_doc.h"
#include "framework/property_sheet.h"
#include "patternio/parameter_api.h"
#include "uires/resource_ids.h"

namespace e2eapp {
namespace {

class ValuesAfterRun : public AppRunTest {
 protected:
  void SetUp() override {
    AppRunTest::SetUp();
    // 30 rows of 320 pixels, a diagonal pattern.
    pattern_.pixels = 320;
    for (uint32_t r = 0; r < 30; ++r) {
      e2e::Bytes row(pattern_.pixels);
      for (uint32_t y = 0; y < pattern_.pixels; ++y) row[y] = (y + r) % 5 == 0 ? 1 : 0;
      pattern_.rows.push_back(row);
    }
  }
  CDataView* DataView() {
    for (QWidget* w : Frame()->findChildren<QWidget*>())
      if (auto* view = dynamic_cast<CDataView*>(w)) return view;
    return nullptr;
  }
  // Typed into the form's field and left with Tab, as the operator does.
  void Type(CDataView& view, int id, const char* text) {
    auto* edit = view.Item<QLineEdit>(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
  }
  double FileValue(KGVINDEX index) {
    CEngrDataTrans* file = app_->Document()->GetCurrentDataTrans();
    double value = -1.0;
    if (file) ORVFILE_GetParameter(file->GetHandle(), index, value);
    return value;
  }
};

TEST_F(ValuesAfterRun, ASpeedTheMachineCutIsShownAfterTheRunAndNamedAtItsEnd) {
  WritePattern("JOB.SEP");
  StartApplication();
  AddFiles({"JOB.SEP"});
  CDataView* view = DataView();
  ASSERT_NE(view, nullptr);
  Type(*view, uires::IDC_SPEED, "6.4");
  ASSERT_EQ(FileValue(KGV_ENG_SPEED), 6.4);

  Output([](framework::PropertySheet& sheet, CEngraveDlg&) { sheet.PressOK(); });
  const double cut = FileValue(KGV_ENG_SPEED);
  ASSERT_LT(cut, 6.4) << "the machine's drum cannot turn the screen at 6.4 m/s";
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.3lf", cut);
  EXPECT_EQ(view->GetDlgItemText(uires::IDC_SPEED).toStdString(), shown) << "what the next run engraves";
  const std::string note = Frame()->StatusBarWindow()->currentMessage().toStdString();
  EXPECT_NE(note.find("JOB.SEP"), std::string::npos) << note;
  EXPECT_NE(note.find(std::string("JOB.SEP: Speed 6.400 m/s was cut to ") + shown + " m/s"), std::string::npos) << note;
}

// A speed the machine runs stays as it was, and the run's end names nothing.
TEST_F(ValuesAfterRun, ASpeedTheMachineRunsIsNotNamed) {
  WritePattern("JOB.SEP");
  StartApplication();
  AddFiles({"JOB.SEP"});
  CDataView* view = DataView();
  ASSERT_NE(view, nullptr);
  Type(*view, uires::IDC_SPEED, "0.25");
  const double speed = FileValue(KGV_ENG_SPEED);
  ASSERT_EQ(speed, 0.25);
  Output([](framework::PropertySheet& sheet, CEngraveDlg&) { sheet.PressOK(); });
  EXPECT_EQ(FileValue(KGV_ENG_SPEED), speed);
  EXPECT_EQ(Frame()->StatusBarWindow()->currentMessage().toStdString().find("was cut"), std::string::npos);
}

}  // namespace
}  // namespace e2eapp
