#pragma once

// The parameter edit: a decimal comma becomes a point, Ctrl+Backspace brings
// back the text from when the focus came, Enter may move on, and a changed
// content is reported to the parent when the focus leaves.

#include <QLineEdit>
#include <initializer_list>
#include <memory>

#include "cylmain/controls/control_base.h"
#include "framework/control_factory.h"
#include "framework/dialog_builder.h"
#include "orv/export.h"

class EditKeys;

class ORV_EXPORT CEditEx : public QLineEdit, public CControlBase {
 public:
  explicit CEditEx(QWidget* parent = nullptr);
  ~CEditEx() override;

  // For the control factory: the template's text and edit styles.
  static framework::ControlFactory::Creator Creator();
  // Build options under which the named edits of a dialog are of this class:
  // one-line number fields (whatever the template's style), a typed comma a point.
  static framework::BuildOptions NumberFields(int dialogId, std::initializer_list<int> controlIds);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<EditKeys> keys_;
};
