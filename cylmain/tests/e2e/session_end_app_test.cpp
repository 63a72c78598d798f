// One session end (a real SIGTERM) in the running application on real time,
// with the program's own close and its real boxes, and the question's limit
// made short: the question about the changed job closes as Cancel at the
// limit whether the signal's own close opened it or it was open already, the
// main window closes and the message loop ends; a run going on is stopped
// and named as stopped by the session end.

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>

#include "app_run_fixture.h"
#include "cylmain/app/close_on_signal.h"
#include "cylmain/app/session_end.h"
#include "cylmain/app/session_end_close.h"
#include "cylmain/job/data_view.h"
#include "cylmain/output/engrave_dlg.h"
#include "framework/property_sheet.h"
#include "framework/qt_sinks.h"
#include "uires/resource_ids.h"
#include "winsys/winsys.h"

namespace e2eapp {
namespace {

constexpr uint64_t kLimitMs = 300;
// Far beyond the limit and what the close needs, on a loaded machine too.
constexpr int kGiveUpMs = 20'000;

// Real boxes, each noted with the text and the answer it got.
class NotedBoxes : public framework::QtMessageSink {
 public:
  struct Box {
    std::string text;
    int answer;
  };
  std::vector<Box> boxes;
  bool Asked(const std::string& start) const {
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.text.starts_with(start); });
  }

 protected:
  int ShowOnGuiThread(const faultbook::MessageRequest& request) override {
    const int answer = QtMessageSink::ShowOnGuiThread(request);
    boxes.push_back({request.text, answer});
    return answer;
  }
};

constexpr const char* kSaveQuestion = "The pattern parameters have been changed. Do you want to save the changes?";

class SessionEndApp : public AppRunTest {
 protected:
  void SetUp() override {
    AppRunTest::SetUp();
    // 30 rows of 320 pixels, a diagonal pattern.
    session_.pattern.pixels = 320;
    for (uint32_t r = 0; r < 30; ++r) {
      e2e::Bytes row(session_.pattern.pixels);
      for (uint32_t y = 0; y < session_.pattern.pixels; ++y) row[y] = (y + r) % 5 == 0 ? 1 : 0;
      session_.pattern.rows.push_back(row);
    }
    WritePattern("JOB.SEP");
    StartApplication();
    AddFiles({"JOB.SEP"});
    end_.SetQuestionLimitMs(kLimitMs);
    end_.SetCloseAction(ExitCommandClose(*app_));
  }
  void TearDown() override {
    faultbook::SetMessageSink(&messages_);
    AppRunTest::TearDown();
  }

  // An edit the operator makes: the job is changed.
  void EditTheRemark() {
    auto* remark = Find<CDataView>()->Item<QLineEdit>(uires::IDC_REMARK);
    ASSERT_NE(remark, nullptr);
    remark->setFocus();
    QTest::keyClick(remark, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(remark, "changed");
    QTest::keyClick(remark, Qt::Key_Tab);
    QApplication::processEvents();
  }
  template <typename T>
  T* Find() {
    for (QWidget* w : Frame()->findChildren<QWidget*>())
      if (auto* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
  }

  // From here on real time and real boxes.
  void GoReal() {
    faultbook::SetMessageSink(&boxes_);
    winsys::SetVirtualTime(false);
  }

  // The program's message loop until it ends; a loop still running after
  // kGiveUpMs fails, and what holds it is answered No and the loop quit.
  std::chrono::milliseconds RunLoop() {
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [this] {
      ADD_FAILURE() << "the message loop still ran " << kGiveUpMs << " ms after the signal";
      gaveUp_ = true;
      for (int i = 0; i < 8; ++i)
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::No)->click();
      QCoreApplication::quit();
    });
    giveUp.start(kGiveUpMs);
    const auto start = std::chrono::steady_clock::now();
    end_.RunMessageLoop();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  }

  // The window closed without an answer, nothing saved, the log says why.
  void ExpectClosedAtTheLimit() {
    EXPECT_FALSE(gaveUp_);
    EXPECT_FALSE(Frame()->isVisible()) << "the main window closed";
    ASSERT_TRUE(boxes_.Asked(kSaveQuestion)) << "the real question was asked";
    for (const NotedBoxes::Box& box : boxes_.boxes) {
      if (box.text.starts_with(kSaveQuestion)) {
        EXPECT_EQ(box.answer, IDCANCEL) << "closed as Cancel";
      }
    }
    const std::string log = orvtest::ReadFile(home_.File("orv.log"));
    EXPECT_NE(log.find("CSessionEnd: no answer within 0.3 s, the question closes as Cancel"), std::string::npos);
    EXPECT_NE(log.find("session end without an answer, not saved"), std::string::npos);
  }

  CSessionEnd end_;
  NotedBoxes boxes_;
  bool gaveUp_ = false;
};

TEST_F(SessionEndApp, TheQuestionOfTheSignalsOwnCloseClosesAtTheLimit) {
  EditTheRemark();
  GoReal();
  const CCloseOnSignal onSignal([this] { end_.Request(); });
  QTimer::singleShot(0, [] { ::raise(SIGTERM); });
  const std::chrono::milliseconds took = RunLoop();
  ExpectClosedAtTheLimit();
  EXPECT_GE(took.count(), static_cast<int64_t>(kLimitMs)) << "the operator had the limit to answer";
}

TEST_F(SessionEndApp, AQuestionAlreadyOpenClosesAtTheLimit) {
  EditTheRemark();
  GoReal();
  const CCloseOnSignal onSignal([this] { end_.Request(); });
  // The operator's Exit asks; the signal comes while the question is open.
  bool openAtTheSignal = false;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(50, [&] {
      openAtTheSignal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
      ::raise(SIGTERM);
    });
    Frame()->Actions().Trigger(uires::ID_APP_EXIT);
  });
  RunLoop();
  EXPECT_TRUE(openAtTheSignal);
  ExpectClosedAtTheLimit();
}

// The signal during a run's start: the run stops, is named as stopped by the
// session end, and the question that follows closes at the limit.
TEST_F(SessionEndApp, ARunGoingOnStopsAndTheQuestionAfterItClosesAtTheLimit) {
  GoReal();
  const CCloseOnSignal onSignal([this] { end_.Request(); });
  bool signalled = false, runOnAtTheSignal = false;
  session_.duringRun = [&](framework::PropertySheet&, CEngraveDlg& page) {
    if (signalled || !page.IsRunActive()) return;
    signalled = true;
    runOnAtTheSignal = app_->IsRunGoingOn();
    ::raise(SIGTERM);
  };
  QTimer::singleShot(0, [&] { session_.Output([](framework::PropertySheet& sheet, CEngraveDlg&) { sheet.PressOK(); }); });
  RunLoop();
  session_.duringRun = nullptr;
  EXPECT_TRUE(runOnAtTheSignal);
  EXPECT_FALSE(app_->IsRunGoingOn());
  EXPECT_TRUE(boxes_.Asked("The run was stopped by the session end. The job is not finished."));
  EXPECT_FALSE(boxes_.Asked("The run was stopped by the operator."));
  ExpectClosedAtTheLimit();
}

}  // namespace
}  // namespace e2eapp
