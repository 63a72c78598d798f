#pragma once

// Turns SIGTERM and SIGINT (a session end, Ctrl+C in the terminal) into a
// call on the GUI thread: the handler only writes a byte into a pipe, the
// event loop reads it and runs the action there.

#include <functional>
#include <memory>

#include "orv/export.h"

class QSocketNotifier;

class ORV_EXPORT CCloseOnSignal {
 public:
  // Installs the handlers; the old ones come back when the object ends. One
  // object at a time.
  explicit CCloseOnSignal(std::function<void()> action);
  ~CCloseOnSignal();
  CCloseOnSignal(const CCloseOnSignal&) = delete;
  CCloseOnSignal& operator=(const CCloseOnSignal&) = delete;

  bool Installed() const { return m_bInstalled; }

 private:
  void OnReadable();

  std::function<void()> m_Action;
  std::unique_ptr<QSocketNotifier> m_pNotifier;
  bool m_bInstalled = false;
};
