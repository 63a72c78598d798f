/*
 * A line edit that hands its key and focus events to EditKeys first and then to QLineEdit, and
 * paints the state frame of CControlBase over itself. Dialogs get it through a control factory in
 * place of their plain edit.
 */
#include "cylmain/controls/edit_ex.h"

#include <QKeyEvent>

#include "edit_keys.h"
#include "framework/dialog_builder.h"

CEditEx::CEditEx(QWidget* parent) : QLineEdit(parent), keys_(std::make_unique<EditKeys>()) {
  keys_->Attach(*this, *this, this);
}

CEditEx::~CEditEx() = default;

framework::ControlFactory::Creator CEditEx::Creator() {
  return [](const uires::ControlTemplate& control, QWidget* parent) -> QWidget* {
    auto* edit = new CEditEx(parent);
    edit->setText(QString::fromUtf8(control.text ? control.text : ""));
    framework::ApplyEditStyles(edit, control);
    return edit;
  };
}

framework::BuildOptions CEditEx::NumberFields(int dialogId, std::initializer_list<int> controlIds) {
  // The options carry a pointer to this factory, so it has to outlive the call. All dialogs share
  // it, and the Has check lets the same dialog be opened again without a second registration.
  static framework::ControlFactory factory;
  for (int id : controlIds)
    if (!factory.Has(dialogId, id)) factory.Register(dialogId, id, Creator());
  framework::BuildOptions options;
  options.factory = &factory;
  return options;
}

void CEditEx::keyPressEvent(QKeyEvent* event) {
  // A consumed key must not reach QLineEdit, which would otherwise apply its own action on top.
  if (!keys_->KeyPress(*this, *this, event)) QLineEdit::keyPressEvent(event);
}

void CEditEx::focusInEvent(QFocusEvent* event) {
  keys_->FocusIn(*this, *this, event);
  QLineEdit::focusInEvent(event);
}

void CEditEx::focusOutEvent(QFocusEvent* event) {
  keys_->FocusOut(*this, *this, event);
  QLineEdit::focusOutEvent(event);
}

void CEditEx::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  DrawStateFrame(this);
}
