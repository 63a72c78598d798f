// The Qt sinks called from a thread other than the GUI thread, and the unit
// labels the framework writes for the setup library.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "faultbook/faultbook.h"
#include "framework/qt_sinks.h"
#include "framework/template_dialog.h"
#include "framework/uires_resources.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "test_home.h"
#include "uires/resource_ids.h"

namespace {

// Runs the GUI thread's events until done is set; the worker wakes it after
// setting done, so the wait cannot miss it.
void ProcessEventsUntil(const std::atomic<bool>& done) {
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
void WakeGuiThread() { QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection); }

TEST(SinkThreadsTest, AStatusWindowShownFromAWorkerThreadIsMadeOnTheGuiThread) {
  orvtest::TempHome home;
  auto sinks = framework::InstallQtSinks();
  DWORD handle = 0;
  std::thread worker([&] {
    handle = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
    HDWGUI_ShowHDWInfo(handle, 3002, nullptr);
    HDWGUI_ShowStatusBox(4519);
  });
  worker.join();  // queued: the worker does not wait for the GUI thread
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(sinks->Status().InfoWindow(handle), nullptr) << "nothing made on the worker thread";
  QCoreApplication::processEvents();
  QWidget* window = sinks->Status().InfoWindow(handle);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->thread(), qApp->thread());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->findChild<QLabel*>()->text().toStdString(), rigstatus::InfoText(3002));
  ASSERT_NE(sinks->Status().StatusBox(), nullptr);

  std::thread([&] {
    HDWGUI_HideHDWInfo(handle);
    HDWGUI_HideStatusBox();
  }).join();
  QCoreApplication::processEvents();
  EXPECT_EQ(sinks->Status().InfoWindow(handle), nullptr);
  EXPECT_EQ(sinks->Status().StatusBox(), nullptr);
}

// The window waits for its exposure, which runs window-system and posted
// events, but neither a timer nor operator input.
TEST(SinkThreadsTest, AShownStatusIsPaintedWithoutRunningGuiTimers) {
  orvtest::TempHome home;
  auto sinks = framework::InstallQtSinks();
  bool fired = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] { fired = true; });
  timer.start(0);
  const DWORD handle = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
  HDWGUI_ShowHDWInfo(handle, 3000, nullptr);
  HDWGUI_ShowStatusBox(4519);
  EXPECT_FALSE(fired) << "a timer ran inside the machine call";
  ASSERT_NE(sinks->Status().InfoWindow(handle), nullptr);
  EXPECT_TRUE(sinks->Status().InfoWindow(handle)->isVisible());
  EXPECT_TRUE(sinks->Status().StatusBox()->isVisible());
  QCoreApplication::processEvents();
  EXPECT_TRUE(fired);
  HDWGUI_DeleteAllHDWInfo();
}

class AnsweringSink : public framework::QtMessageSink {
 public:
  std::atomic<int> shown{0};
  QThread* thread = nullptr;

 protected:
  int ShowOnGuiThread(const faultbook::MessageRequest& request) override {
    thread = QThread::currentThread();
    ++shown;
    return request.buttons == MB_YESNO ? IDNO : IDOK;
  }
};

TEST(SinkThreadsTest, AQuestionFromAWorkerThreadWaitsForTheAnswerFromTheGuiThread) {
  orvtest::TempHome home;
  AnsweringSink sink;
  faultbook::SetMessageSink(&sink);
  std::atomic<bool> done{false};
  int answer = 0;
  std::thread worker([&] {
    answer = ORVERROR_ShowQuestionEx(2002, "FILE.SEP");
    done = true;
    WakeGuiThread();
  });
  ProcessEventsUntil(done);
  worker.join();
  EXPECT_EQ(answer, IDNO) << "the GUI thread's answer, not the default";
  EXPECT_EQ(sink.thread, qApp->thread());

  // One button, one answer: the worker goes on at once and the box follows.
  int okAnswer = 0;
  std::thread([&] { okAnswer = ORVERROR_ShowMessage(2002, nullptr, MB_OK); }).join();
  EXPECT_EQ(okAnswer, IDOK);
  EXPECT_EQ(sink.shown, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.shown, 2);
  faultbook::SetMessageSink(nullptr);
}

TEST(SinkThreadsTest, TheDataFormGetsTheUnitLabelsOfTheUnitSystem) {
  orvtest::TempHome home;
  framework::UiresResources resources;
  framework::SetResources(&resources);
  auto sinks = framework::InstallQtSinks();
  framework::TemplateDialog form(uires::IDD_DATA_FORM);
  ASSERT_TRUE(form.IsBuilt());
  rigsetup::SetMeasureMM(false);
  rigsetup::SetDrumSpeedMPS(false);
  rigsetup::SetResolutionUnit(RESOLUTION_DPI);
  // The data view's table; 588 is not on this form and is skipped.
  const SMEASUREITEM table[] = {{438, 0, 0}, {440, 0, 0}, {431, 1, 0}, {433, 1, 0}, {442, 1, 0}, {444, 1, 0},
                                {588, 1, 0}, {447, 1, 1}, {448, 1, 0}, {449, 1, 0}, {788, 1, 0}};
  ASSERT_TRUE(HDWSETUP_ReplaceMeasureItemText(static_cast<QWidget*>(&form), table, 11));
  EXPECT_EQ(form.GetDlgItemText(uires::IDC_X_RESOLUTION_UNIT), "dpi");
  EXPECT_EQ(form.GetDlgItemText(uires::IDC_Y_RESOLUTION_UNIT), "dpi");
  EXPECT_EQ(form.GetDlgItemText(uires::IDC_FILE_WIDTH_UNIT), "inch");
  EXPECT_EQ(form.GetDlgItemText(uires::IDC_GAP_AFTER_FILE_UNIT), "inch");
  EXPECT_EQ(form.GetDlgItemText(uires::IDC_SPEED_UNIT), "cm/s");
  EXPECT_EQ(form.GetDlgItem(588), nullptr);
  sinks.reset();
  EXPECT_EQ(rigsetup::CurrentMeasureTextReplacer(), nullptr);
  framework::SetResources(nullptr);
}

}  // namespace
