/*
 * Adds change tracking to a combo box and lets Enter move on like Tab. Gaining the focus starts a
 * visit: the changed mark is cleared and the text and index are remembered. Typing sets the mark
 * and keyPending_, and the release of Enter uses that flag up to post a Tab.
 */
#include "cylmain/controls/combo_box_ex.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

CORVComboBoxEx::CORVComboBoxEx(bool editable, QWidget* parent) : QComboBox(parent), dropList_(editable ? 0 : 1) {
  setEditable(editable);
  // A box that is not editable has no line edit, so the pointer is null.
  if (QLineEdit* edit = lineEdit())
    connect(edit, &QLineEdit::textEdited, this, [this] { SetChanged(true); });
  // A choice from the list, by mouse or by keys.
  connect(this, &QComboBox::activated, this, [this] { PostEditFinished(this); });
}

framework::ControlFactory::Creator CORVComboBoxEx::Creator() {
  return [](const uires::ControlTemplate& control, QWidget* parent) -> QWidget* {
    auto* combo = new CORVComboBoxEx(control.kind != uires::ControlKind::ComboDropList, parent);
    // Otherwise Qt would add typed text to the list on Enter.
    if (combo->isEditable()) combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
  };
}

void CORVComboBoxEx::focusInEvent(QFocusEvent* event) {
  // The list closing hands the focus back; that is no new visit.
  if (event->reason() != Qt::PopupFocusReason) {
    SetChanged(false);
    savedText_ = currentText();
    selectionAtFocus_ = currentIndex();
    // The release of the Enter that moved the focus here must not move it on.
    keyPending_ = 0;
  }
  QComboBox::focusInEvent(event);
}

void CORVComboBoxEx::keyPressEvent(QKeyEvent* event) {
  // Keys without text, such as the arrows, do not count as a change here.
  if (!event->text().isEmpty()) {
    keyPending_ = 1;
    SetChanged(true);
  }
  QComboBox::keyPressEvent(event);
}

void CORVComboBoxEx::keyReleaseEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (EnterMovesOn() && enter && keyPending_ == 1 && !event->isAutoRepeat()) {
    keyPending_ = 0;
    PostTab();
    return;
  }
  // The release of an Enter pressed elsewhere ends here and sets the flag, so the next Enter moves
  // on.
  keyPending_ = 1;
  QComboBox::keyReleaseEvent(event);
}

void CORVComboBoxEx::mouseReleaseEvent(QMouseEvent* event) {
  QComboBox::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) PostEditFinished(this);
}

void CORVComboBoxEx::paintEvent(QPaintEvent* event) {
  QComboBox::paintEvent(event);
  DrawStateFrame(this);
}

void CORVComboBoxEx::PostTab() {
  // The Tab is sent only after the key handler has returned; the guarded pointer covers a box
  // deleted by then.
  QPointer<CORVComboBoxEx> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (!self) return;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(self, &tab);
      },
      Qt::QueuedConnection);
}
