#include "orv/hdwinfo.h"

#include "rigstatus/rigstatus.h"

namespace {
// Per library: this file is compiled into each library that uses it.
DWORD s_hdwInfoHandle = 0;
int s_hdwInfoShown = 0;
}  // namespace

DWORD HdwInfoOpen() { return HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr); }

void HdwInfoFinish() { HDWGUI_ShowHDWInfo(INFO_WINDOW_FINISH, 0, nullptr); }

DWORD GetHdwInfoHandle() {
  if (s_hdwInfoShown) return s_hdwInfoHandle;
  s_hdwInfoHandle = HdwInfoOpen();
  s_hdwInfoShown = 1;
  return s_hdwInfoHandle;
}

void HdwInfoHide() {
  if (s_hdwInfoShown != 1) return;
  HDWGUI_HideHDWInfo(s_hdwInfoHandle);
  HdwInfoFinish();
  s_hdwInfoShown = 0;
}
