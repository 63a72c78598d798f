// The parameter edit and combo: keys, change tracking, the finished notice
// and the state frame; the hook that gives plain edits the same keys.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "cylmain/controls/combo_box_ex.h"
#include "cylmain/controls/edit_ex.h"
#include "cylmain/controls/edit_hook.h"
#include "form_fixture.h"
#include "test_home.h"

namespace {

// Drives the parameter edit, the combo and the hook for plain edits with key and focus events on a
// shown form, then reads what the user and the form would see. Each test adds its controls to the
// fixture's form and shows it before any focus is set. The form and its outer parent record the
// finished notices and answer the state questions from sets of ids. A notice travels through the
// event queue, so a test pumps the events before it judges the notices.
class EditControlsTest : public orvtest::HomeTest {
 protected:
  FormFixture fixture_;
};

TEST_F(EditControlsTest, CommaBecomesAPointAndCtrlBackspaceBringsTheTextBack) {
  CEditEx* edit = fixture_.Add(new CEditEx);
  CEditEx* other = fixture_.Add(new CEditEx);
  ASSERT_TRUE(fixture_.Show());
  edit->setFocus();
  QTest::keyClicks(edit, "1,5");
  EXPECT_EQ(edit->text(), "1.5");

  // The focus has to leave and return, because Ctrl+Backspace restores the text held when the
  // focus came in. Without this round trip that would be the empty text of the first visit.
  other->setFocus();
  edit->setFocus();  // the text at focus is now "1.5"
  QTest::keyClicks(edit, "99");
  EXPECT_EQ(edit->text(), "1.599");
  // Taken before the line edit's delete-word.
  QTest::keyClick(edit, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "1.5");
  EXPECT_EQ(edit->selectedText(), "1.5");
  QApplication::processEvents();
  // The events are pumped first and the list cleared after, so notices from the earlier focus
  // changes do not count against the last one.
  fixture_.form->notices.clear();
  other->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(fixture_.form->notices.empty()) << "the text brought back is no edit";
}

TEST_F(EditControlsTest, FocusLeavingReportsAChangeOnceAfterTheFocusMoved) {
  CEditEx* edit = fixture_.Add(new CEditEx);
  CEditEx* other = fixture_.Add(new CEditEx);
  edit->SetParamId(312);
  ASSERT_TRUE(fixture_.Show());

  edit->setFocus();
  other->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(fixture_.form->notices.empty()) << "unchanged";

  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_7);
  EXPECT_TRUE(edit->IsChanged());
  other->setFocus();
  // The notice is queued so that the parent handles it with the focus already at its new place,
  // which `focusAtCall` confirms after the pump.
  EXPECT_TRUE(fixture_.form->notices.empty()) << "queued, not sent";
  QApplication::processEvents();
  ASSERT_EQ(fixture_.form->notices.size(), 1u);
  EXPECT_EQ(fixture_.form->notices[0].paramId, 312);
  EXPECT_EQ(fixture_.form->notices[0].control, edit);
  EXPECT_EQ(fixture_.form->notices[0].focusAtCall, other);
  EXPECT_TRUE(fixture_.outer.notices.empty()) << "the notice goes to the parent only";

  // Deleting counts as a change even when nothing is left to delete.
  edit->setFocus();
  // clear() empties the field from the program, so the Delete key finds nothing to remove. The key
  // alone must raise the count from 1 to 2.
  edit->clear();
  QTest::keyClick(edit, Qt::Key_Delete);
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(fixture_.form->notices.size(), 2u);
}

TEST_F(EditControlsTest, EnterMovesOnOnlyWhenAsked) {
  CEditEx* edit = fixture_.Add(new CEditEx);
  CEditEx* other = fixture_.Add(new CEditEx);
  ASSERT_TRUE(fixture_.Show());
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), edit);

  edit->SetEnterMovesOn(true);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), other);
  EXPECT_EQ(edit->text(), "");
}

TEST_F(EditControlsTest, ComboMovesOnAtTheSecondEnterReleaseAndReportsAChoice) {
  CEditEx* edit = fixture_.Add(new CEditEx);
  auto* combo = fixture_.Add(new CORVComboBoxEx(false));
  CEditEx* after = fixture_.Add(new CEditEx);
  combo->addItems({"Spiral", "Step"});
  combo->SetParamId(320);
  combo->SetEnterMovesOn(true);
  edit->SetEnterMovesOn(true);
  ASSERT_TRUE(fixture_.Show());
  EXPECT_TRUE(combo->IsDropList());

  edit->setFocus();
  // Only the press is sent here. It moves the focus, so the release of the same key arrives at the
  // combo, as on a real keyboard.
  QTest::keyPress(edit, Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), combo);
  // The release of the Enter that brought the focus here stays here.
  QTest::keyRelease(combo, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), combo);
  QTest::keyRelease(combo, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), after);

  combo->setFocus();
  // The step from "Spiral" to "Step" is reported while the combo keeps the focus. The count of 1
  // also shows that the Enter keys above reported nothing.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->currentText(), "Step");
  QApplication::processEvents();
  ASSERT_EQ(fixture_.form->notices.size(), 1u);
  EXPECT_EQ(fixture_.form->notices[0].paramId, 320);
}

TEST_F(EditControlsTest, StateFrameTakesTheFirstAnswerOfParentThenGrandparent) {
  struct Case {
    const char* name;
    bool formError, formWarning, outerError, outerWarning;
    QColor frame;
  };
  // The parent's error is asked before its warning, and the grandparent counts only when the
  // parent has neither. In the fourth case the parent's warning therefore hides the grandparent's
  // error.
  const Case cases[] = {
      {"error and warning", true, true, false, false, QColor(255, 0, 0)},
      {"warning", false, true, false, false, QColor(255, 0, 255)},
      {"grandparent warning", false, false, false, true, QColor(255, 0, 255)},
      {"parent warning before grandparent error", false, true, true, false, QColor(255, 0, 255)},
      {"none", false, false, false, false, QColor(255, 255, 255)},
  };
  CEditEx* edit = fixture_.Add(new CEditEx);
  auto* combo = fixture_.Add(new CORVComboBoxEx(true));
  edit->SetParamId(7);
  combo->SetParamId(7);
  ASSERT_TRUE(fixture_.Show());
  // Both branches are cast to void because insert() returns a value and clear() does not, which
  // the conditional operator would refuse.
  auto set = [](std::set<uint16_t>& ids, bool on) { on ? void(ids.insert(7)) : void(ids.clear()); };
  for (const Case& c : cases) {
    set(fixture_.form->errors, c.formError);
    set(fixture_.form->warnings, c.formWarning);
    set(fixture_.outer.errors, c.outerError);
    set(fixture_.outer.warnings, c.outerWarning);
    for (QWidget* control : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo)}) {
      const QImage image = control->grab().toImage();
      // One pixel in from the top left and one in from the bottom right show that the frame runs
      // round the whole control.
      EXPECT_EQ(image.pixelColor(1, 1), c.frame) << c.name << " " << control->metaObject()->className();
      EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), c.frame) << c.name;
    }
  }
}

// Without Q_OBJECT its meta-object still says QLineEdit, so the hook cannot tell this subclass
// from a plain edit by the meta-object's class name.
class OwnEdit : public QLineEdit {};

TEST_F(EditControlsTest, HookTakesPlainEditsOnly) {
  auto hook = std::make_unique<CEditHook>(false);
  ASSERT_TRUE(hook->IsInstalled());
  // The refused second hook is a temporary that dies at once. The first must go on working
  // afterwards, as the plain edit's "1.5" shows.
  EXPECT_FALSE(CEditHook(false).IsInstalled()) << "one hook per process";

  QLineEdit* plain = fixture_.Add(new QLineEdit);
  auto* combo = fixture_.Add(new QComboBox);
  combo->setEditable(true);
  OwnEdit* own = fixture_.Add(new OwnEdit);
  CEditEx* custom = fixture_.Add(new CEditEx);
  ASSERT_TRUE(fixture_.Show());
  for (QWidget* target : {static_cast<QWidget*>(plain), static_cast<QWidget*>(combo), static_cast<QWidget*>(own),
                          static_cast<QWidget*>(custom)}) {
    target->setFocus();
    QTest::keyClicks(target, "1,5");
  }
  EXPECT_EQ(plain->text(), "1.5");
  // An editable combo holds a line edit of its own, and the hook must leave that one alone too.
  EXPECT_EQ(combo->currentText(), "1,5");
  EXPECT_EQ(own->text(), "1,5");
  EXPECT_EQ(custom->text(), "1.5");
  EXPECT_EQ(plain->grab().toImage().pixelColor(1, 1), QColor(255, 255, 255)) << "the state frame too";

  hook.reset();
  QLineEdit* later = fixture_.Add(new QLineEdit);
  later->show();
  later->setFocus();
  QTest::keyClicks(later, "1,5");
  EXPECT_EQ(later->text(), "1,5");
}

}  // namespace
