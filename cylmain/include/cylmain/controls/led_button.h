#pragma once

// A button that shows one cell of an LED image strip beside its caption.

#include <QImage>
#include <QPushButton>

#include "framework/control_factory.h"
#include "orv/export.h"

// Where the LED and the caption go in a button of the given client height.
struct LedLayout {
  int textOffset;
  QPoint led;
};
// cellWidth/cellHeight 0: no image set.
ORV_EXPORT LedLayout LayoutLed(int clientHeight, bool verticalCentre, int cellWidth, int cellHeight);

class ORV_EXPORT CLedButton : public QPushButton {
 public:
  CLedButton(int state, bool verticalCentre, QWidget* parent = nullptr);

  // The strip from the current resources, cut into cells of the given width;
  // a strip that does not load leaves the LED empty.
  void SetImage(int bitmapId, int cellWidth);
  // Redraws at once when the state changes.
  void SetState(int state);
  int State() const { return state_; }
  QSize CellSize() const { return cell_; }
  QRect CaptionRect() const { return captionRect_; }
  LedLayout Layout() const { return LayoutLed(height(), verticalCentre_ != 0, cell_.width(), cell_.height()); }

  static framework::ControlFactory::Creator Creator(int state, bool verticalCentre);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int verticalCentre_;
  int state_;
  QImage strip_;
  QSize cell_{0, 0};
  QRect captionRect_;
};
