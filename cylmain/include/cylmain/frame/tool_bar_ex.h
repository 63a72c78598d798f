#pragma once

// The main window's flat toolbar: buttons raised under the mouse, disabled
// images drawn by Qt, and a colour of its own for the text of the button
// under the mouse. MainWindow::LoadToolBar fills it when given with SetToolBar.

#include <QColor>
#include <QToolBar>

#include "orv/export.h"

class ORV_EXPORT CToolBarEx : public QToolBar {
 public:
  explicit CToolBarEx(QWidget* parent = nullptr);

  void SetHotTextColor(QColor colour);
  QColor HotTextColor() const { return hotText_; }

 protected:
  void actionEvent(QActionEvent* event) override;

 private:
  void ApplyStyle();
  QColor hotText_;
};
