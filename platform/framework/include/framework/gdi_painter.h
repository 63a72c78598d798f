#pragma once

// The drawing objects of winsys on the Qt side: a device context that draws
// through a QPainter, a bitmap seen as a QImage, and the busy cursor as Qt's
// override cursor.

#include <QImage>
#include <memory>

#include "orv/export.h"
#include "winsys/gdi.h"

class QPainter;

namespace framework {

// A device context over a painter, for as long as the object lives; what is
// drawn into it is clipped to the painter's device.
class ORV_EXPORT PainterDc {
 public:
  explicit PainterDc(QPainter& painter);
  ~PainterDc();
  PainterDc(const PainterDc&) = delete;
  PainterDc& operator=(const PainterDc&) = delete;
  HDC Handle() const { return dc_; }

 private:
  class Target;
  std::unique_ptr<Target> target_;
  HDC dc_;
};

// The bitmap's own pixels as an RGB32 image, not a copy: valid while the
// bitmap lives. A null image for an unknown bitmap.
ORV_EXPORT QImage BitmapView(HBITMAP bitmap);

// While it lives, the busy cursor of winsys is the wait cursor over the whole
// application (pushes nest).
class ORV_EXPORT BusyCursorOverride {
 public:
  BusyCursorOverride();
  ~BusyCursorOverride();
  BusyCursorOverride(const BusyCursorOverride&) = delete;
  BusyCursorOverride& operator=(const BusyCursorOverride&) = delete;
};

}  // namespace framework
