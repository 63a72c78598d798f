#pragma once

// The program's close at a session end: the main window closes as the Exit
// command does, so the shutdown runs in order; not under a run, which the
// closed Output sheet is still ending.

#include "cylmain/app/session_end.h"
#include "orv/export.h"

class CEngrApp;

ORV_EXPORT CSessionEnd::CloseAction ExitCommandClose(CEngrApp& app);
