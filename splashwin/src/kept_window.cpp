#include "kept_window.h"

#include <QPointer>
#include <QWidget>

namespace splashwin {

namespace {
// Guarded: a window closed behind our back reads as none.
QPointer<QWidget>& Kept() {
  static QPointer<QWidget> kept;
  return kept;
}
}  // namespace

QWidget* KeptWindow() { return Kept().data(); }
void KeepWindow(QWidget* window) { Kept() = window; }
void ForgetKeptWindow(const QWidget* window) {
  if (Kept().data() == window) Kept() = nullptr;
}

}  // namespace splashwin
