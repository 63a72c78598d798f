/*
 * Shows one image on a black framed area. SetDIB takes ownership of a global memory handle and
 * frees it on replacement or destruction; SetFile produces that handle from a file, and paintEvent
 * draws it.
 */
#include "controls/bitmap_static.h"

#include <QPainter>

#include "faultbook/faultbook.h"
#include "framework/gdi_painter.h"
#include "imageview/imageview.h"
#include "winaid/winaid.h"

namespace {
constexpr DWORD ERR_FILE_NOT_FOUND = 9;
}

CBitmapStatic::CBitmapStatic(QWidget* parent) : QFrame(parent) {}

CBitmapStatic::~CBitmapStatic() { SetDIB(nullptr); }

framework::ControlFactory::Creator CBitmapStatic::Creator() {
  return [](const uires::ControlTemplate& control, QWidget* parent) -> QWidget* {
    auto* preview = new CBitmapStatic(parent);
    if (control.styles & uires::CS_SUNKEN) preview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return preview;
  };
}

void CBitmapStatic::SetDIB(HGLOBAL dib) {
  // Setting the handle already held must not free it, or the widget would go on drawing released
  // memory.
  if (dib_ && dib_ != dib) winsys::GlobalFree(dib_);
  dib_ = dib;
  update();
}

void CBitmapStatic::SetFile(const char* path, int generate, int /*reserved*/) {
  // Clearing first means a missing file leaves the area black rather than showing the previous
  // image.
  SetDIB(nullptr);
  if (!path || !HELPER_IsFileAvailable(path)) {
    ORVERROR_ShowErrorEx(ERR_FILE_NOT_FOUND, path ? path : "");
    return;
  }
  SetDIB(ORVBMP_PrevToDIBEx2(path, generate, 0));
}

void CBitmapStatic::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.fillRect(area, Qt::black);
  if (!dib_ || area.isEmpty()) return;
  framework::PainterDc dc(painter);
  ORVBMP_DrawDDB(dc.Handle(), area.x(), area.y(), area.width(), area.height(), dib_, 0);
}
