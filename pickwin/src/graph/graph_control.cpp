/*
 * Paints a 256-point curve and lets the user draw it with the left button. A press starts a stroke
 * and clears the set flags from that index on; moves and the release set a point at or right of
 * the last one and fill the run between. previous_ carries the last index from event to event.
 * onPointsChanged reports the press and each move, onDrawn the end of the stroke.
 */
#include "graph_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>

namespace pickwin {

CGraphControl::CGraphControl(QWidget* parent) : QWidget(parent) {
  // Qt then does not erase the background, so paintEvent must cover the whole widget, which its
  // fillRect does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
}

framework::ControlFactory::Creator CGraphControl::Creator() {
  return [](const uires::ControlTemplate&, QWidget* parent) -> QWidget* { return new CGraphControl(parent); };
}

WORD CGraphControl::Point(int index) const {
  return index >= 0 && index < kCurvePoints ? points_[static_cast<size_t>(index)] : 0;
}

void CGraphControl::SetPoint(int index, WORD level) {
  if (index < 0 || index >= kCurvePoints) return;
  // Levels are capped at 255, the top of the plot.
  points_[static_cast<size_t>(index)] = std::min<WORD>(level, 255);
  set_[static_cast<size_t>(index)] = true;
}

void CGraphControl::SetPoints(const CurveValues& points) {
  for (int i = 0; i < kCurvePoints; ++i) SetPoint(i, points[static_cast<size_t>(i)]);
}

void CGraphControl::ClearFlags(int from) {
  // A negative start clears all flags, one past the end clears none.
  for (int i = std::max(from, 0); i < kCurvePoints; ++i) set_[static_cast<size_t>(i)] = false;
}

QPoint CGraphControl::GridPoint(const QPoint& position) const {
  const int w = std::max(width(), 1), h = std::max(height(), 1);
  int x = static_cast<int>(int64_t{position.x()} * kCurvePoints / w);
  // Widget y grows downwards, so it is flipped: the bottom row is level 0.
  int y = static_cast<int>(int64_t{h - 1 - position.y()} * kCurvePoints / h);
  // During a drag the mouse can be outside the widget, which gives values beyond either end.
  x = std::clamp(x, 0, 255);
  y = std::clamp(y, 0, 255);
  // In a widget narrower than 256 pixels the last column may not reach 255: at width 200, x = 199
  // gives 254. Raising 254 keeps the end of the curve reachable.
  if (x > 254) x = 255;
  if (y > 254) y = 255;
  return {x, y};
}

void CGraphControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF area = rect();
  painter.fillRect(area, QColor(0, 255, 255));
  // The last pixel lies at size minus 1, so index 255 and level 0 fall on the border and not
  // outside it.
  const double w = area.width() - 1, h = area.height() - 1;
  // A 100 x 100 grid with y upwards.
  painter.setPen(QColor(0, 0, 255));
  for (int k = 0; k <= 100; k += 10) {
    const double x = k * w / 100, y = h - k * h / 100;
    painter.drawLine(QPointF(x, 0), QPointF(x, h));
    painter.drawLine(QPointF(0, y), QPointF(w, y));
  }
  painter.setPen(QColor(192, 192, 192));
  painter.drawRect(QRectF(0, 0, w, h));
  QPolygonF curve;
  curve.reserve(kCurvePoints);
  for (int i = 0; i < kCurvePoints; ++i) curve << QPointF(i * w / 255, h - points_[static_cast<size_t>(i)] * h / 255);
  painter.setPen(QPen(dragging_ ? QColor(255, 0, 0) : QColor(0, 0, 0), 1));
  painter.drawPolyline(curve);
}

void CGraphControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = GridPoint(event->position().toPoint());
  // Must come before SetPoint, which sets the flag of the pressed index again.
  ClearFlags(p.x());
  SetPoint(p.x(), static_cast<WORD>(p.y()));
  previous_ = p.x();
  dragging_ = true;
  update();
  if (onPointsChanged) onPointsChanged(p.x(), p.x());
}

void CGraphControl::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  QPoint p = GridPoint(event->position().toPoint());
  // The curve is drawn from left to right: nothing left of the last point changes.
  const int x = std::max(p.x(), previous_);
  // When the mouse moves left, x stays at previous_ and just that point takes the new level. The
  // point is set before Fill, so the run already has its end.
  SetPoint(x, static_cast<WORD>(p.y()));
  Fill(previous_, x);
  // Reported before previous_ advances, so the range covers the whole filled run.
  if (onPointsChanged) onPointsChanged(previous_, x);
  previous_ = x;
  update();
}

void CGraphControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  const QPoint p = GridPoint(event->position().toPoint());
  const int x = std::max(p.x(), previous_);
  SetPoint(x, static_cast<WORD>(p.y()));
  Fill(previous_, x);
  previous_ = -1;
  // Ends the stroke: later moves are ignored and the next paint draws the curve black again.
  dragging_ = false;
  update();
  if (onDrawn) onDrawn();
}

}  // namespace pickwin
