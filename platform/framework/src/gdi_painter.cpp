/*
 * Connects the winsys drawing layer with Qt: device contexts that paint through a QPainter,
 * bitmaps seen as QImage, and the busy cursor.
 */
#include "framework/gdi_painter.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>

namespace framework {

class PainterDc::Target : public winsys::PaintTarget {
 public:
  explicit Target(QPainter& painter) : painter_(painter) {}
  int Width() const override { return painter_.device() ? painter_.device()->width() : 0; }
  int Height() const override { return painter_.device() ? painter_.device()->height() : 0; }
  void Put(int x, int y, int width, int height, const uint32_t* pixels, size_t stride) override {
    // Wraps the caller's pixels without copying, which suffices because they are drawn before
    // returning. The stride counts pixels, QImage wants bytes.
    const QImage block(reinterpret_cast<const uchar*>(pixels), width, height,
                       static_cast<qsizetype>(stride * sizeof(uint32_t)), QImage::Format_RGB32);
    painter_.drawImage(QPoint(x, y), block);
  }

 private:
  QPainter& painter_;
};

PainterDc::PainterDc(QPainter& painter)
    : target_(std::make_unique<Target>(painter)), dc_(winsys::CreateTargetDC(target_.get())) {}

// Runs before the members are destroyed, so the context goes while its target still exists.
PainterDc::~PainterDc() { winsys::DeleteDC(dc_); }

// The image shares the bitmap's memory and must not outlive it; take a copy to keep it. Without a
// surface it is null.
QImage BitmapView(HBITMAP bitmap) {
  int width = 0, height = 0;
  uint32_t* surface = winsys::BitmapSurface(bitmap, &width, &height);
  if (!surface) return {};
  return QImage(reinterpret_cast<uchar*>(surface), width, height, width * 4, QImage::Format_RGB32);
}

BusyCursorOverride::BusyCursorOverride() {
  // Override cursors form a stack, so each start needs its matching end.
  winsys::SetBusyCursorSeam([] { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); },
                            [] { QGuiApplication::restoreOverrideCursor(); });
}

BusyCursorOverride::~BusyCursorOverride() { winsys::SetBusyCursorSeam(nullptr, nullptr); }

}  // namespace framework
