#pragma once

// A button of the operator panel whose face shows a machine state: green
// (state 1), red (state 2), else the button face.

#include "cylmain/controls/bitmap_button_ex.h"
#include "framework/control_factory.h"
#include "orv/export.h"

class ORV_EXPORT CDispVeskButton : public CBitmapButtonEx {
 public:
  explicit CDispVeskButton(int state, QWidget* parent = nullptr);

  int State() const { return m_nState; }
  // Repaints on a change.
  void SetState(int state);

  static framework::ControlFactory::Creator Creator(int state);

 protected:
  QColor GetFaceColor() const override;
  void DrawCaption(QPainter& painter, const QRect& rect) override;

 private:
  int m_nState;
};
