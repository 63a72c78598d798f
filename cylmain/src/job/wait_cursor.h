#pragma once

#include <QApplication>

// The wait cursor for one scope; nothing without a GUI application.
class CWaitCursor {
 public:
  CWaitCursor() : shown_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (shown_) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~CWaitCursor() {
    if (shown_) QApplication::restoreOverrideCursor();
  }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  bool shown_;
};
