#include "orv/appkey.h"
#include "pickwin/pickwin.h"

void ORVDLG_InitDLL(int /*unused*/) { SetAppRegistryKey(kOrvRegistryKey); }

// The dialogs run on the host's Qt event loop, which already gives the
// modeless graph window its keyboard handling and idle clean-up.
BOOL ORVDLG_PreTranslateMessage(MSG* /*message*/) { return FALSE; }

void ORVDLG_OnIdle() {}

BOOL ORVDLG_GetRIFFilesDialog() { return TRUE; }
