// The operator application: the Qt application with the platform's Qt
// sinks, one program per data folder, the application object's start-up,
// the message loop and the exit; a session end at any moment ends it in order.

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cylmain/app/close_on_signal.h"
#include "cylmain/app/data_folder_lock.h"
#include "cylmain/app/display_check.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/app/session_end.h"
#include "cylmain/app/session_end_close.h"
#include "cylmain/app/startup_sweep.h"
#include "faultbook/faultbook.h"
#include "framework/qt_sinks.h"
#include "winsys/winsys.h"

namespace {

// False when another program runs on the data folder, or none of the locks
// that would tell could be taken (it has been said).
bool OnlyProgramOnTheDataFolder(const CDataFolderLock& lock) {
  const std::string folder = winsys::DataFolder();
  std::string text;
  switch (lock.GetState()) {
    case CDataFolderLock::State::kHeld:
      // The other lock tells every start on this machine or folder all the same.
      if (!lock.Error().empty()) ORVERROR_WriteToLOGFile("cylmain: %s; the other lock holds\n", lock.Error().c_str());
      return true;
    case CDataFolderLock::State::kFailed:
      text = "The program cannot make sure that no other one runs on the data folder " + folder + ": " +
             lock.Error() + ". This start ends without touching the machine.";
      ORVERROR_WriteToLOGFile("cylmain: %s\n", text.c_str());
      break;
    case CDataFolderLock::State::kTaken:
      text = "The program is already running on the data folder " + folder +
             ". This second start ends without touching the machine.";
      break;
  }
  std::fprintf(stderr, "cylmain: %s\n", text.c_str());
  faultbook::ShowText(faultbook::MessageKind::Error, text, "", MB_OK);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string missing = MissingDisplay(argc, argv); !missing.empty()) {
    std::fprintf(stderr, "cylmain: %s", missing.c_str());
    return 2;
  }
  CCloseOnSignal::HoldSignals();
  QApplication qt(argc, argv);
  const std::unique_ptr<framework::QtSinks> sinks = framework::InstallQtSinks();
  CSessionEnd sessionEnd;
  const CCloseOnSignal closeOnSignal([&sessionEnd] { sessionEnd.Request(); });

  const CDataFolderLock lock(winsys::DataFolder());
  if (!OnlyProgramOnTheDataFolder(lock)) return 1;
  RemoveStartupLeftovers();

  CEngrApp app;
  sessionEnd.SetCloseAction(ExitCommandClose(app));
  app.InstallMessagePump();
  app.InstallIdleProcessing();
  app.SetCommandLine(std::vector<std::string>(argv + 1, argv + argc));

  const BOOL started = app.InitInstance();
  if (started) sessionEnd.RunMessageLoop();
  app.DestroyMainWindow();
  app.ExitInstance();
  return started ? 0 : 1;
}
