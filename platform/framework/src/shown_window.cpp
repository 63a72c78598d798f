#include "framework/shown_window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "framework/application.h"
#include "uires/resource_ids.h"
#include "uires/uires.h"

namespace framework {

namespace {
// A display server that does not answer within this still lets the caller go on.
constexpr int kExposeWaitMs = 2000;
constexpr QEventLoop::ProcessEventsFlags kWindowEventsOnly =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
}  // namespace

QWidget* OwnerWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (const Application* app = Application::Current())
    if (QMainWindow* main = app->MainWindow(); main && main->isVisible()) return main;
  return QApplication::activeWindow();
}

QString ApplicationTitle() {
  const char* title = uires::FindString(uires::AFX_IDS_APP_TITLE);
  if (title != nullptr && *title != '\0') return QString::fromUtf8(title);
  return QApplication::applicationDisplayName();
}

void ShowPainted(QWidget* window) {
  window->show();
  window->raise();
  const QWindow* handle = window->windowHandle();
  const QDeadlineTimer deadline(kExposeWaitMs);
  while (handle != nullptr && !handle->isExposed() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(kWindowEventsOnly);
    if (!handle->isExposed()) QThread::msleep(2);
  }
  window->repaint();
  // Hands the painted pixels to the display server before the caller waits.
  QCoreApplication::processEvents(kWindowEventsOnly);
}

FocusReturn::FocusReturn() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
  if (!window_ || !window_->isVisible()) return;
  // Another window took the keyboard meanwhile (a box opened by the box's answer).
  if (QWidget* active = QApplication::activeWindow(); active && active != window_) return;
  window_->activateWindow();
  if (focus_ && focus_->window() == window_) focus_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace framework
