/*
 * Paints a push button entirely by itself: a grey face, a centred bitmap, a caption step and edges
 * that depend on whether it is down. Creator packs the bitmap choice into a function that the
 * control factory can call later for each template. The template's text is set on the button, but
 * DrawCaption here paints none of it.
 */
#include "cylmain/controls/bitmap_button_ex.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

#include "framework/bitmap_image.h"
#include "framework/resource_source.h"

// In a dialog, Qt would otherwise let this button become the default one that Enter presses.
CBitmapButtonEx::CBitmapButtonEx(QWidget* parent) : QPushButton(parent) { setAutoDefault(false); }

CBitmapButtonEx::CBitmapButtonEx(int bitmapId, bool systemBitmap, QWidget* parent) : CBitmapButtonEx(parent) {
  const framework::ResourceSource* resources = systemBitmap ? nullptr : framework::Resources();
  const uires::BitmapResource* bitmap = resources ? resources->FindBitmap(bitmapId) : nullptr;
  // Without a bitmap both images stay null and paintEvent draws just the face and edges.
  if (!bitmap) return;
  normal_ = framework::BitmapToImage(*bitmap);
  pressed_ = normal_;
  if (!normal_.isNull()) imageSize_ = normal_.size();
}

framework::ControlFactory::Creator CBitmapButtonEx::Creator(int bitmapId, bool systemBitmap) {
  return [bitmapId, systemBitmap](const uires::ControlTemplate& control, QWidget* parent) -> QWidget* {
    auto* button = new CBitmapButtonEx(bitmapId, systemBitmap, parent);
    button->setText(QString::fromUtf8(control.text ? control.text : ""));
    return button;
  };
}

void CBitmapButtonEx::DrawCaption(QPainter& painter, const QRect& rect) {
  (void)painter;
  (void)rect;
}

QColor CBitmapButtonEx::GetFaceColor() const { return QColor(192, 192, 192); }

void CBitmapButtonEx::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width(), h = height();
  const bool down = isDown() || isChecked();
  painter.fillRect(rect(), GetFaceColor());
  const QImage& image = down ? pressed_ : normal_;
  // A 40 pixel image in a 100 pixel button starts at x = 30.
  if (!image.isNull()) painter.drawImage(QPoint((w - image.width()) / 2, (h - image.height()) / 2), image);
  // Painter changes made by DrawCaption are undone before the edges are drawn.
  painter.save();
  DrawCaption(painter, rect());
  painter.restore();

  const QColor grey(128, 128, 128);
  painter.setPen(QPen(down ? grey : QColor(255, 255, 255), 2));
  painter.drawPolyline(QPolygon({QPoint(w, 0), QPoint(0, 0), QPoint(0, h)}));
  if (!down) {
    painter.setPen(QPen(grey, 2));
    painter.drawPolyline(QPolygon({QPoint(w - 1, 0), QPoint(w - 1, h - 1), QPoint(0, h - 1)}));
  }
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}
