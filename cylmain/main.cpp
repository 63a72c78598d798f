// The operator application: the Qt application with the platform's Qt
// sinks, the application object's start-up, the message loop and the exit.

#include <QApplication>
#include <string>
#include <vector>

#include "cylmain/app/close_on_signal.h"
#include "cylmain/app/engr_app.h"
#include "framework/qt_sinks.h"
#include "uires/resource_ids.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  const std::unique_ptr<framework::QtSinks> sinks = framework::InstallQtSinks();
  CEngrApp app;
  app.InstallMessagePump();
  app.InstallIdleProcessing();
  app.SetCommandLine(std::vector<std::string>(argv + 1, argv + argc));

  const BOOL started = app.InitInstance();
  if (started) {
    // A session end closes the window as the close command does, so the
    // shutdown runs in order.
    const CCloseOnSignal closeOnSignal([&app] { app.HandleCommand(uires::ID_APP_EXIT); });
    QApplication::exec();
  }
  app.DestroyMainWindow();
  app.ExitInstance();
  return started ? 0 : 1;
}
