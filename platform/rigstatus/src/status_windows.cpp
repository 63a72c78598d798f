/*
 * Gives out handles for info windows and turns open, show, hide and status box calls into
 * callbacks on one registered sink, with a log line for every text shown. The open handles and the
 * handle counter are shared under g_mutex, while the sink pointer is a separate atomic. Functions
 * that touch the set do so under the lock, release it, and only then call the sink, so a sink can
 * call back in without deadlock. With no sink set, the handles and the log still work.
 */
#include <atomic>
#include <mutex>
#include <set>

#include "faultbook/faultbook.h"
#include "rigstatus/rigstatus.h"

namespace {
std::mutex g_mutex;
std::set<DWORD> g_open;
DWORD g_next = 1;
std::atomic<rigstatus::StatusSink*> g_sink{nullptr};

// The caller must hold g_mutex, because both the counter and the open set are used here.
DWORD NextHandle() {
  // Skip the two control values and handles still open.
  for (;;) {
    DWORD h = g_next++;
    // After 0xFFFFFFFF the counter wraps to 0 and is moved on to 1; 0 stays free as the answer for
    // an unknown handle.
    if (g_next == 0) g_next = 1;
    if (h == 0 || h == INFO_WINDOW_OPEN || h == INFO_WINDOW_FINISH || g_open.count(h)) continue;
    return h;
  }
}
}  // namespace

namespace rigstatus {

std::string InfoText(DWORD infoId) {
  switch (infoId) {
    case 3000: return "Going home";
    case 3001: return "Setting the focus";
    case 3002: return "Moving to the start position";
    case 3003: return "Moving to the file start";
    case 3004: return "Starting up: drum on";
    case 3005: return "Starting up: waiting for the drum speed";
    case 3006: return "Starting up: waiting for the PLL";
    case 3009: return "Initialising the counter";
    case 3010: return "Initialising the machine type";
    case 3012: return "File start";
    case 3013: return "Preparing the file";
    case 3014: return "File end";
    case 3016: return "Checking the speed";
    case 3017: return "Moving to the repeat position";
    case 3018: return "Moving to the engraving position";
    case 3019: return "";
    case 4513: return "Pressure ramp";
    case 4514: return "Head position invalid";
    case 4518: return "Moving the head";
    case 4519: return "Saving pattern data";
    case 4657: return "Loading the image";
    case 4658: return "Freeing the image";
    default: return "Info " + std::to_string(infoId);
  }
}

// The pointer is kept as given and not owned, so the sink must outlive its registration.
void SetStatusSink(StatusSink* sink) { g_sink = sink; }
StatusSink* CurrentStatusSink() { return g_sink.load(); }

int OpenWindowCount() {
  std::lock_guard lock(g_mutex);
  return static_cast<int>(g_open.size());
}

}  // namespace rigstatus

namespace {
void ShowInfo(rigstatus::StatusSink* sink, DWORD handle, DWORD infoId, const char* extraText) {
  std::string text = rigstatus::InfoText(infoId);
  // The blank is added only between two texts: 3000 with "x" gives "Going home x", while 3019,
  // whose own text is empty, gives just "x".
  if (extraText && *extraText) text.append(text.empty() ? "" : " ").append(extraText);
  ORVERROR_WriteToLOGFile("INFO %u: %s\n", infoId, text.c_str());
  if (sink) sink->InfoShown(handle, infoId, text);
}
}  // namespace

DWORD HDWGUI_ShowHDWInfo(DWORD handleOrControl, DWORD infoId, const char* extraText) {
  rigstatus::StatusSink* sink = g_sink.load();
  if (handleOrControl == INFO_WINDOW_OPEN) {
    DWORD h;
    {
      std::lock_guard lock(g_mutex);
      h = NextHandle();
      g_open.insert(h);
    }
    if (sink) sink->InfoOpened(h);
    // An id given at the opening is the window's first message.
    if (infoId != 0) ShowInfo(sink, h, infoId, extraText);
    return h;
  }
  // Finishing only notifies the sink; open handles stay open and usable.
  if (handleOrControl == INFO_WINDOW_FINISH) {
    if (sink) sink->InfoFinished();
    return INFO_WINDOW_FINISH;
  }
  {
    std::lock_guard lock(g_mutex);
    if (!g_open.count(handleOrControl)) return 0;
  }
  ShowInfo(sink, handleOrControl, infoId, extraText);
  return handleOrControl;
}

void HDWGUI_HideHDWInfo(DWORD handle) {
  {
    std::lock_guard lock(g_mutex);
    // An unknown or already hidden handle ends here, so hiding a window twice tells the sink once.
    if (!g_open.erase(handle)) return;
  }
  if (rigstatus::StatusSink* sink = g_sink.load()) sink->InfoHidden(handle);
}

void HDWGUI_DeleteAllHDWInfo() {
  {
    std::lock_guard lock(g_mutex);
    g_open.clear();
  }
  // The sink gets this one call in place of an InfoHidden for each window, even if none was open.
  if (rigstatus::StatusSink* sink = g_sink.load()) sink->AllRemoved();
}

void HDWGUI_ShowStatusBox(DWORD messageCode) {
  std::string text = ORVERROR_GetMessageText(messageCode);
  ORVERROR_WriteToLOGFile("STATUS %u: %s\n", messageCode, text.c_str());
  if (rigstatus::StatusSink* sink = g_sink.load()) sink->StatusBoxShown(messageCode, text);
}

void HDWGUI_HideStatusBox() {
  if (rigstatus::StatusSink* sink = g_sink.load()) sink->StatusBoxHidden();
}
