#pragma once

// The curve of the graph editor: 256 levels over the input tones, drawn
// on a cyan grid and edited with the mouse.

#include <QWidget>
#include <functional>

#include "curve_points.h"
#include "framework/control_factory.h"

namespace pickwin {

class CGraphControl : public QWidget {
 public:
  explicit CGraphControl(QWidget* parent = nullptr);

  static framework::ControlFactory::Creator Creator();

  WORD Point(int index) const;
  // Marks the point set; levels above 255 are kept as 255.
  void SetPoint(int index, WORD level);
  const CurveValues& Points() const { return points_; }
  void SetPoints(const CurveValues& points);
  void ClearFlags(int from);
  // The copy the mask and the two-level table return to.
  void SavePoints() { saved_ = points_; }
  void RestorePoints() { points_ = saved_; }
  const CurveValues& SavedPoints() const { return saved_; }
  void Fill(int a, int b) { MouseFill(points_, set_, a, b); }
  void FillLinear(int a, int b) { LinearFill(points_, a, b); }
  bool IsDragging() const { return dragging_; }

  // What the page does on the mouse's changes: the points first..last
  // changed while dragging; the button went up (the whole curve is new).
  std::function<void(int first, int last)> onPointsChanged;
  std::function<void()> onDrawn;

  // The grid point under a client position: x the input tone, y the level
  // (upwards), both clamped to 0..255, 255 from 255 on.
  QPoint GridPoint(const QPoint& position) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CurveValues points_{};
  CurveFlags set_{};
  CurveValues saved_{};
  int previous_ = -1;
  bool dragging_ = false;
};

}  // namespace pickwin
