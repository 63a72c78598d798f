// Data exchange, its validation, and property sheets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "framework/message_box.h"
#include "framework/property_sheet.h"
#include "framework/template_dialog.h"
#include "orv/wintypes.h"
#include "test_home.h"

namespace {

using uires::ControlKind;
using uires::ControlTemplate;
using uires::DialogTemplate;

// Controls 40 to 46 are the fields that Exchange moves. The IDOK button closes the form when it
// runs as a dialog and is the page's own OK in a sheet without buttons.
constexpr ControlTemplate kControls[] = {
    {40, ControlKind::Edit, 0, "", {5, 5, 60, 12}, nullptr},
    {41, ControlKind::Edit, 0, "", {5, 20, 60, 12}, nullptr},
    {42, ControlKind::CheckBox, 0, "Sleeve", {5, 35, 60, 10}, nullptr},
    {43, ControlKind::RadioButton, 0, "A", {5, 48, 30, 10}, nullptr},
    {44, ControlKind::RadioButton, 0, "B", {40, 48, 30, 10}, nullptr},
    {45, ControlKind::ComboDropList, 0, "", {5, 60, 60, 12}, nullptr},
    {46, ControlKind::Edit, 0, "", {5, 75, 60, 12}, nullptr},
    {IDOK, ControlKind::DefPushButton, 0, "OK", {5, 90, 50, 14}, nullptr},
};
constexpr DialogTemplate kForm = {950, "IDD_TEST_FORM", "Page", uires::DS_CHILD, 120, 110, "MS Sans Serif", 8,
                                  kControls, std::size(kControls)};
// Both entries name dialog 950 and control 45, and their order gives the list index: "Spiral" is 0
// and "Step" is 1, the value Values::mode starts with.
constexpr uires::DialogInitEntry kInit[] = {{950, 45, "Spiral"}, {950, 45, "Step"}};

class Recorder : public faultbook::MessageSink {
 public:
  int Show(const faultbook::MessageRequest& request) override {
    shown.push_back(request.text);
    return request.defaultAnswer;
  }
  std::vector<std::string> shown;
};

struct Values {
  int count = 3;
  double speed = 1.5;
  int sleeve = 1;
  int radio = 1;
  int mode = 1;
  std::string remark = "first";
};

// One function serves both directions; dx knows whether it fills the controls or reads them. The
// order of the calls matters, because a failed field stops those after it. Radio stores the
// position in its list, so button 44 gives 1.
void Exchange(framework::DataExchange& dx, Values& v) {
  dx.Int(40, v.count, 1, 25);
  dx.Double(41, v.speed, 0.0, 10.0, "%.3f");
  dx.Check(42, v.sleeve);
  dx.Radio({43, 44}, v.radio);
  dx.ComboIndex(45, v.mode);
  dx.Text(46, v.remark, 25);
}

class ExchangeTest : public ::testing::Test {
 protected:
  ExchangeTest() {
    resources_.AddDialog(&kForm);
    resources_.AddDialogInit(kInit, std::size(kInit));
    framework::SetResources(&resources_);
    framework::SetMessageBoxSink(&messages_);
  }
  // Runs before messages_ and resources_ are destroyed, so the framework gives up both pointers in
  // time.
  ~ExchangeTest() override {
    framework::SetMessageBoxSink(nullptr);
    framework::SetResources(nullptr);
  }
  orvtest::TempHome home_;
  framework::TableResources resources_;
  Recorder messages_;
};

TEST_F(ExchangeTest, ValuesGoToTheControlsAndBack) {
  framework::TemplateDialog dialog(kForm.id);
  Values v;
  framework::DataExchange out(dialog, false);
  Exchange(out, v);
  ASSERT_FALSE(out.Failed());
  EXPECT_EQ(dialog.GetDlgItemText(40), "3");
  EXPECT_EQ(dialog.GetDlgItemText(41), "1.500");
  EXPECT_EQ(dialog.IsDlgButtonChecked(42), 1);
  EXPECT_EQ(dialog.IsDlgButtonChecked(43), 0);
  EXPECT_EQ(dialog.IsDlgButtonChecked(44), 1);
  EXPECT_EQ(dialog.GetDlgItemText(45), "Step");

  // Blanks around the number are accepted, and 25 is the upper limit itself, so the range includes
  // it.
  dialog.SetDlgItemText(40, " 25 ");
  dialog.SetDlgItemText(41, "2.25");
  dialog.CheckDlgButton(42, 0);
  dialog.CheckDlgButton(44, 0);
  dialog.CheckDlgButton(43, 1);
  dialog.Item<QComboBox>(45)->setCurrentIndex(0);
  dialog.SetDlgItemText(46, "second");
  // Starts from the defaults, which differ from all six edited controls, so a field that was not
  // read would show its old value.
  Values back;
  framework::DataExchange in(dialog, true);
  Exchange(in, back);
  ASSERT_FALSE(in.Failed()) << in.Error().toStdString();
  EXPECT_EQ(back.count, 25);
  EXPECT_DOUBLE_EQ(back.speed, 2.25);
  EXPECT_EQ(back.sleeve, 0);
  EXPECT_EQ(back.radio, 0);
  EXPECT_EQ(back.mode, 0);
  EXPECT_EQ(back.remark, "second");
}

TEST_F(ExchangeTest, BadInputStopsAtTheFirstBadFieldAndLeavesTheValue) {
  // 99999999999 does not fit an int and is reported as no integer at all, while 26 parses but
  // exceeds the limit of 25 and gets the range message. "nan" is refused as a number before the
  // range matters.
  const struct {
    int id;
    const char* text;
    const char* message;
  } cases[] = {
      {40, "3x", "Please enter an integer."},
      {40, "", "Please enter an integer."},
      {40, "99999999999", "Please enter an integer."},
      {40, "26", "Please enter an integer between 1 and 25."},
      {41, "1,5", "Please enter a number."},
      {41, "nan", "Please enter a number."},
      {41, "10.5", "Please enter a number between 0 and 10."},
  };
  for (const auto& c : cases) {
    framework::TemplateDialog dialog(kForm.id);
    Values start;
    // The form is filled with valid values first, so the case's field is the one bad one.
    framework::DataExchange out(dialog, false);
    Exchange(out, start);
    dialog.SetDlgItemText(c.id, c.text);
    Values v;
    // These values differ from the defaults written to the controls: control 46 holds "first", so
    // a remark that is still "kept" proves it was not read.
    v.count = 7;
    v.speed = 7.0;
    v.remark = "kept";
    framework::DataExchange in(dialog, true);
    Exchange(in, v);
    EXPECT_TRUE(in.Failed()) << c.text;
    EXPECT_EQ(in.FailedId(), c.id) << c.text;
    EXPECT_EQ(in.Error().toStdString(), c.message) << c.text;
    EXPECT_EQ(v.remark, "kept") << c.text;  // nothing after the bad field is taken
    // Control 40 is read before 41, so in the cases for 41 count has already become 3.
    if (c.id == 40) {
      EXPECT_EQ(v.count, 7) << c.text;
    }
  }
}

TEST_F(ExchangeTest, ATextLimitHoldsTheEditToItsLength) {
  framework::TemplateDialog dialog(kForm.id);
  Values v;
  framework::DataExchange out(dialog, false);
  Exchange(out, v);
  // These are 26 letters against a limit of 25: the last one is cut off and the exchange does not
  // fail.
  dialog.SetDlgItemText(46, "abcdefghijklmnopqrstuvwxyz");
  framework::DataExchange in(dialog, true);
  Exchange(in, v);
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(v.remark, "abcdefghijklmnopqrstuvwxy");
}

class FormDialog : public framework::TemplateDialog {
 public:
  FormDialog() : TemplateDialog(kForm.id) {}
  Values values;

 protected:
  void DoDataExchange(framework::DataExchange& dx) override { Exchange(dx, values); }
};

TEST_F(ExchangeTest, OkWithBadInputShowsTheMessageAndKeepsTheDialogOpen) {
  FormDialog dialog;
  dialog.show();
  ASSERT_TRUE(dialog.isVisible());
  dialog.SetDlgItemText(40, "abc");
  // OK runs the exchange; when that fails, the dialog shows the message, puts the focus in the bad
  // control and stays open.
  dialog.SendCommand(IDOK);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(messages_.shown, std::vector<std::string>{"Please enter an integer."});
  EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(40));

  dialog.SetDlgItemText(40, "4");
  dialog.SendCommand(IDOK);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), IDOK);
  EXPECT_EQ(dialog.values.count, 4);
}

class Page : public framework::PropertyPage {
 public:
  Page() : PropertyPage(kForm.id) {}
  Values values;
  int applied = 0;
  // Counts the call and passes it on, so the base class still does the real apply.
  bool OnApply() override {
    ++applied;
    return PropertyPage::OnApply();
  }

 protected:
  void DoDataExchange(framework::DataExchange& dx) override { Exchange(dx, values); }
};

TEST_F(ExchangeTest, PropertySheetAppliesOpenedPagesAndBadInputKeepsItOpen) {
  framework::PropertySheet sheet("Output");
  auto* first = new Page();
  auto* second = new Page();
  sheet.AddPage(first);
  sheet.AddPage(second);
  sheet.show();
  ASSERT_EQ(sheet.ActivePage(), first);
  EXPECT_EQ(first->GetDlgItemText(40), "3");  // filled at first activation
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());

  // Apply is available from SetModified until an apply succeeds: PressApply stores 12 in the
  // page's values and the button goes grey again.
  first->SetModified();
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  first->SetDlgItemText(40, "12");
  EXPECT_TRUE(sheet.PressApply());
  EXPECT_EQ(first->values.count, 12);
  EXPECT_EQ(first->applied, 1);
  EXPECT_EQ(second->applied, 0);  // never opened
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());

  // Leaving a page with bad input is refused.
  first->SetDlgItemText(40, "zero");
  // Both refused attempts, the page change here and the OK after it, show a message, which makes
  // the two expected below.
  EXPECT_FALSE(sheet.SetActivePage(1));
  EXPECT_EQ(sheet.ActivePage(), first);
  sheet.PressOK();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(messages_.shown.size(), 2u);

  first->SetDlgItemText(40, "5");
  // 5 is valid, so the sheet moves on; the second page is now opened and therefore takes part in
  // the OK.
  EXPECT_TRUE(sheet.SetActivePage(1));
  sheet.PressOK();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(sheet.result(), IDOK);
  EXPECT_EQ(first->values.count, 5);
  EXPECT_EQ(second->applied, 1);
}

class StayingPage : public Page {
 public:
  int keepOpen = 1;
  void OnOK() override {
    // The counter is tested, then lowered: the first OK sees 1 and keeps the sheet, the second
    // sees 0 and lets it close.
    if (keepOpen-- > 0) KeepSheetOpen();
  }
};

TEST_F(ExchangeTest, APageThatKeepsTheSheetOpenFromItsOKKeepsItOpenOnlyThatTime) {
  framework::PropertySheet sheet("Output");
  auto* page = new StayingPage();
  sheet.AddPage(page);
  sheet.show();
  sheet.PressOK();
  EXPECT_TRUE(sheet.isVisible());
  // The page does not ask to stay this time, so a request left over from the first press would
  // show up as a sheet that is still visible.
  sheet.PressOK();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(sheet.result(), IDOK);
}

class AskingPage : public Page {
 public:
  bool agree = false;
  int asked = 0, cancelled = 0;
  bool OnQueryCancel() override {
    ++asked;
    return agree;
  }
  void OnCancel() override { ++cancelled; }
};

// Escape and the title bar's close ask the pages first; the Cancel button
// does what it says without a question.
TEST_F(ExchangeTest, EscapeAndTheCloseAskThePagesTheCancelButtonDoesNot) {
  framework::PropertySheet sheet("Output");
  auto* page = new AskingPage();
  sheet.AddPage(page);
  sheet.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Escape and close ask once apiece and get false, so asked is 2 and OnCancel has not run. The
  // two agreed attempts later raise asked to 4 and cancelled to 2; the button then raises
  // cancelled alone to 3.
  QApplication::sendEvent(&sheet, &escape);
  EXPECT_TRUE(sheet.close() == false && sheet.isVisible()) << "a refusing page keeps the sheet";
  EXPECT_EQ(page->asked, 2);
  EXPECT_EQ(page->cancelled, 0);
  page->agree = true;
  QApplication::sendEvent(&sheet, &escape);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(sheet.result(), IDCANCEL);
  EXPECT_EQ(page->cancelled, 1);
  sheet.show();
  EXPECT_TRUE(sheet.close());
  EXPECT_EQ(page->cancelled, 2);
  // With the page refusing again the sheet still closes and asked stays at 4, which shows that the
  // button skips the question.
  page->agree = false;
  sheet.show();
  sheet.CancelButton()->click();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(page->asked, 4);
  EXPECT_EQ(page->cancelled, 3);
}

TEST_F(ExchangeTest, ASheetWithoutButtonsLeavesEnterToThePagesOwn) {
  framework::PropertySheet sheet("Graph", nullptr, framework::SheetButtons::None);
  auto* page = new Page();
  int pressed = 0;
  page->OnCommand(IDOK, [&pressed] { ++pressed; });
  sheet.AddPage(page);
  sheet.show();
  EXPECT_EQ(sheet.OkButton(), nullptr);
  EXPECT_EQ(sheet.CancelButton(), nullptr);
  EXPECT_EQ(sheet.ApplyButton(), nullptr);
  EXPECT_TRUE(sheet.findChildren<QPushButton*>().size() == 1);  // the page's OK
  page->SetModified();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&sheet, &enter);
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(sheet.isVisible());  // the page decides what OK does
  // With its OK disabled the page ignores Enter, so the count stays at 1.
  page->EnableWindow(IDOK, false);
  QApplication::sendEvent(&sheet, &enter);
  EXPECT_EQ(pressed, 1);
}

}  // namespace
