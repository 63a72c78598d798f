/*
 * Puts the output library and the machine's power switch behind interfaces, each reached through
 * an accessor that returns one shared object. Engine calls pass straight through to the library,
 * while powering off runs systemctl in a child process and waits for it.
 */
#include "cylmain/output/output_seams.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "burnjob/burnjob.h"
#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "rigsetup/rigsetup.h"

IOutputEngine::~IOutputEngine() = default;
PowerControl::~PowerControl() = default;

namespace {

class CLibraryEngine : public IOutputEngine {
 public:
  BOOL EngraveAllFiles(CEngraveSetup* setup, DWORD_PTR context) override {
    return ORVLYXIO_EngraveAllFiles(setup, context);
  }
  void UserAction(WORD action) override { ORVLYXIO_UserAction(action); }
  BOOL ClearStatusLamp() override { return ORVLYXIO_ClearStatusLamp(); }
};

}  // namespace

IOutputEngine& LibraryEngine() {
  // Built on the first call and kept until exit; callers borrow the reference and must not delete
  // it.
  static CLibraryEngine engine;
  return engine;
}

void SystemPowerControl::PowerOff() {
  // Returning before the fork keeps an emulated setup from shutting down its host.
  if (orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_EMULATION)) != 0) {
    ORVERROR_WriteToLOGFile("Emulation: the computer is not powered off\n");
    return;
  }
  ORVERROR_WriteToLOGFile("Powering the computer off\n");
  const pid_t child = fork();
  if (child < 0) {
    ORVERROR_WriteToLOGFile("Power off: fork failed: %s\n", std::strerror(errno));
    return;
  }
  if (child == 0) {
    // execv takes non-const char pointers, hence arrays instead of literals.
    char program[] = "/usr/bin/systemctl";
    char verb[] = "poweroff";
    char* const arguments[] = {program, verb, nullptr};
    execv(program, arguments);
    // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
    // from the parent.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait, so EINTR retries.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ORVERROR_WriteToLOGFile("Power off: systemctl poweroff failed (status %d)\n", status);
}

PowerControl& SystemPowerOff() {
  static SystemPowerControl power;
  return power;
}
