/*
 * Passes each progress call to the one installed sink and implements the recording sink. With no
 * sink, a begin leaves a log line, the other calls do nothing and no cancel is reported.
 */
#include "faultbook/faultbook.h"
#include "progressbox/progressbox.h"

namespace progressbox {

namespace {
ProgressSink* g_sink = nullptr;
}

// Only the pointer is kept, so a sink must be replaced here before it is destroyed.
void SetProgressSink(ProgressSink* sink) { g_sink = sink; }
ProgressSink* CurrentProgressSink() { return g_sink; }

void ProgressBegin(const std::string& title, const std::string& text, int lower, int upper) {
  if (g_sink)
    g_sink->Begin(title, text, lower, upper);
  else
    ORVERROR_WriteToLOGFile("Progress: %s %s\n", title.c_str(), text.c_str());
}

void ProgressSetPosition(int position) {
  if (g_sink) g_sink->SetPosition(position);
}

void ProgressSetText(const std::string& text) {
  if (g_sink) g_sink->SetText(text);
}

bool ProgressCancelRequested() { return g_sink && g_sink->CancelRequested(); }

void ProgressEnd() {
  if (g_sink) g_sink->End();
}

void RecordingProgressSink::Begin(const std::string& newTitle, const std::string& text, int newLower,
                                  int newUpper) {
  open = true;
  title = newTitle;
  lower = newLower;
  upper = newUpper;
  // A cancelAt at or below the lower bound asks to stop before the first SetPosition; cancelAt
  // itself survives a new Begin.
  position = newLower;
  positions.clear();
  texts.assign(1, text);
}

void RecordingProgressSink::SetPosition(int newPosition) {
  position = newPosition;
  positions.push_back(newPosition);
}

}  // namespace progressbox
