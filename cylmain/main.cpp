// The operator application: the Qt application with the platform's Qt
// sinks, the application object's start-up, the message loop and the exit.

#include <QApplication>
#include <string>
#include <vector>

#include "cylmain/app/engr_app.h"
#include "framework/qt_sinks.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  const std::unique_ptr<framework::QtSinks> sinks = framework::InstallQtSinks();
  CEngrApp app;
  app.InstallMessagePump();
  app.InstallIdleProcessing();
  app.SetCommandLine(std::vector<std::string>(argv + 1, argv + argc));

  const BOOL started = app.InitInstance();
  if (started) QApplication::exec();
  app.DestroyMainWindow();
  app.ExitInstance();
  return started ? 0 : 1;
}
