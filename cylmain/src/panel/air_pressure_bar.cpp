/*
 * Paints a vertical level bar, filled from the bottom in a colour chosen by state. SetValue stores
 * percentage and state and schedules a paint; paintEvent works out the rest from these two and the
 * current size.
 */
#include "cylmain/panel/air_pressure_bar.h"

#include <QPainter>
#include <algorithm>

#include "winaidqt/winaidqt.h"

CAirPreassureBar::CAirPreassureBar(QWidget* parent) : QPushButton(parent) {
  // In a dialog a push button is otherwise an auto-default one, which Enter could press.
  setAutoDefault(false);
}

void CAirPreassureBar::SetValue(WORD percent, int state) {
  m_wValue = percent;
  m_nState = state;
  update();
}

QColor CAirPreassureBar::StateColor(int state) {
  if (state == 0) return QColor(0x00, 0xFF, 0x00);
  if (state == 1) return QColor(0xFF, 0xFF, 0x28);
  return QColor(0xFF, 0x00, 0x00);
}

framework::ControlFactory::Creator CAirPreassureBar::Creator() {
  return [](const uires::ControlTemplate&, QWidget* parent) -> QWidget* { return new CAirPreassureBar(parent); };
}

void CAirPreassureBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect client = rect();
  const int h = client.height();
  // A value above 100 fills the whole bar, never beyond it.
  const int emptyHeight = h * (100 - std::min<int>(m_wValue, 100)) / 100;
  const QColor empty = isEnabled() ? QColor(0xEA, 0xEA, 0xEA) : palette().color(QPalette::Active, QPalette::Dark);
  painter.fillRect(QRect(client.left(), client.top(), client.width(), emptyHeight), empty);
  HELPER_Draw3DFrame(painter, client);
  // At height 200 and 75 percent the empty part is 50 high and the fill 147, three pixels clear of
  // the bottom edge.
  const QRect filled(client.left() + 3, client.top() + emptyHeight, client.width() - 6, h - emptyHeight - 3);
  if (filled.width() > 0 && filled.height() > 0) painter.fillRect(filled, StateColor(m_nState));
}
