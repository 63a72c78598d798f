#pragma once

// A session end (SIGTERM, SIGINT) as an orderly end at any moment: the boxes
// open when it comes, and those that open until the program has ended, close
// as Cancel; once the message loop runs, no box is left and the main window
// may close, it closes as the Exit command does, so the shutdown runs in
// order. A question the operator must answer about unsaved data is left to
// the operator.

#include <QObject>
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

  // While one exists, the session end leaves every box to the operator.
  class OperatorQuestion {
   public:
    OperatorQuestion();
    ~OperatorQuestion();
    OperatorQuestion(const OperatorQuestion&) = delete;
    OperatorQuestion& operator=(const OperatorQuestion&) = delete;
  };

  // Escape button of a message box, Cancel of a dialog, else a close.
  static void CloseAsCancel(QWidget* box);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CloseOpenBoxes();
  void OnTick();
  bool QuestionOpen() const { return m_nQuestions > 0; }

  CloseAction m_Close;
  framework::TimerSet m_Timers;
  bool m_bRequested = false;
  bool m_bLoopRunning = false;
  bool m_bFilterInstalled = false;
  int m_nQuestions = 0;
};
