/*
 * Keeps the window title as the frame's text, a space and the document's title. It is built anew
 * when the text is set, the window is shown or its activation changes.
 */
#include "cylmain/frame/shaded_frame.h"

#include <QEvent>

CShadedFrame::CShadedFrame(QWidget* parent) : CPersFrame(parent) {}

void CShadedFrame::SetFrameTitle(const QString& title) {
  title_ = title;
  OnUpdateFrameTitle();
}

void CShadedFrame::OnUpdateFrameTitle() { setWindowTitle(title_ + QStringLiteral(" ") + GetTitleSuffix()); }

QString CShadedFrame::GetTitleSuffix() const {
  const framework::Document* document = GetDocument();
  // A missing document and an empty title look the same to the operator.
  if (!document || document->Title().empty()) return QStringLiteral("Untitled");
  return QString::fromStdString(document->Title());
}

void CShadedFrame::changeEvent(QEvent* event) {
  // The document may have been renamed while another window was active.
  if (event->type() == QEvent::ActivationChange) OnUpdateFrameTitle();
  CPersFrame::changeEvent(event);
}

void CShadedFrame::showEvent(QShowEvent* event) {
  OnUpdateFrameTitle();
  CPersFrame::showEvent(event);
}
