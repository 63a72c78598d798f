#pragma once

// The operator panel's suction gauge: a vertical bar filled from the bottom
// to the value in percent, green, yellow or red by the suction state.

#include <QPushButton>

#include "framework/control_factory.h"
#include "orv/export.h"
#include "orv/wintypes.h"

class ORV_EXPORT CAirPreassureBar : public QPushButton {
 public:
  explicit CAirPreassureBar(QWidget* parent = nullptr);

  // Repaints (without erasing first).
  void SetValue(WORD percent, int state);
  WORD Value() const { return m_wValue; }
  int State() const { return m_nState; }
  // The fill colour of a state.
  static QColor StateColor(int state);

  static framework::ControlFactory::Creator Creator();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WORD m_wValue = 0;
  int m_nState = 0;
};
