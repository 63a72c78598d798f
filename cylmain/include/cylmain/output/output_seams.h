#pragma once

// What the engrave page hands on to the outside: the engine's run calls and
// the computer's power off. The page uses the library's engine and the
// system's power off unless a test gives it others.

#include "burnjob/engrave_records.h"
#include "orv/export.h"
#include "orv/wintypes.h"

class ORV_EXPORT IOutputEngine {
 public:
  virtual ~IOutputEngine();
  virtual BOOL EngraveAllFiles(CEngraveSetup* setup, DWORD_PTR context) = 0;
  virtual void UserAction(WORD action) = 0;
  virtual BOOL ClearStatusLamp() = 0;
};

// ORVLYXIO_EngraveAllFiles, ORVLYXIO_UserAction, ORVLYXIO_ClearStatusLamp.
ORV_EXPORT IOutputEngine& LibraryEngine();

class ORV_EXPORT PowerControl {
 public:
  virtual ~PowerControl();
  virtual void PowerOff() = 0;
};

// In emulation only a log line; else "systemctl poweroff" started directly
// (no shell). A failure to start it is logged.
class ORV_EXPORT SystemPowerControl : public PowerControl {
 public:
  void PowerOff() override;
};
ORV_EXPORT PowerControl& SystemPowerOff();
