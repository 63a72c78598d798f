// A session end (SIGTERM) or Ctrl+C (SIGINT) runs the close action on the
// GUI thread, once per signal burst, also when it came while the signals
// were held back before the handler; the old handlers come back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <csignal>

#include "cylmain/app/close_on_signal.h"
#include "test_home.h"

namespace {

int g_ignored = 0;
void Ignore(int) { ++g_ignored; }

bool PumpUntil(const int& count, int expected) {
  QElapsedTimer timer;
  timer.start();
  while (count < expected && timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return count == expected;
}

TEST(CloseOnSignal, TermAndIntRunTheActionOnTheEventLoop) {
  struct sigaction keep {};
  keep.sa_handler = Ignore;
  sigemptyset(&keep.sa_mask);
  struct sigaction oldTerm {}, oldInt {};
  ::sigaction(SIGTERM, &keep, &oldTerm);
  ::sigaction(SIGINT, &keep, &oldInt);
  {
    int closed = 0;
    CCloseOnSignal guard([&closed] { ++closed; });
    ASSERT_TRUE(guard.Installed());
    CCloseOnSignal second([] {});
    EXPECT_FALSE(second.Installed());  // one at a time
    ::raise(SIGTERM);
    EXPECT_EQ(closed, 0);  // nothing runs inside the handler
    EXPECT_TRUE(PumpUntil(closed, 1));
    ::raise(SIGINT);
    EXPECT_TRUE(PumpUntil(closed, 2));
  }
  // A signal before the handler is held back, then taken by it.
  CCloseOnSignal::HoldSignals();
  g_ignored = 0;
  ::raise(SIGTERM);
  EXPECT_EQ(g_ignored, 0) << "held";
  {
    int closed = 0;
    CCloseOnSignal guard([&closed] { ++closed; });
    EXPECT_TRUE(PumpUntil(closed, 1));
  }
  EXPECT_EQ(g_ignored, 0);
  // The handlers from before are back.
  g_ignored = 0;
  ::raise(SIGTERM);
  EXPECT_EQ(g_ignored, 1);
  ::sigaction(SIGTERM, &oldTerm, nullptr);
  ::sigaction(SIGINT, &oldInt, nullptr);
}

}  // namespace
