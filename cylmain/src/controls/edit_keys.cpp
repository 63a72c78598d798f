#include "edit_keys.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "cylmain/controls/control_base.h"

void EditKeys::Attach(QLineEdit& edit, CControlBase& state, QObject* context) {
  QObject::connect(&edit, &QLineEdit::textEdited, context, [&state] { state.SetChanged(true); });
}

bool EditKeys::KeyPress(QLineEdit& edit, CControlBase& state, QKeyEvent* event) {
  const int key = event->key();
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return false;
  if (key == Qt::Key_Delete || key == Qt::Key_Backspace) state.SetChanged(true);
  // Ctrl+Backspace brings back the text the edit had when the focus came,
  // instead of deleting a word.
  if ((key == Qt::Key_Backspace && control) || event->text() == QChar(127)) {
    if (!saved_.isEmpty()) {
      edit.setText(saved_);
      edit.selectAll();
    }
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (state.EnterMovesOn()) {
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QCoreApplication::sendEvent(&edit, &tab);
      return true;
    }
    state.SetChanged(true);
    return false;
  }
  // Numbers are typed with a decimal comma on many keyboards; the values
  // need a point.
  if (state.IsNumeric() && event->text() == QStringLiteral(",")) {
    QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, event->modifiers(), QStringLiteral("."));
    QCoreApplication::sendEvent(&edit, &point);
    return true;
  }
  // Ctrl+Z included: an ordinary character, so the edit's own undo runs.
  if (!event->text().isEmpty()) state.SetChanged(true);
  return false;
}

void EditKeys::FocusIn(QLineEdit& edit, CControlBase& state, QFocusEvent* event) {
  // A context menu closing gives the focus back: the edit goes on.
  if (event->reason() == Qt::PopupFocusReason) return;
  state.SetChanged(false);
  saved_ = edit.text();
}

void EditKeys::FocusOut(QLineEdit& edit, CControlBase& state, QFocusEvent* event) {
  if (event->reason() == Qt::PopupFocusReason) return;
  // A text brought back (Ctrl+Backspace) or typed as it was is no edit.
  if (state.IsChanged() && edit.text() != saved_) state.PostEditFinished(&edit);
}
