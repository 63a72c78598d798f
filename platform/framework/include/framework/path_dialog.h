#pragma once

// The helper library's folder chooser, over the folder-dialog sink.

#include "orv/export.h"
#include "orv/wintypes.h"

using HWND = struct HWND__*;

// Asks for a folder starting at defaultFolder (null: the current one). FALSE
// when cancelled, when no sink is installed, or when the folder does not fit
// size bytes with its terminator (the buffer is then left as it was); TRUE
// with the folder in buffer. The owner and the help file are not used.
ORV_EXPORT BOOL HELPER_GetPathDialog(HWND owner, char* buffer, int size, const char* defaultFolder,
                                     const char* helpFile);
