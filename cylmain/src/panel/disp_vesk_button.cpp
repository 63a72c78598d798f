/*
 * A button whose face colour shows a state: 1 is green, 2 red, anything else the ordinary face.
 * SetState repaints only on a change, so a caller may set the same state again and again, as a
 * regular poll does.
 */
#include "cylmain/panel/disp_vesk_button.h"

#include <QApplication>
#include <QPainter>

CDispVeskButton::CDispVeskButton(int state, QWidget* parent) : CBitmapButtonEx(parent), m_nState(state) {}

void CDispVeskButton::SetState(int state) {
  if (state == m_nState) return;
  m_nState = state;
  update();
}

framework::ControlFactory::Creator CDispVeskButton::Creator(int state) {
  return [state](const uires::ControlTemplate& control, QWidget* parent) -> QWidget* {
    auto* button = new CDispVeskButton(state, parent);
    button->setText(QString::fromUtf8(control.text ? control.text : ""));
    return button;
  };
}

QColor CDispVeskButton::GetFaceColor() const {
  // Naming the Active group keeps the colour the same when the window loses the focus; a disabled
  // button hides its state.
  const QColor face = palette().color(QPalette::Active, QPalette::Button);
  if (!isEnabled()) return face;
  if (m_nState == 1) return QColor(0x00, 0xC0, 0x00);
  if (m_nState == 2) return QColor(0xC0, 0x00, 0x00);
  return face;
}

void CDispVeskButton::DrawCaption(QPainter& painter, const QRect& rect) {
  painter.setPen(isEnabled() ? QColor(Qt::black) : palette().color(QPalette::Active, QPalette::Dark));
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setFont(font());
  // "&" marks the mnemonic, as on any button caption.
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
}
