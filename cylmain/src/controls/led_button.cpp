/*
 * Paints a push button as an LED panel: a dark red ground, one cell of a bitmap strip chosen by
 * the state, and a wrapped caption beside it. LayoutLed works out the positions from the sizes
 * alone, SetImage supplies the strip, and SetState picks the cell that the next paint shows.
 */
#include "cylmain/controls/led_button.h"

#include <QPainter>
#include <algorithm>

#include "framework/bitmap_image.h"
#include "framework/resource_source.h"

namespace {
constexpr int kCaptionOffset = 20;
// The LED panel colour behind the strip's transparent parts.
const QColor kLedGround(100, 0, 0);
}  // namespace

// The led point has two meanings: the centre of a round LED when there is no strip, and the top
// left corner of the cell when there is one. At height 24 the radius is min(7, 6) = 6, so the
// centre is at x 7 and at y 12 when centred, else 7.
LedLayout LayoutLed(int clientHeight, bool verticalCentre, int cellWidth, int cellHeight) {
  const int radius = std::min(clientHeight / 2 - 5, 6);
  LedLayout layout{kCaptionOffset, {radius + 1, verticalCentre ? (clientHeight + 1) / 2 : radius + 1}};
  if (cellWidth > 0) {
    layout.led.setX(1);
    layout.led.setY(layout.led.y() - cellHeight / 2);
    // A cell wider than the usual offset pushes the caption to the right: width 24 gives 29, while
    // width 16 leaves it at 20.
    if (layout.textOffset < cellWidth) layout.textOffset = cellWidth + 5;
  }
  return layout;
}

CLedButton::CLedButton(int state, bool verticalCentre, QWidget* parent)
    : QPushButton(parent), verticalCentre_(verticalCentre ? 1 : 0), state_(state) {
  setAutoDefault(false);
}

framework::ControlFactory::Creator CLedButton::Creator(int state, bool verticalCentre) {
  return [state, verticalCentre](const uires::ControlTemplate& control, QWidget* parent) -> QWidget* {
    auto* button = new CLedButton(state, verticalCentre, parent);
    button->setText(QString::fromUtf8(control.text ? control.text : ""));
    return button;
  };
}

void CLedButton::SetImage(int bitmapId, int cellWidth) {
  const framework::ResourceSource* resources = framework::Resources();
  const uires::BitmapResource* bitmap = resources ? resources->FindBitmap(bitmapId) : nullptr;
  const QImage image = bitmap ? framework::WithFaceTransparent(framework::BitmapToImage(*bitmap)) : QImage();
  // A missing bitmap or a width of zero or less clears the strip, and the button then shows its
  // ground and caption without an LED.
  if (image.isNull() || cellWidth <= 0) {
    strip_ = QImage();
    cell_ = QSize(0, 0);
  } else {
    strip_ = image;
    // The cells stand side by side in one row, so each is as high as the whole image.
    cell_ = QSize(cellWidth, image.height());
  }
  update();
}

void CLedButton::SetState(int state) {
  if (state == state_) return;
  state_ = state;
  // Paints at once instead of waiting for the event loop, so the new state shows even while the
  // caller stays busy.
  repaint();
}

void CLedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kLedGround);
  const LedLayout layout = Layout();
  if (!strip_.isNull()) {
    // A cell taller than the control is drawn smaller, whole, not cut.
    const double scale = std::min({1.0, (height() - 2) / static_cast<double>(cell_.height()),
                                   (width() - 2) / static_cast<double>(cell_.width())});
    const QSize size(static_cast<int>(cell_.width() * scale), static_cast<int>(cell_.height() * scale));
    // A cell of 24 by 40 in a control 22 high and 100 wide gets scale 0.5, is drawn 12 by 20 and
    // starts at (22 - 20) / 2 = 1. Once scaled it is centred, whatever the layout says.
    const int top = scale < 1.0 ? (height() - size.height()) / 2 : layout.led.y();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(layout.led.x(), top), size), strip_,
                      QRect(state_ * cell_.width(), 0, cell_.width(), cell_.height()));
  }
  const QString caption = text();
  if (caption.isEmpty()) return;
  QRect area = rect();
  area.setLeft(area.left() + layout.textOffset);
  area.setRight(area.right() - 2);
  const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
  // The wrapped height depends on the width left beside the LED, so the area is narrowed first,
  // then measured, then centred.
  const QRect measured = painter.fontMetrics().boundingRect(area, flags, caption);
  area.moveTop((height() - measured.height() + 1) / 2);
  area.setHeight(measured.height());
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(area, flags, caption);
  captionRect_ = area;
}
