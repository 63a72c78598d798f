#pragma once

#include "orv/wintypes.h"

// One cached status window per library (this code is compiled into each).
DWORD HdwInfoOpen();
void HdwInfoFinish();
DWORD GetHdwInfoHandle();
void HdwInfoHide();
