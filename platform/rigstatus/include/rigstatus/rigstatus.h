#pragma once

// Status windows: numbered info windows and the status box, shown through a
// sink (headless default: a log line each).

#include <string>

#include "orv/export.h"
#include "orv/wintypes.h"

constexpr DWORD INFO_WINDOW_OPEN = 1002;
constexpr DWORD INFO_WINDOW_FINISH = 1005;

// With INFO_WINDOW_OPEN: opens a window and returns its handle (nonzero); an
// info id other than 0 is shown there at once, with the extra text.
// With a handle: shows the info id's message (with the extra text) there.
// With INFO_WINDOW_FINISH: ends the window just hidden. Returns 0 for an
// unknown handle.
ORV_EXPORT DWORD HDWGUI_ShowHDWInfo(DWORD handleOrControl, DWORD infoId, const char* extraText);
ORV_EXPORT void HDWGUI_HideHDWInfo(DWORD handle);  // unknown handle: nothing
ORV_EXPORT void HDWGUI_DeleteAllHDWInfo();
ORV_EXPORT void HDWGUI_ShowStatusBox(DWORD messageCode);
ORV_EXPORT void HDWGUI_HideStatusBox();

namespace rigstatus {

// The text of an info id (English; the status windows are the machine's).
ORV_EXPORT std::string InfoText(DWORD infoId);

class StatusSink {
 public:
  virtual ~StatusSink() = default;
  virtual void InfoOpened(DWORD handle) = 0;
  virtual void InfoShown(DWORD handle, DWORD infoId, const std::string& text) = 0;
  virtual void InfoHidden(DWORD handle) = 0;
  virtual void InfoFinished() = 0;
  virtual void AllRemoved() = 0;
  virtual void StatusBoxShown(DWORD messageCode, const std::string& text) = 0;
  virtual void StatusBoxHidden() = 0;
};

// nullptr restores the headless default. The caller keeps ownership.
ORV_EXPORT void SetStatusSink(StatusSink* sink);
ORV_EXPORT StatusSink* CurrentStatusSink();
// Handles of windows open (shown and not hidden), for tests and diagnostics.
ORV_EXPORT int OpenWindowCount();

}  // namespace rigstatus
