#pragma once

// The parameter combo box: change tracking, Enter moving on at the key's
// release, a finished notice on a choice from the list or a click, and the
// state frame.

#include <QComboBox>

#include "cylmain/controls/control_base.h"
#include "framework/control_factory.h"
#include "orv/export.h"

class ORV_EXPORT CORVComboBoxEx : public QComboBox, public CControlBase {
 public:
  // Not editable: a drop-down list.
  explicit CORVComboBoxEx(bool editable, QWidget* parent = nullptr);

  bool IsDropList() const { return dropList_ != 0; }
  int SelectionAtFocus() const { return selectionAtFocus_; }
  const QString& TextAtFocus() const { return savedText_; }

  // For the control factory: editable unless the template is a drop-down list.
  static framework::ControlFactory::Creator Creator();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void PostTab();

  int keyPending_ = 0;
  int selectionAtFocus_ = -1;
  int dropList_ = 0;
  QString savedText_;
};
