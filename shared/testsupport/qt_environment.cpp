// One QApplication for the whole test program, offscreen. Linked as objects,
// so the environment registers itself without being referenced.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// The framework reports code that asks for a control of a type the resources
// did not build in this category: in a test that is a failure, not a log line.
void FailOnControlFaults(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtCriticalMsg && context.category && std::strcmp(context.category, "orv.controls") == 0)
    ADD_FAILURE() << message.toStdString();
  if (g_previousHandler) g_previousHandler(type, context, message);
}

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "orv_gui_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
    g_previousHandler = qInstallMessageHandler(FailOnControlFaults);
  }
  void TearDown() override {
    qInstallMessageHandler(g_previousHandler);
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
