// The dialog builder's behaviour where Qt and the Windows dialog manager differ.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "faultbook/faultbook.h"
#include "framework/template_dialog.h"
#include "orv/wintypes.h"
#include "test_home.h"

namespace {

using framework::TemplateDialog;
using uires::ControlKind;
using uires::ControlTemplate;
using uires::DialogTemplate;

// The label has no id and stands directly before the edit, which makes the edit the target of its
// mnemonic. No push button is listed, so Enter and Escape cannot work by pressing one.
constexpr ControlTemplate kRecoveryControls[] = {
    {uires::kNoId, ControlKind::StaticText, 0, "&Distance", {7, 9, 40, 8}, nullptr},
    {100, ControlKind::Edit, 0, "", {50, 7, 50, 12}, nullptr},
};
constexpr DialogTemplate kButtonless = {
    900, "IDD_TEST_BUTTONLESS", "Recovery", uires::DS_POPUP | uires::DS_CAPTION, 122, 31, "MS Sans Serif", 8,
    kRecoveryControls, std::size(kRecoveryControls)};

// Controls 11 to 16 lie inside the rectangle of group box 10, which the click and hit tests depend
// on. The list order matters too: it is the expected id order and tab order.
constexpr ControlTemplate kLampControls[] = {
    {10, ControlKind::GroupBox, 0, "Lamps", {5, 5, 150, 80}, nullptr},
    {11, ControlKind::RadioButton, 0, "Laser 1", {12, 18, 60, 10}, nullptr},
    {12, ControlKind::RadioButton, 0, "Laser 2", {12, 32, 60, 10}, nullptr},
    {13, ControlKind::PlainRadioButton, 0, "Ready", {12, 46, 60, 10}, nullptr},
    {14, ControlKind::CheckBox, 0, "In group", {80, 18, 60, 10}, nullptr},
    {15, ControlKind::StaticText, uires::CS_HIDDEN, "Hidden", {80, 32, 60, 8}, nullptr},
    {16, ControlKind::Edit, uires::CS_DISABLED, "", {80, 46, 60, 12}, nullptr},
    {17, ControlKind::StaticText, 0, "A long text that wraps", {5, 90, 40, 20}, nullptr},
    {18, ControlKind::StaticText, uires::CS_NOWRAP, "A long text that stays", {50, 90, 40, 8}, nullptr},
    {19, ControlKind::ComboDropList, 0, "", {100, 90, 50, 60}, nullptr},
    {20, ControlKind::PushButton, 0, "&Other", {5, 120, 50, 14}, nullptr},
    {IDOK, ControlKind::DefPushButton, 0, "OK", {60, 120, 50, 14}, nullptr},
    {IDCANCEL, ControlKind::PushButton, 0, "Cancel", {115, 120, 50, 14}, nullptr},
    {21, ControlKind::Custom, 0, "", {5, 140, 50, 10}, "LedDisplay"},
};
constexpr DialogTemplate kLamps = {901, "IDD_TEST_LAMPS", "Lamps", uires::DS_POPUP | uires::DS_CAPTION, 170, 155,
                                   "Tahoma", 8, kLampControls, std::size(kLampControls)};

// The third entry names the same control id under dialog 902, so it must not turn up in the combo
// of dialog 901.
constexpr uires::DialogInitEntry kInit[] = {{901, 19, "Spiral"}, {901, 19, "Step"}, {902, 19, "Other dialog"}};

// Makes both templates and the combo texts available by id for each test. The resource pointer is
// global, so the destructor clears it before the resources_ member it points to is destroyed.
class BuilderTest : public ::testing::Test {
 protected:
  BuilderTest() {
    resources_.AddDialog(&kButtonless);
    resources_.AddDialog(&kLamps);
    resources_.AddDialogInit(kInit, std::size(kInit));
    framework::SetResources(&resources_);
  }
  ~BuilderTest() override { framework::SetResources(nullptr); }

  orvtest::TempHome home_;
  framework::TableResources resources_;
};

// What DoModal returns when the script left the dialog open: a key that did
// not end the dialog fails the test instead of hanging it.
constexpr int kStillOpen = -100;

// Runs the dialog modally and plays the script once the modal loop runs.
int RunModal(TemplateDialog& dialog, const std::function<void()>& script) {
  // The zero timer fires only when an event loop runs, which is the one DoModal starts, so it has
  // to be armed before that call. With the dialog as context object, the script is dropped if the
  // dialog is destroyed first.
  QTimer::singleShot(0, &dialog, [&dialog, script] {
    script();
    // A dialog that the script has ended is hidden by now and keeps its own result; one still
    // visible is closed with -100.
    if (dialog.isVisible()) dialog.done(kStillOpen);
  });
  return dialog.DoModal();
}

TEST_F(BuilderTest, EnterInADialogWithoutButtonsEndsItWithOk) {
  TemplateDialog dialog(kButtonless.id);
  ASSERT_TRUE(dialog.IsBuilt());
  EXPECT_EQ(RunModal(dialog,
                     [&dialog] {
                       dialog.GetDlgItem(100)->setFocus();
                       QTest::keyClicks(dialog.GetDlgItem(100), "12.5");
                       QTest::keyClick(dialog.GetDlgItem(100), Qt::Key_Return);
                     }),
            IDOK);
  // The text typed into the edit must still be readable after the modal loop has ended.
  EXPECT_EQ(dialog.GetDlgItemText(100), "12.5");
}

TEST_F(BuilderTest, EscapeEndsWithCancelAndAMissingTemplateFailsToRun) {
  TemplateDialog dialog(kButtonless.id);
  // The template has no Cancel button, so IDCANCEL must come from the key itself.
  EXPECT_EQ(RunModal(dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); }), IDCANCEL);

  // Id 4711 is not in the resources. Construction still succeeds; the failure shows in IsBuilt, in
  // the -1 from DoModal and in the log.
  TemplateDialog missing(4711);
  EXPECT_FALSE(missing.IsBuilt());
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_NE(orvtest::ReadFile(ORVERROR_GetLogFilePath()).find("Dialog 4711: no template"), std::string::npos);
}

TEST_F(BuilderTest, EnterPressesTheDefaultButtonTheFocusedButtonOrNothingWhenDisabled) {
  {
    TemplateDialog dialog(kLamps.id);
    int other = 0;
    dialog.OnCommand(20, [&] { ++other; });
    // The first Return presses focused button 20, which counts but leaves the dialog open. The
    // combo is no button, so the second Return goes to the default and ends the dialog with IDOK.
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                         dialog.GetDlgItem(20)->setFocus();
                         QTest::keyClick(&dialog, Qt::Key_Return);  // the focused button
                         dialog.GetDlgItem(19)->setFocus();
                         QTest::keyClick(dialog.GetDlgItem(19), Qt::Key_Return);  // the default button
                       }),
              IDOK);
    EXPECT_EQ(other, 1);
  }
  {
    TemplateDialog dialog(kLamps.id);
    // With OK disabled, Return must neither press it nor end the dialog, so RunModal's own close
    // supplies the result.
    dialog.EnableWindow(IDOK, false);
    EXPECT_EQ(RunModal(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Return); }),  // the disabled default
              kStillOpen);
  }
}

TEST_F(BuilderTest, OnlyTheDefaultPushButtonIsDefault) {
  TemplateDialog dialog(kLamps.id);
  for (int id : {20, IDOK, IDCANCEL}) {
    auto* button = dialog.Item<QPushButton>(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(button->isDefault(), id == IDOK) << id;
    // Qt turns autoDefault on for push buttons in a dialog, which would let a focused button take
    // over the default role. It has to be off for Cancel and Other, and for OK as well.
    EXPECT_FALSE(button->autoDefault()) << id;
  }
}

TEST_F(BuilderTest, LampsAreNotExclusiveAndPlainLampsIgnoreClicks) {
  TemplateDialog dialog(kLamps.id);
  dialog.show();
  dialog.CheckDlgButton(11, 1);
  // Qt makes radio buttons with the same parent exclusive unless told otherwise; checking 12 would
  // then clear 11.
  dialog.CheckDlgButton(12, 1);
  EXPECT_EQ(dialog.IsDlgButtonChecked(11), 1);
  EXPECT_EQ(dialog.IsDlgButtonChecked(12), 1);

  // An auto radio is set by a click and not cleared by the next one.
  dialog.CheckDlgButton(11, 0);
  QTest::mouseClick(dialog.GetDlgItem(11), Qt::LeftButton);
  EXPECT_EQ(dialog.IsDlgButtonChecked(11), 1);
  QTest::mouseClick(dialog.GetDlgItem(11), Qt::LeftButton);
  EXPECT_EQ(dialog.IsDlgButtonChecked(11), 1);
  // Lamp 12 was checked before the clicks on 11 and must not be cleared by them.
  EXPECT_EQ(dialog.IsDlgButtonChecked(12), 1);

  // The status lamp belongs to the code alone.
  QTest::mouseClick(dialog.GetDlgItem(13), Qt::LeftButton);
  EXPECT_EQ(dialog.IsDlgButtonChecked(13), 0);
  dialog.CheckDlgButton(13, 1);
  // The click is tried in both states: it may not set a cleared lamp 13, nor clear one that code
  // has set.
  QTest::mouseClick(dialog.GetDlgItem(13), Qt::LeftButton);
  EXPECT_EQ(dialog.IsDlgButtonChecked(13), 1);
}

TEST_F(BuilderTest, HiddenAndDisabledControlsStaySoWhenShown) {
  TemplateDialog dialog(kLamps.id);
  // A widget counts as visible only while its parents are shown, so the dialog is shown before
  // visibility is checked. Showing it must not reveal control 15, which carries CS_HIDDEN.
  dialog.show();
  QApplication::processEvents();
  EXPECT_FALSE(dialog.GetDlgItem(15)->isVisible());
  EXPECT_FALSE(dialog.IsItemShown(15));
  EXPECT_FALSE(dialog.IsItemEnabled(16));
  EXPECT_TRUE(dialog.GetDlgItem(14)->isVisible());

  dialog.ShowWindow(15, true);
  dialog.EnableWindow(16, true);
  EXPECT_TRUE(dialog.GetDlgItem(15)->isVisible());
  EXPECT_TRUE(dialog.IsItemEnabled(16));
}

TEST_F(BuilderTest, ControlsAreFoundByIdAndCarryIt) {
  TemplateDialog dialog(kLamps.id);
  // Ids come back in template order, not sorted: IDOK and IDCANCEL stand before 21.
  EXPECT_EQ(dialog.ItemIds(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, IDOK, IDCANCEL, 21}));
  for (int id : dialog.ItemIds()) EXPECT_EQ(framework::ControlId(dialog.GetDlgItem(id)), id);
  EXPECT_EQ(dialog.GetDlgItem(4711), nullptr);
  EXPECT_FALSE(dialog.SetDlgItemText(4711, "x"));
  EXPECT_NE(dialog.Item<QGroupBox>(10), nullptr);
  EXPECT_NE(dialog.Item<QCheckBox>(14), nullptr);

  EXPECT_TRUE(dialog.SetDlgItemInt(16, -42));
  bool ok = false;
  EXPECT_EQ(dialog.GetDlgItemInt(16, &ok), -42);
  EXPECT_TRUE(ok);
  // Digits followed by other text are not a number: the result is 0 with ok false, not the leading
  // 4. The ok flag is what tells this apart from a real 0.
  dialog.SetDlgItemText(16, "4x");
  EXPECT_EQ(dialog.GetDlgItemInt(16, &ok), 0);
  EXPECT_FALSE(ok);
  // The text comes back with its mnemonic ampersand, as the template spells it.
  EXPECT_EQ(dialog.GetDlgItemText(20), "&Other");
  EXPECT_EQ(dialog.windowTitle(), "Lamps");

  // A control the code deleted is gone, not dangling.
  delete dialog.GetDlgItem(14);
  // The dialog must notice the outside delete: lookup gives null, and the setters report false
  // instead of reaching the old widget.
  EXPECT_EQ(dialog.GetDlgItem(14), nullptr);
  EXPECT_FALSE(dialog.CheckDlgButton(14, 1));
  EXPECT_FALSE(dialog.EnableWindow(14, true));
}

TEST_F(BuilderTest, DialogUnitsComeFromTheFontWithDejaVuForMissingFamilies) {
  const QFont font = framework::DialogFont("MS Sans Serif", 8);
  EXPECT_EQ(font.family(), framework::FallbackFontFamily());
  // 8 * 96 / 72 is 10.67, which rounds to 11 pixels.
  EXPECT_EQ(font.pixelSize(), 11);  // 8 pt at 96 dpi

  // The Windows averages: letters' width / 26, halved and rounded; the line height.
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const framework::DialogUnits units = framework::DialogUnits::FromFont(font);
  // Adding 1 before halving rounds a half up: a total width of 338 gives 338 / 26 = 13, then 14 /
  // 2 = 7.
  EXPECT_EQ(units.BaseWidth(), (width / 26 + 1) / 2);
  EXPECT_EQ(units.BaseHeight(), metrics.height());

  // X scales by a quarter of the base width, Y by an eighth of the base height. With 7 and 13, 122
  // units give 213.5 and 198.25, so 214 and 198. Halves round away from zero: -2 units across is
  // -3.5 and becomes -4.
  const framework::DialogUnits fixed(7, 13);
  const struct {
    int units, x, y;
  } cases[] = {{0, 0, 0}, {1, 2, 2}, {2, 4, 3}, {4, 7, 7}, {8, 14, 13}, {122, 214, 198}, {-2, -4, -3}};
  for (const auto& c : cases) {
    EXPECT_EQ(fixed.X(c.units), c.x) << c.units;
    EXPECT_EQ(fixed.Y(c.units), c.y) << c.units;
  }

  TemplateDialog dialog(kButtonless.id);
  // The expected sizes use the dialog's own units, so the check holds for whatever font metrics
  // the machine supplies.
  EXPECT_EQ(dialog.size(), QSize(dialog.Units().X(122), dialog.Units().Y(31)));
  EXPECT_EQ(dialog.GetDlgItem(100)->geometry(),
            QRect(dialog.Units().X(50), dialog.Units().Y(7), dialog.Units().X(50), dialog.Units().Y(12)));
}

TEST_F(BuilderTest, GroupBoxesDoNotSwallowTheControlsDrawnOverThem) {
  TemplateDialog dialog(kLamps.id);
  dialog.show();
  for (int id : {11, 12, 13, 14}) {
    QWidget* control = dialog.GetDlgItem(id);
    const QPoint centre = control->geometry().center();
    // childAt returns the innermost widget, which may be a part inside a control; the loop climbs
    // to the dialog's direct child, the control itself.
    QWidget* hit = dialog.childAt(centre);
    while (hit && hit->parentWidget() != &dialog) hit = hit->parentWidget();
    EXPECT_EQ(hit, control) << id;
  }
  // Controls inside the frame remain children of the dialog, so their template coordinates need no
  // shift to the group's corner.
  EXPECT_EQ(dialog.GetDlgItem(11)->parentWidget(), &dialog);
}

TEST_F(BuilderTest, TheFirstControlIsDrawnOnTopAndFramesStayBelow) {
  // A digit listed before the panel it sits on, a lamp listed before the
  // group drawn round it, and a button listed after an overlapping one.
  static constexpr ControlTemplate kControls[] = {
      {31, ControlKind::StaticText, 0, "8", {12, 12, 8, 10}, nullptr},
      {32, ControlKind::BlackRectangle, 0, "", {10, 10, 60, 14}, nullptr},
      {33, ControlKind::RadioButton, 0, "Lamp", {12, 40, 50, 10}, nullptr},
      {34, ControlKind::GroupBox, 0, "Group", {5, 30, 100, 30}, nullptr},
      {35, ControlKind::PushButton, 0, "Front", {5, 70, 50, 14}, nullptr},
      {36, ControlKind::PushButton, 0, "Back", {30, 70, 50, 14}, nullptr},
  };
  // This template is handed to the dialog directly, so it needs no entry in the fixture's
  // resources.
  static constexpr DialogTemplate kDialog = {904, "IDD_TEST_STACK", "", uires::DS_POPUP, 120, 90, "Arial", 8,
                                             kControls, std::size(kControls)};
  TemplateDialog dialog(kDialog);
  dialog.show();
  // Gives the id of the topmost control at a point, after climbing from any inner widget to the
  // dialog's direct child.
  const auto topAt = [&dialog](QPoint point) {
    QWidget* hit = dialog.childAt(point);
    while (hit && hit->parentWidget() != &dialog) hit = hit->parentWidget();
    return framework::ControlId(hit);
  };
  EXPECT_EQ(topAt(dialog.GetDlgItem(31)->geometry().center()), 31);
  EXPECT_EQ(topAt(dialog.GetDlgItem(33)->geometry().center()), 33);
  // In dialog units the buttons span 5 to 55 and 30 to 80, so they share the strip from 30 to 55.
  // Qt alone would put the later-created sibling on top, while here the first one listed has to
  // win.
  const QRect overlap = dialog.GetDlgItem(35)->geometry() & dialog.GetDlgItem(36)->geometry();
  ASSERT_FALSE(overlap.isEmpty());
  EXPECT_EQ(topAt(overlap.center()), 35);
  // The group sits below everything, even below the lamp it was listed after.
  const QObjectList& order = dialog.children();
  // Qt paints siblings in the order of the children list, so a lower index means further down in
  // the stack.
  EXPECT_LT(order.indexOf(dialog.GetDlgItem(34)), order.indexOf(dialog.GetDlgItem(33)));
  EXPECT_LT(order.indexOf(dialog.GetDlgItem(32)), order.indexOf(dialog.GetDlgItem(31)));
}

TEST_F(BuilderTest, StaticTextsWrapUnlessNoWrap) {
  TemplateDialog dialog(kLamps.id);
  EXPECT_TRUE(dialog.Item<QLabel>(17)->wordWrap());
  EXPECT_FALSE(dialog.Item<QLabel>(18)->wordWrap());
}

TEST_F(BuilderTest, LabelMnemonicFocusesTheNextControlAndTabOrderIsTemplateOrder) {
  TemplateDialog dialog(kButtonless.id);
  // The label has no id to look it up by; it is the only label in this template, so searching by
  // type finds it.
  QLabel* label = dialog.findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->buddy(), dialog.GetDlgItem(100));

  TemplateDialog lamps(kLamps.id);
  std::vector<int> chain;
  QWidget* first = lamps.GetDlgItem(11);
  // The walk collects controls that have an id and accept Tab, and passes over the rest. It ends
  // after nine ids or once the chain comes back to the first control.
  for (QWidget* w = first; chain.size() < 9; w = w->nextInFocusChain()) {
    if (framework::ControlId(w) != uires::kNoId && (w->focusPolicy() & Qt::TabFocus)) chain.push_back(framework::ControlId(w));
    if (w->nextInFocusChain() == first) break;
  }
  // Labels 15, 17 and 18 are missing because they take no Tab focus. Edit 16 is listed although
  // disabled, since the filter looks at the focus policy and not at the enabled state.
  EXPECT_EQ(chain, (std::vector<int>{11, 12, 13, 14, 16, 19, 20, IDOK, IDCANCEL}));
}

TEST_F(BuilderTest, DialogInitFillsCombosOfItsOwnDialogOnly) {
  TemplateDialog dialog(kLamps.id);
  auto* combo = dialog.Item<QComboBox>(19);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "Spiral");
  EXPECT_EQ(combo->itemText(1), "Step");
  // Qt selects the first item added to an empty combo box, so the selection has to be cleared
  // after filling to leave nothing chosen.
  EXPECT_EQ(combo->currentIndex(), -1);
}

TEST_F(BuilderTest, CustomControlsComeFromTheFactoryByDialogAndControlId) {
  framework::ControlFactory factory;
  const uires::ControlTemplate* seen = nullptr;
  // The creator sets neither position nor size; the geometry checked below has to come from the
  // builder, which converts the template rectangle.
  factory.Register(kLamps.id, 21, [&](const uires::ControlTemplate& control, QWidget* parent) -> QWidget* {
    seen = &control;
    auto* widget = new QLineEdit(parent);
    widget->setObjectName("led");
    return widget;
  });
  // Same control id in another dialog: not this creator.
  factory.Register(kButtonless.id, 21, [](const uires::ControlTemplate&, QWidget*) -> QWidget* {
    // Reached only if the factory matched on the control id alone and ignored the dialog id.
    ADD_FAILURE() << "wrong dialog";
    return nullptr;
  });
  TemplateDialog dialog(kLamps, nullptr, {&factory, nullptr});
  ASSERT_NE(seen, nullptr);
  EXPECT_STREQ(seen->className, "LedDisplay");
  QWidget* led = dialog.GetDlgItem(21);
  ASSERT_NE(led, nullptr);
  EXPECT_EQ(led->objectName(), "led");
  EXPECT_EQ(led->parentWidget(), &dialog);
  EXPECT_EQ(led->geometry(), dialog.Units().ToPixels(uires::Rect{5, 140, 50, 10}));

  // Without a creator the dialog still builds, with a stand-in frame.
  TemplateDialog plain(kLamps.id);
  EXPECT_NE(plain.GetDlgItem(21), nullptr);
}

TEST_F(BuilderTest, MultiLineEditsLeaveEnterToTheDialog) {
  // The edit is multi-line, and such a Qt widget takes Return as a line break by default. Here the
  // key has to reach the default button.
  static constexpr ControlTemplate kControls[] = {
      {30, ControlKind::Edit, uires::CS_MULTILINE | uires::CS_RIGHT, "", {5, 5, 60, 12}, nullptr},
      {IDOK, ControlKind::DefPushButton, 0, "OK", {5, 20, 50, 14}, nullptr},
  };
  static constexpr DialogTemplate kDialog = {903, "IDD_TEST_EDIT", "", uires::DS_POPUP, 80, 40, "Arial", 8,
                                             kControls, std::size(kControls)};
  TemplateDialog dialog(kDialog);
  EXPECT_EQ(RunModal(dialog,
                     [&] {
                       dialog.GetDlgItem(30)->setFocus();
                       QTest::keyClicks(dialog.GetDlgItem(30), "25");
                       QTest::keyClick(dialog.GetDlgItem(30), Qt::Key_Return);
                     }),
            IDOK);
  // The text must be exactly the typed digits, with no line break added by the Return that closed
  // the dialog.
  EXPECT_EQ(dialog.GetDlgItemText(30), "25");
}

}  // namespace

namespace {

// Code asking for a control as a type the resources did not build never gets
// its handlers connected: a failure of the test that builds it, not a null
// the code passes over. Asking for the type that was built, or for an id the
// dialog does not have, says nothing.
const TemplateDialog* g_askedDialog = nullptr;

TEST_F(BuilderTest, AskingForAControlOfAnotherTypeFailsTheTest) {
  static constexpr ControlTemplate kControls[] = {
      {30, ControlKind::Edit, uires::CS_MULTILINE | uires::CS_RIGHT, "", {5, 5, 60, 12}, nullptr},
      {31, ControlKind::Edit, uires::CS_RIGHT, "", {5, 20, 60, 12}, nullptr},
  };
  static constexpr DialogTemplate kDialog = {904, "IDD_TEST_TYPES", "Types", uires::DS_POPUP, 80, 40, "Arial", 8,
                                             kControls, std::size(kControls)};
  TemplateDialog dialog(kDialog);
  g_askedDialog = &dialog;
  // The macro's statement cannot use local variables, which is why the dialog is reached through a
  // global pointer. The inner comparison with null holds, so the one expected failure is the one
  // Item reports.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(g_askedDialog->Item<QLineEdit>(30), nullptr),
                          "Control 30 of \"Types\" is a framework::DialogTextEdit, not the QLineEdit");
  // Asking for the base class of the widget that was built is not a mismatch and must return the
  // control.
  EXPECT_NE(dialog.Item<QPlainTextEdit>(30), nullptr);
  EXPECT_NE(dialog.Item<QLineEdit>(31), nullptr);
  EXPECT_EQ(dialog.Item<QLineEdit>(32), nullptr);
  // The pointer is cleared before the local dialog it refers to is destroyed.
  g_askedDialog = nullptr;
}

}  // namespace
