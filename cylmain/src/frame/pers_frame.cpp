/*
 * Restores a main window's place when it is first shown and stores it again on close. Between the
 * two, each move and resize refreshes normalRect_, the geometry of the window in its plain state,
 * so that closing while maximised still stores the size to return to.
 */
#include "cylmain/frame/pers_frame.h"

#include <QCloseEvent>

#include "orv/convert.h"

namespace {
constexpr const char* kSection = "MainWindow";

int AsInt(const CINIData& data) { return orv::ToInt<int>(data.GetDouble()); }
}  // namespace

CPersFrame::CPersFrame(QWidget* parent)
    : MainWindow(parent),
      left_(kSection, "WindowLeft", "0"),
      top_(kSection, "WindowTop", "0"),
      right_(kSection, "WindowRight", "630"),
      bottom_(kSection, "WindowBottom", "470"),
      maximised_(kSection, "WindowFScreen", "1") {}

CPersFrame::~CPersFrame() = default;

void CPersFrame::setVisible(bool visible) {
  // Runs before the base call, so the window doesn't appear in one place and then jump.
  if (visible && placementPending_) ApplyPlacement();
  MainWindow::setVisible(visible);
}

void CPersFrame::ApplyPlacement() {
  placementPending_ = 0;
  const int left = AsInt(left_), top = AsInt(top_), right = AsInt(right_), bottom = AsInt(bottom_);
  const bool maximised = AsInt(maximised_) != 0;
  if (right <= left || bottom <= top) {
    // Nothing usable stored: the window system places it, maximised.
    setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  // Right and bottom are stored as exclusive edges: 0 and 630 give a width of 630. closeEvent
  // therefore adds the width to the left edge instead of using QRect::right(), which would be one
  // less.
  normalRect_ = QRect(left, top, right - left, bottom - top);
  setGeometry(normalRect_);
  if (maximised)
    setWindowState(windowState() | Qt::WindowMaximized);
  else
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

void CPersFrame::TrackNormalRect() {
  if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
    normalRect_ = geometry();
}

void CPersFrame::moveEvent(QMoveEvent* event) {
  MainWindow::moveEvent(event);
  TrackNormalRect();
}

void CPersFrame::resizeEvent(QResizeEvent* event) {
  MainWindow::resizeEvent(event);
  TrackNormalRect();
}

void CPersFrame::closeEvent(QCloseEvent* event) {
  QRect normal = normalRect_;
  // No plain geometry was recorded, so Qt's own record is used.
  if (!normal.isValid()) normal = normalGeometry();
  left_.SetInt(normal.left());
  top_.SetInt(normal.top());
  right_.SetInt(normal.left() + normal.width());
  bottom_.SetInt(normal.top() + normal.height());
  maximised_.SetInt(0);
  if (windowState() & Qt::WindowMaximized) maximised_.SetInt(1);
  MainWindow::closeEvent(event);
}
