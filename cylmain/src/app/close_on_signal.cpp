/*
 * Turns SIGTERM and SIGINT into a call of the given action from the Qt event loop, where ordinary
 * code may run. The handler writes one byte to a pipe, the notifier wakes on its read end, and
 * OnReadable drains the pipe and runs the action. HoldSignals blocks both signals; the constructor
 * unblocks them in its own thread once pipe, notifier and handlers stand, so a blocked signal
 * waits until then.
 */
#include "cylmain/app/close_on_signal.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "faultbook/faultbook.h"

namespace {
// The handler may touch nothing but these.
volatile sig_atomic_t g_writeEnd = -1;
int g_pipe[2] = {-1, -1};
struct sigaction g_oldTerm {}, g_oldInt {};

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up: losing this byte loses nothing.
  if (g_writeEnd >= 0) {
    const ssize_t written = ::write(g_writeEnd, &byte, 1);
    (void)written;
  }
  errno = saved;
}
}  // namespace

void CCloseOnSignal::HoldSignals() {
  const sigset_t stop = StopSignals();
  ::pthread_sigmask(SIG_BLOCK, &stop, nullptr);
}

CCloseOnSignal::CCloseOnSignal(std::function<void()> action) : m_Action(std::move(action)) {
  // The pipe belongs to the whole process, so a second object installs nothing while the first one
  // lives. O_NONBLOCK keeps the handler from waiting on a full pipe and lets the draining read
  // end.
  if (g_writeEnd >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    ORVERROR_WriteToLOGFile("CCloseOnSignal: no signal pipe, a session end stops the program without its shutdown \n");
    return;
  }
  // Set before the handlers are installed, so that the first signal already finds the pipe.
  g_writeEnd = g_pipe[1];
  m_pNotifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, &g_oldTerm);
  ::sigaction(SIGINT, &sa, &g_oldInt);
  const sigset_t stop = StopSignals();
  ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  m_bInstalled = true;
}

CCloseOnSignal::~CCloseOnSignal() {
  if (!m_bInstalled) return;
  ::sigaction(SIGTERM, &g_oldTerm, nullptr);
  ::sigaction(SIGINT, &g_oldInt, nullptr);
  // The notifier goes before the descriptor it watches is closed.
  m_pNotifier.reset();
  g_writeEnd = -1;
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void CCloseOnSignal::OnReadable() {
  char buffer[64];
  // Signals that pile up are folded: three waiting bytes run the action once.
  bool any = false;
  while (::read(g_pipe[0], buffer, sizeof buffer) > 0) any = true;
  if (!any) return;
  ORVERROR_WriteToLOGFile("CCloseOnSignal: end of session asked for, closing the main window \n");
  if (m_Action) m_Action();
}
