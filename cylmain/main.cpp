// The operator application: the Qt application with the platform's Qt
// sinks, one program per data folder, the application object's start-up,
// the message loop and the exit; a session end at any moment ends it in order.

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "cylmain/app/close_on_signal.h"
#include "cylmain/app/data_folder_lock.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/app/session_end.h"
#include "cylmain/app/session_end_close.h"
#include "faultbook/faultbook.h"
#include "framework/qt_sinks.h"
#include "rigsetup/rigsetup.h"
#include "winsys/file_update.h"
#include "winsys/print.h"
#include "winsys/winsys.h"

namespace {

// False when another program runs on the data folder (it has been said).
bool OnlyProgramOnTheDataFolder(const CDataFolderLock& lock) {
  const std::string folder = winsys::DataFolder();
  switch (lock.GetState()) {
    case CDataFolderLock::State::kHeld: return true;
    case CDataFolderLock::State::kFailed:
      // Nothing to tell another program by; this one runs as it always did.
      ORVERROR_WriteToLOGFile("cylmain: %s; a second program on %s would not be refused \n", lock.Error().c_str(),
                              folder.c_str());
      return true;
    case CDataFolderLock::State::kTaken: break;
  }
  const std::string text = "The program is already running on the data folder " + folder +
                           ". This second start ends without touching the machine.";
  std::fprintf(stderr, "cylmain: %s\n", text.c_str());
  faultbook::ShowText(faultbook::MessageKind::Error, text, "", MB_OK);
  return false;
}

// What saves cut off by a crash left beside the files of the data folder,
// its protocols and the default pattern folder. A picture elsewhere is
// tidied at its next save.
void RemoveLeftTemporaries() {
  char patterns[261] = {};
  HDWSETUP_GetDefaultPath(patterns, sizeof patterns);
  std::vector<std::string> removed;
  for (const std::string& folder : {winsys::DataFolder(), winsys::ProtocolFolder(), std::string(patterns)})
    if (!folder.empty()) winsys::RemoveLeftTemporaries(folder, std::string(), &removed);
  for (const std::string& path : removed)
    ORVERROR_WriteToLOGFile("cylmain: removed %s, left by a save that was cut off\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  CCloseOnSignal::HoldSignals();
  QApplication qt(argc, argv);
  const std::unique_ptr<framework::QtSinks> sinks = framework::InstallQtSinks();
  CSessionEnd sessionEnd;
  const CCloseOnSignal closeOnSignal([&sessionEnd] { sessionEnd.Request(); });

  const CDataFolderLock lock(winsys::DataFolder());
  if (!OnlyProgramOnTheDataFolder(lock)) return 1;
  RemoveLeftTemporaries();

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
