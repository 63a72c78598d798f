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
  // Holds SIGTERM and SIGINT back in the calling thread and in the threads
  // it starts from now on; the constructor takes them, so a signal that
  // comes before is run then and neither lost nor a plain kill.
  static void HoldSignals();

  // Installs the handlers, then takes the held signals in the calling
  // thread; the old handlers come back when the object ends. One object at
  // a time.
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
