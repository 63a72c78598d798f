/*
 * Draws a two-pixel sunken frame with a painter and looks up the help id of the control under a
 * point; the two functions share nothing.
 */
#include <QPainter>
#include <QRect>
#include <QWidget>

#include "framework/dialog_items.h"
#include "framework/window_handle.h"
#include "uires/resource_types.h"
#include "winaidqt/winaidqt.h"

void HELPER_Draw3DFrame(QPainter& painter, const QRect& rect) {
  if (rect.width() < 2 || rect.height() < 2) return;
  painter.save();
  const QColor shadow(0x80, 0x80, 0x80), darkShadow(0x40, 0x40, 0x40);
  const QColor light(0xFF, 0xFF, 0xFF), face(0xD4, 0xD0, 0xC8);
  auto frame = [&painter](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
  };
  frame(rect, shadow, light);
  // The inner ring needs at least 4 x 4 outside, so that 2 x 2 remains: 10 x 6 at (2, 2) gives
  // inner corners (3, 3) and (10, 6).
  if (rect.width() > 3 && rect.height() > 3) frame(rect.adjusted(1, 1, -1, -1), darkShadow, face);
  painter.restore();
}

int HELPER_GetHelpIDFromChild(HWND view, int x, int y) {
  QWidget* window = framework::WindowFromHandle(view);
  if (!window || !window->rect().contains(x, y)) return 0;
  // Climbs from the innermost child until one has a usable id; the window's own id is not
  // consulted.
  for (QWidget* child = window->childAt(x, y); child && child != window; child = child->parentWidget()) {
    const int id = framework::ControlId(child);
    if (id > 0 && id != uires::kNoId) return HELP_ID_CONTROL_BASE + id;
  }
  return 0;
}
