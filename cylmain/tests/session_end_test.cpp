// A session end closes the boxes as Cancel, leaves the question about a
// changed job to the operator, and closes the main window once the message
// loop runs and no box is left.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "cylmain/app/session_end.h"
#include "framework/timers.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

// A box of the message sink's kind: its escape button is the Cancel answer.
int AskInBox(QMessageBox::StandardButtons buttons, QMessageBox::StandardButton escape,
             const std::function<void()>& whileOpen = {}) {
  QMessageBox box(QMessageBox::Question, "test", "question", buttons);
  box.setEscapeButton(escape);
  if (whileOpen) QTimer::singleShot(0, &box, whileOpen);
  return box.exec();
}

class SessionEndTest : public orvtest::HomeTest {
 protected:
  void SetUp() override { winsys::SetVirtualTime(true); }
  void TearDown() override { winsys::SetVirtualTime(false); }
  // The application's pump on virtual time until `done` or 10 s.
  static void PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      winsys::AdvanceVirtualTime(50);
      framework::TimerSet::DeliverAllDue();
      QApplication::processEvents();
    }
  }
  CSessionEnd end_;
};

TEST_F(SessionEndTest, OpenBoxesAndThoseThatOpenLaterCloseAsCancel) {
  EXPECT_EQ(CSessionEnd::Current(), &end_);
  int inner = -1;
  // The end comes while two boxes are open, one over the other.
  const int outer = AskInBox(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, [&] {
    inner = AskInBox(QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, [&] { end_.Request(); });
  });
  EXPECT_EQ(inner, QMessageBox::Cancel);
  EXPECT_EQ(outer, QMessageBox::Cancel);
  EXPECT_TRUE(end_.Requested());
  // The rest of the start-up or the shutdown asks no more.
  EXPECT_EQ(AskInBox(QMessageBox::Yes | QMessageBox::No, QMessageBox::No), QMessageBox::No);
  EXPECT_EQ(AskInBox(QMessageBox::Ok, QMessageBox::Ok), QMessageBox::Ok);
}

TEST_F(SessionEndTest, TheQuestionAboutAChangedJobWaitsForTheOperator) {
  end_.Request();
  bool stillOpen = false;
  int answer = -1;
  {
    const CSessionEnd::OperatorQuestion question;
    answer = AskInBox(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, [&] {
      end_.Request();  // a second signal while it is open
      PumpUntil([] { return false; });
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      stillOpen = box != nullptr;
      if (box) box->button(QMessageBox::Yes)->click();
    });
  }
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(answer, QMessageBox::Yes);
}

// What became of the question about a changed job at a session end.
struct Asked {
  int answer = -1;
  bool timedOut = false;
  uint64_t waitedMs = 0;  // from the signal to the box's end
};

// The session end comes in the message loop and closes the main window,
// which asks about the changed job; the operator answers after answerAfterMs
// of virtual time (-1: never).
Asked AskAtASessionEnd(CSessionEnd& end, int64_t answerAfterMs) {
  Asked asked;
  uint64_t requested = 0;
  end.SetCloseAction([&] {
    {
      const CSessionEnd::OperatorQuestion question;
      asked.answer = AskInBox(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, [&] {
        for (int i = 0; i < 1800 && QApplication::activeModalWidget(); ++i) {
          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          if (box && answerAfterMs >= 0 && winsys::NowMs() - requested >= static_cast<uint64_t>(answerAfterMs)) {
            box->button(QMessageBox::Yes)->click();
            break;
          }
          winsys::AdvanceVirtualTime(50);
          framework::TimerSet::DeliverAllDue();
          QApplication::processEvents();
        }
        asked.waitedMs = winsys::NowMs() - requested;
        // Never left open past the test.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
          box->button(QMessageBox::No)->click();
      });
      asked.timedOut = question.TimedOut();
    }
    QCoreApplication::quit();
    return CSessionEnd::Close::kClosed;
  });
  QTimer::singleShot(0, [&] {
    requested = winsys::NowMs();
    end.Request();
    for (int i = 0; i < 100 && asked.answer == -1; ++i) {
      winsys::AdvanceVirtualTime(50);
      framework::TimerSet::DeliverAllDue();
      QApplication::processEvents();
    }
  });
  end.RunMessageLoop();
  return asked;
}

// A shutdown of the computer gives the program about 90 s: the question
// waits for the operator a good while, then closes as Cancel in the
// operator's place, so the shutdown still runs within that time.
TEST_F(SessionEndTest, AtASessionEndTheQuestionWithoutAnAnswerEndsWithinTheLimit) {
  const Asked asked = AskAtASessionEnd(end_, -1);
  EXPECT_EQ(asked.answer, QMessageBox::Cancel);
  EXPECT_TRUE(asked.timedOut);
  EXPECT_GE(asked.waitedMs, CSessionEnd::kQuestionLimitMs);
  EXPECT_LT(asked.waitedMs, CSessionEnd::kQuestionLimitMs + 1000);
  EXPECT_LE(asked.waitedMs, 45'000u) << "well under the init system's 90 s";
}

TEST_F(SessionEndTest, AtASessionEndAnAnswerBeforeTheLimitHolds) {
  const Asked asked = AskAtASessionEnd(end_, CSessionEnd::kQuestionLimitMs - 500);
  EXPECT_EQ(asked.answer, QMessageBox::Yes);
  EXPECT_FALSE(asked.timedOut);
}

TEST_F(SessionEndTest, TheMainWindowClosesOnceTheLoopRunsAndNothingHoldsItOpen) {
  // Before the loop: it never starts, and the window is not closed from there.
  int closes = 0;
  end_.SetCloseAction([&] {
    ++closes;
    return CSessionEnd::Close::kClosed;
  });
  {
    CSessionEnd early;
    early.SetCloseAction([&] {
      ++closes;
      return CSessionEnd::Close::kClosed;
    });
    early.Request();
    early.RunMessageLoop();
    EXPECT_EQ(closes, 0);
  }

  // In the loop, under a box and a run still ending: the box closes first,
  // the window once the run lets it.
  int later = 2;
  int box = -1;
  end_.SetCloseAction([&] {
    if (later > 0) return --later, CSessionEnd::Close::kLater;
    ++closes;
    QCoreApplication::quit();
    return CSessionEnd::Close::kClosed;
  });
  QTimer::singleShot(0, [&] {
    box = AskInBox(QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, [&] {
      end_.Request();
      PumpUntil([] { return false; });
    });
    PumpUntil([&] { return closes > 0; });
  });
  end_.RunMessageLoop();
  EXPECT_EQ(box, QMessageBox::Cancel);
  EXPECT_EQ(later, 0);
  EXPECT_EQ(closes, 1);
}

TEST_F(SessionEndTest, AWindowTheOperatorKeptOpenEndsTheSessionEnd) {
  int closes = 0;
  end_.SetCloseAction([&] {
    ++closes;
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    return CSessionEnd::Close::kKept;
  });
  QTimer::singleShot(0, [&] {
    end_.Request();
    PumpUntil([&] { return closes > 0; });
  });
  end_.RunMessageLoop();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(end_.Requested());
  // A box after that waits for the operator again.
  bool open = false;
  AskInBox(QMessageBox::Ok, QMessageBox::Ok, [&] {
    PumpUntil([] { return false; });
    open = QApplication::activeModalWidget() != nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::Ok)->click();
  });
  EXPECT_TRUE(open);
}

}  // namespace
