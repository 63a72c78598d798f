#include "framework/window_handle.h"

#include <QApplication>
#include <QWidget>

namespace framework {

HWND WindowHandle(QWidget* widget) { return reinterpret_cast<HWND>(widget); }

QWidget* WindowFromHandle(HWND handle) {
  if (!handle || !QApplication::instance()) return nullptr;
  auto* wanted = reinterpret_cast<QWidget*>(handle);
  // Compared as addresses only: the handle is not used until it is found alive.
  for (QWidget* widget : QApplication::allWidgets())
    if (widget == wanted) return widget;
  return nullptr;
}

}  // namespace framework
