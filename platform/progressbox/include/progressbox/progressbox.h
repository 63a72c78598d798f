#pragma once

// The progress dialog with cancel: shown through a sink (a Qt progress dialog
// in the application, a recording one in tests); headless it only logs.
// One progress is shown at a time; a new one replaces the old.

#include <string>
#include <vector>

#include "orv/export.h"
#include "orv/wintypes.h"

// Called once when the operator cancels; data is what was given with it.
using PROGRESSCANCELCALLBACK = void (*)(DWORD_PTR data);

// Opens the dialog with its text and range. TRUE.
ORV_EXPORT BOOL PROGRESS_InitWithCancel(const char* text, int lower, int upper);
// The function the dialog calls when the operator cancels (nullptr: none).
ORV_EXPORT void PROGRESS_SetCancelCallback(PROGRESSCANCELCALLBACK callback, DWORD_PTR data);
// Moves the bar (held inside the range). FALSE once the operator cancelled;
// the cancel callback runs the first time that is seen.
ORV_EXPORT BOOL PROGRESS_CurrentValueEx(int value);
// Removes the dialog and forgets the callback.
ORV_EXPORT void PROGRESS_DeleteDlg();

namespace progressbox {

class ORV_EXPORT ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void Begin(const std::string& title, const std::string& text, int lower, int upper) = 0;
  virtual void SetPosition(int position) = 0;
  virtual void SetText(const std::string& text) = 0;
  // True once the operator asked to stop.
  virtual bool CancelRequested() = 0;
  virtual void End() = 0;
};

// nullptr restores the headless default. The caller keeps ownership.
ORV_EXPORT void SetProgressSink(ProgressSink* sink);
ORV_EXPORT ProgressSink* CurrentProgressSink();

// The calls through the installed sink (log lines when none).
ORV_EXPORT void ProgressBegin(const std::string& title, const std::string& text, int lower, int upper);
ORV_EXPORT void ProgressSetPosition(int position);
ORV_EXPORT void ProgressSetText(const std::string& text);
ORV_EXPORT bool ProgressCancelRequested();
ORV_EXPORT void ProgressEnd();

// Records what was shown; asks to stop once the position reaches cancelAt.
class ORV_EXPORT RecordingProgressSink : public ProgressSink {
 public:
  void Begin(const std::string& title, const std::string& text, int lower, int upper) override;
  void SetPosition(int position) override;
  void SetText(const std::string& text) override { texts.push_back(text); }
  bool CancelRequested() override { return cancelAt >= 0 && position >= cancelAt; }
  void End() override { open = false; }

  int cancelAt = -1;
  bool open = false;
  std::string title;
  int lower = 0, upper = 0, position = 0;
  std::vector<int> positions;
  std::vector<std::string> texts;
};

}  // namespace progressbox
