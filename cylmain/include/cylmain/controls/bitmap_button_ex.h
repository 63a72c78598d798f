#pragma once

// A flat button drawn as a face colour, a centred image (the pressed one
// while held down), a caption a derived button draws, and 3-D edges.

#include <QImage>
#include <QPushButton>

#include "framework/control_factory.h"
#include "orv/export.h"

class ORV_EXPORT CBitmapButtonEx : public QPushButton {
 public:
  explicit CBitmapButtonEx(QWidget* parent = nullptr);
  // Normal and pressed image both from the bitmap; the system's own bitmaps
  // do not exist here, so systemBitmap leaves the button without images.
  CBitmapButtonEx(int bitmapId, bool systemBitmap, QWidget* parent = nullptr);

  QSize ImageSize() const { return imageSize_; }

  static framework::ControlFactory::Creator Creator(int bitmapId, bool systemBitmap = false);

 protected:
  // After the image; the base draws nothing.
  virtual void DrawCaption(QPainter& painter, const QRect& rect);
  virtual QColor GetFaceColor() const;

  void paintEvent(QPaintEvent* event) override;

 private:
  QImage normal_;
  QImage pressed_;
  QSize imageSize_{0, 0};
};
