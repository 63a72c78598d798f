#pragma once

// A session end (SIGTERM, SIGINT) as an orderly end at any moment: the boxes
// open when it comes, and those that open until the program has ended, close
// as Cancel; once the message loop runs, no box is left and the main window
// may close, it closes as the Exit command does, so the shutdown runs in
// order. A question the operator must answer about unsaved data is left to
// the operator for a while only: a shutdown of the computer does not wait
// for ever, and the machine's shutdown must run before it ends the program.

#include <QObject>
#include <cstdint>
#include <functional>

#include "framework/timers.h"
#include "orv/export.h"

class QWidget;

class ORV_EXPORT CSessionEnd : public QObject {
 public:
  enum class Close {
    kLater,   // not possible yet (a run is still ending)
    kClosed,  // the main window closed
    kKept,    // the operator kept it open
  };
  using CloseAction = std::function<Close()>;

  CSessionEnd();
  ~CSessionEnd() override;
  CSessionEnd(const CSessionEnd&) = delete;
  CSessionEnd& operator=(const CSessionEnd&) = delete;

  // The one object, nullptr when none exists.
  static CSessionEnd* Current();

  void SetCloseAction(CloseAction action) { m_Close = std::move(action); }
  // The signal's action; also while a session end is already going on.
  void Request();
  bool Requested() const { return m_bRequested; }
  // The application's message loop, unless a session end came before it.
  void RunMessageLoop();

  // How long a session end leaves its questions to the operator, counted
  // from the signal: a question that opens later (a run stopping first) has
  // what is left, so that the program ends in a bounded time.
  static constexpr uint64_t kQuestionLimitMs = 30'000;
  // Another limit (tests on real time take a short one).
  void SetQuestionLimitMs(uint64_t ms) { m_nQuestionLimitMs = ms; }

  // While one exists, the session end leaves every box to the operator, up
  // to the limit; then its box closes as Cancel and TimedOut says so.
  class OperatorQuestion {
   public:
    OperatorQuestion();
    ~OperatorQuestion();
    OperatorQuestion(const OperatorQuestion&) = delete;
    OperatorQuestion& operator=(const OperatorQuestion&) = delete;
    // The session end answered in the operator's place: nothing is to be
    // written, the program is to end.
    bool TimedOut() const;
  };

  // Escape button of a message box, Cancel of a dialog, else a close.
  static void CloseAsCancel(QWidget* box);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CloseOpenBoxes();
  void OnTick();
  void RunClose();
  bool QuestionOpen() const { return m_nQuestions > 0 && !m_bQuestionsEnded; }
  void EndQuestions();

  CloseAction m_Close;
  framework::TimerSet m_Timers;
  bool m_bRequested = false;
  bool m_bLoopRunning = false;
  bool m_bFilterInstalled = false;
  int m_nQuestions = 0;
  uint64_t m_nRequestedMs = 0;
  uint64_t m_nQuestionLimitMs = kQuestionLimitMs;
  bool m_bQuestionsEnded = false;
  bool m_bClosing = false;
};
