/*
 * Gives parameter edits their link to the window around them. AskState and DrawStateFrame pull the
 * state from a parent that implements IControlParent and turn it into a frame colour, while
 * PostEditFinished pushes the end of an edit to the direct parent through the event queue.
 */
#include "cylmain/controls/control_base.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QWidget>

IControlParent::~IControlParent() = default;

// The nearer window answers first, so a warning from the parent hides an error that the
// grandparent would report. With neither window an IControlParent the state is Normal.
ControlState CControlBase::AskState(QWidget* self) const {
  QWidget* parent = self->parentWidget();
  for (QWidget* window : {parent, parent ? parent->parentWidget() : nullptr}) {
    auto* asked = dynamic_cast<IControlParent*>(window);
    if (!asked) continue;
    if (asked->IsParamInError(paramId_, self)) return ControlState::Error;
    if (asked->HasParamWarning(paramId_, self)) return ControlState::Warning;
  }
  return ControlState::Normal;
}

void CControlBase::PostEditFinished(QWidget* self) {
  QWidget* parent = self->parentWidget();
  if (!dynamic_cast<IControlParent*>(parent)) return;
  QPointer<QWidget> to(parent);
  QPointer<QWidget> control(self);
  const uint16_t id = paramId_;
  // Two posts before the queue runs give one notice: the first call clears the flag and the second
  // finds it cleared.
  noticePending_ = true;
  // This state lives as long as the control: it is the control or its child.
  QMetaObject::invokeMethod(
      parent,
      [this, to, control, id] {
        if (!to || !control || !noticePending_) return;
        noticePending_ = false;
        if (auto* asked = dynamic_cast<IControlParent*>(to.data())) asked->OnEditFinished(id, control);
      },
      Qt::QueuedConnection);
}

void CControlBase::DrawStateFrame(QWidget* self) const {
  QPainter painter(self);
  painter.setPen(QPen(StateFrameColor(AskState(self)), 1));
  painter.setBrush(Qt::NoBrush);
  // With a pen of 1 the frame stays one pixel inside the edge: at width 100 it covers columns 1 to
  // 98.
  painter.drawRect(1, 1, self->width() - 3, self->height() - 3);
}

QColor StateFrameColor(ControlState state) {
  switch (state) {
    case ControlState::Error: return QColor(255, 0, 0);
    case ControlState::Warning: return QColor(255, 0, 255);
    case ControlState::Normal: break;
  }
  return QColor(255, 255, 255);
}
