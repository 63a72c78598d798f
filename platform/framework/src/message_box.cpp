/*
 * Passes message box requests to one process-wide sink. Only its pointer is kept, so the sink must
 * be taken out before it is destroyed.
 */
#include "framework/message_box.h"

namespace framework {

namespace {
faultbook::MessageSink* g_sink = nullptr;
}

void SetMessageBoxSink(faultbook::MessageSink* sink) { g_sink = sink; }
faultbook::MessageSink* MessageBoxSink() { return g_sink; }

int ShowMessageBox(const std::string& text, UINT buttons, faultbook::MessageKind kind, int defaultAnswer) {
  if (!g_sink) {
    // With nobody to ask, the text is logged and the caller goes on with its default answer.
    ORVERROR_WriteToLOGFile("Message: %s\n", text.c_str());
    return defaultAnswer;
  }
  const faultbook::MessageRequest request{kind, 0, text, buttons, defaultAnswer};
  return g_sink->Show(request);
}

}  // namespace framework
