// For the real-display test: a plain main window and, over it, the engine's
// timed info text as a run shows it before its unpumped wait, through the
// program's own Qt sinks. Prints "wait begins" before the call and
// "wait ended" after it, so the test can tell that its look at the screen
// fell inside the wait.

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <cstdio>

#include "framework/application.h"
#include "framework/qt_sinks.h"
#include "run/library_state.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  const std::unique_ptr<framework::QtSinks> sinks = framework::InstallQtSinks();
  framework::Application app;
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("engine info probe"));
  main.setGeometry(100, 100, 900, 600);
  main.show();
  app.SetMainWindow(&main);
  // Long enough for the window system to map and paint the main window.
  const QDeadlineTimer settle(1000);
  while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

  std::puts("wait begins");
  std::fflush(stdout);
  burnjob::ShowLogText(" Vertical Resolution < %3.2lf ", 24.0);
  std::puts("wait ended");
  std::fflush(stdout);
  return 0;
}
