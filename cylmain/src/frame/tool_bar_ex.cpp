/*
 * Gives a tool bar flat buttons and an optional text colour under the mouse.
 */
#include "cylmain/frame/tool_bar_ex.h"

#include <QActionEvent>
#include <QToolButton>

CToolBarEx::CToolBarEx(QWidget* parent) : QToolBar(parent) {
  setMovable(true);
  setFloatable(true);
  ApplyStyle();
}

void CToolBarEx::SetHotTextColor(QColor colour) {
  hotText_ = colour;
  ApplyStyle();
}

void CToolBarEx::actionEvent(QActionEvent* event) {
  // The base class creates the button, so widgetForAction can find it only afterwards.
  QToolBar::actionEvent(event);
  // Every button is flat until the mouse is over it.
  if (event->type() == QEvent::ActionAdded)
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(event->action()))) button->setAutoRaise(true);
}

void CToolBarEx::ApplyStyle() {
  // An invalid colour removes the style sheet.
  setStyleSheet(hotText_.isValid() ? QStringLiteral("QToolButton:hover { color: %1; }").arg(hotText_.name())
                                   : QString());
}
