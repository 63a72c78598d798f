#include "framework/shown_window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "framework/application.h"
#include "uires/resource_ids.h"
#include "uires/uires.h"

namespace framework {

namespace {
// A display server that does not answer within this still lets the caller go on.
constexpr int kExposeWaitMs = 2000;
// How long a window beneath one that went may wait for its exposure: a
// server that keeps covered contents sends none.
constexpr int kUncoverWaitMs = 200;
constexpr QEventLoop::ProcessEventsFlags kWindowEventsOnly =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
// Tells which of the watched windows the window system has exposed.
class ExposeWatch : public QObject {
 public:
  explicit ExposeWatch(const std::vector<QPointer<QWidget>>& windows) {
    for (const QPointer<QWidget>& widget : windows)
      if (QWindow* handle = widget->windowHandle()) {
        waiting_.push_back(handle);
        handle->installEventFilter(this);
      }
  }
  ~ExposeWatch() override {
    for (const QPointer<QWindow>& handle : waiting_)
      if (handle) handle->removeEventFilter(this);
  }
  ExposeWatch(const ExposeWatch&) = delete;
  ExposeWatch& operator=(const ExposeWatch&) = delete;

  bool Done() const {
    return std::all_of(waiting_.begin(), waiting_.end(),
                       [this](const QPointer<QWindow>& handle) { return !handle || exposed_.contains(handle.data()); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) exposed_.insert(watched);
    return false;
  }

 private:
  std::vector<QPointer<QWindow>> waiting_;
  QSet<QObject*> exposed_;
};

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

void HideUncovering(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return;
  const QRect area = window->frameGeometry();
  std::vector<QPointer<QWidget>> beneath;
  if (QThread::currentThread()->loopLevel() == 0)
    for (QWidget* other : QApplication::topLevelWidgets())
      if (other != window && other->isVisible() && other->windowHandle() && other->frameGeometry().intersects(area))
        beneath.emplace_back(other);
  const ExposeWatch watch(beneath);
  window->hide();
  if (beneath.empty()) return;
  const QDeadlineTimer deadline(kUncoverWaitMs);
  // The exposure repaints from the window's own pixels as it is handled.
  while (!watch.Done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(kWindowEventsOnly);
    if (!watch.Done()) QThread::msleep(2);
  }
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
