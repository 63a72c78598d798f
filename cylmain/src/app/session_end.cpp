#include "cylmain/app/session_end.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "faultbook/faultbook.h"
#include "winsys/winsys.h"

namespace {

CSessionEnd* g_current = nullptr;
constexpr int kTickTimer = 1;
constexpr uint32_t kTickMs = 50;
// Nested boxes close one by one; more than this many is no stack of boxes.
constexpr int kMaxBoxes = 64;

bool IsModalBox(const QWidget* widget) { return widget && widget->isWindow() && widget->isModal(); }

}  // namespace

CSessionEnd::CSessionEnd() : m_Timers([this](int) { OnTick(); }) {
  if (!g_current) g_current = this;
}

CSessionEnd::~CSessionEnd() {
  if (m_bFilterInstalled && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  if (g_current == this) g_current = nullptr;
}

CSessionEnd* CSessionEnd::Current() { return g_current; }

CSessionEnd::OperatorQuestion::OperatorQuestion() {
  if (g_current) ++g_current->m_nQuestions;
}

bool CSessionEnd::OperatorQuestion::TimedOut() const { return g_current && g_current->m_bQuestionsEnded; }

CSessionEnd::OperatorQuestion::~OperatorQuestion() {
  if (g_current && g_current->m_nQuestions > 0) --g_current->m_nQuestions;
}

void CSessionEnd::Request() {
  if (!m_bRequested) {
    m_bRequested = true;
    m_nRequestedMs = winsys::NowMs();
    ORVERROR_WriteToLOGFile("CSessionEnd: end of session, open boxes close as Cancel \n");
  }
  if (!m_bFilterInstalled && QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    m_bFilterInstalled = true;
  }
  CloseOpenBoxes();
  if (m_bLoopRunning) m_Timers.SetTimer(kTickTimer, kTickMs);
}

void CSessionEnd::RunMessageLoop() {
  if (m_bRequested) return;
  m_bLoopRunning = true;
  QApplication::exec();
  m_bLoopRunning = false;
  m_Timers.KillTimer(kTickTimer);
}

void CSessionEnd::CloseAsCancel(QWidget* box) {
  if (auto* message = qobject_cast<QMessageBox*>(box)) {
    if (QAbstractButton* escape = message->escapeButton()) {
      escape->click();
      return;
    }
  }
  if (auto* dialog = qobject_cast<QDialog*>(box)) {
    dialog->reject();
    return;
  }
  box->close();
}

void CSessionEnd::CloseOpenBoxes() {
  if (QuestionOpen()) return;
  // The innermost first; a box that refuses Cancel stays and ends the round.
  for (int i = 0; i < kMaxBoxes; ++i) {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    CloseAsCancel(box);
    if (QApplication::activeModalWidget() == box) return;
  }
}

void CSessionEnd::EndQuestions() {
  m_bQuestionsEnded = true;
  ORVERROR_WriteToLOGFile("CSessionEnd: no answer within %.1f s, the question closes as Cancel and nothing is saved \n",
                          static_cast<double>(m_nQuestionLimitMs) / 1000.0);
  CloseOpenBoxes();
}

void CSessionEnd::OnTick() {
  if (!m_bRequested) return;
  if (QuestionOpen()) {
    if (winsys::NowMs() - m_nRequestedMs >= m_nQuestionLimitMs) EndQuestions();
    return;
  }
  if (QApplication::activeModalWidget()) {
    CloseOpenBoxes();
    return;
  }
  // The close may ask its question in a loop of its own. It runs from the
  // event loop, not inside this tick: a timer is not delivered again while
  // its own handler runs, and the ticks keep the question's limit.
  if (m_bClosing) return;
  m_bClosing = true;
  QMetaObject::invokeMethod(this, [this] { RunClose(); }, Qt::QueuedConnection);
}

void CSessionEnd::RunClose() {
  const Close result = m_bRequested && m_Close ? m_Close() : Close::kClosed;
  m_bClosing = false;
  if (result == Close::kLater) return;
  m_Timers.KillTimer(kTickTimer);
  if (result == Close::kKept && m_bRequested) {
    // The operator chose to go on: the program runs as before the signal.
    ORVERROR_WriteToLOGFile("CSessionEnd: the main window was kept open, the program goes on \n");
    m_bRequested = false;
    m_bQuestionsEnded = false;
  }
}

bool CSessionEnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && m_bRequested && !QuestionOpen() && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (IsModalBox(widget)) {
      // Closed from its own loop, once it runs.
      QMetaObject::invokeMethod(
          this,
          [this, box = QPointer<QWidget>(widget)] {
            if (box && box->isVisible() && m_bRequested && !QuestionOpen()) CloseAsCancel(box);
          },
          Qt::QueuedConnection);
    }
  }
  return QObject::eventFilter(watched, event);
}
