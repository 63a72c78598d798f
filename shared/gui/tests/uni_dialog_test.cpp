// The dialog base: centring when initialised and the control-colour hook.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <map>

#include "orv/wintypes.h"
#include "orvgui/uni_dialog.h"
#include "test_home.h"

namespace {

using uires::ControlKind;

// One control for each kind the colour test tells apart: a label, an edit, a check box and a push
// button. The ids 100, 101 and IDOK are what GetDlgItem looks up below.
constexpr uires::ControlTemplate kControls[] = {
    {uires::kNoId, ControlKind::StaticText, 0, "Speed", {5, 5, 40, 8}, nullptr},
    {100, ControlKind::Edit, 0, "", {50, 5, 50, 12}, nullptr},
    {101, ControlKind::CheckBox, 0, "Repeat", {5, 20, 60, 10}, nullptr},
    {IDOK, ControlKind::DefPushButton, 0, "OK", {5, 40, 40, 14}, nullptr},
};
// Its pixel size follows the font; the tests fix it to 200 x 100.
constexpr uires::DialogTemplate kDialog = {950, "IDD_TEST_UNI", "Uni", uires::DS_POPUP | uires::DS_CAPTION,
                                           120, 60, "MS Sans Serif", 8, kControls, std::size(kControls)};

class ColourDialog : public CUniDialog {
 public:
  // With a fixed size the expected position can be worked out by hand, whatever the font.
  ColourDialog(QWidget* parent) : CUniDialog(kDialog, parent) { setFixedSize(200, 100); }
  std::map<QWidget*, int> seen;
  std::map<QWidget*, CtlColorType> types;

 protected:
  // Counts the requests for each widget and colours edits only, so the other controls show what an
  // unchanged palette leads to.
  void OnCtlColor(QPalette& palette, QWidget* control, CtlColorType type) override {
    ++seen[control];
    types[control] = type;
    if (type == CtlColorType::Edit) palette.setColor(QPalette::Base, Qt::yellow);
  }
};

class UniDialogTest : public ::testing::Test {
 protected:
  orvtest::TempHome home_;
};

TEST_F(UniDialogTest, CentresOnItsParentWhenInitialised) {
  QWidget parent;
  parent.setGeometry(100, 100, 800, 600);
  parent.show();
  ColourDialog dialog(&parent);
  dialog.InitDialog();
  EXPECT_EQ(dialog.frameGeometry().center(), parent.frameGeometry().center());
  // The parent spans 100 to 899 and 100 to 699, so its integer centre is (499, 399). The 200 x 100
  // dialog has its centre 99 and 49 pixels in, which gives (400, 350).
  EXPECT_EQ(dialog.pos(), QPoint(400, 350));
}

TEST_F(UniDialogTest, CentresOnTheScreenWithoutAParent) {
  ColourDialog dialog(nullptr);
  // InitDialog is not called here, so the centring has to come about through show().
  dialog.show();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(dialog.frameGeometry().center(), area.center());
}

TEST_F(UniDialogTest, ColourHookSeesEachControlOnceAndItsChangesApply) {
  ColourDialog dialog(nullptr);
  dialog.InitDialog();
  const QList<QWidget*> controls = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(controls.size(), 4);
  // Checked before the lookups below, because operator[] adds an entry for a widget that was never
  // asked.
  EXPECT_EQ(dialog.seen.size(), 5u);  // the dialog and its four controls
  EXPECT_EQ(dialog.seen[&dialog], 1);
  EXPECT_EQ(dialog.types[&dialog], CtlColorType::Dialog);
  for (QWidget* control : controls) EXPECT_EQ(dialog.seen[control], 1) << control->metaObject()->className();

  EXPECT_EQ(dialog.types[dialog.GetDlgItem(100)], CtlColorType::Edit);
  EXPECT_EQ(dialog.types[dialog.GetDlgItem(101)], CtlColorType::Static);
  EXPECT_EQ(dialog.types[dialog.GetDlgItem(IDOK)], CtlColorType::Button);
  EXPECT_EQ(dialog.GetDlgItem(100)->palette().color(QPalette::Base), QColor(Qt::yellow));
  EXPECT_NE(dialog.GetDlgItem(IDOK)->palette().color(QPalette::Base), QColor(Qt::yellow));
  // Qt sets this attribute when a widget is given its own palette. It must stay off for the
  // button, or the button would no longer simply inherit its colours.
  EXPECT_FALSE(dialog.GetDlgItem(IDOK)->testAttribute(Qt::WA_SetPalette));
}

}  // namespace
