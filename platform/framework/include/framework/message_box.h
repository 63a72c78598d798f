#pragma once

// The framework's own message box (bad input in a dialog, a command without
// its tool), shown through the same kind of sink as the error library's:
// headless it logs the text and answers the default.

#include <string>

#include "faultbook/faultbook.h"
#include "orv/export.h"
#include "orv/wintypes.h"

namespace framework {

// nullptr restores the headless default. The caller keeps ownership.
ORV_EXPORT void SetMessageBoxSink(faultbook::MessageSink* sink);
ORV_EXPORT faultbook::MessageSink* MessageBoxSink();

// buttons is an MB_* set; returns the answer (IDOK, IDYES, ...).
ORV_EXPORT int ShowMessageBox(const std::string& text, UINT buttons = MB_OK,
                              faultbook::MessageKind kind = faultbook::MessageKind::Message,
                              int defaultAnswer = IDOK);

}  // namespace framework
