#pragma once

// Service library: the service commands of the main frame, with the
// application's message and idle hooks. Every service takes (main window,
// reserved 0, the application object, the help file path) and returns
// nonzero on success; on failure the error is recorded for the caller to show.
//
// Home, front and repeat position run on the device facade. The others belong
// to service tools this installation does not have: they log, record
// ERR_NO_DEVICE ("No machine device is available for this function.") and
// return 0.

#include "orv/export.h"
#include "orv/wintypes.h"
#include "winsys/gdi.h"

ORV_EXPORT BOOL ORVUTLRC_InitDLL(int reserved);
// Nothing of this library needs a message before the window does.
ORV_EXPORT BOOL ORVUTLRC_PreTranslateMessage(void* message);
// Nothing waits for idle time here.
ORV_EXPORT void ORVUTLRC_OnIdle();

ORV_EXPORT BOOL ORVUTLRC_GoHome(HWND window, DWORD reserved, void* application, const char* helpFile);
ORV_EXPORT BOOL ORVUTLRC_GoFront(HWND window, DWORD reserved, void* application, const char* helpFile);
ORV_EXPORT BOOL ORVUTLRC_RepPosition(HWND window, DWORD reserved, void* application, const char* helpFile);

ORV_EXPORT BOOL ORVUTLRC_CheckEncoder(HWND window, DWORD reserved, void* application, const char* helpFile);
ORV_EXPORT BOOL ORVUTLRC_CheckFLC(HWND window, DWORD reserved, void* application, const char* helpFile);
ORV_EXPORT BOOL ORVUTLRC_DefinedLeft(HWND window, DWORD reserved, void* application, const char* helpFile);
ORV_EXPORT BOOL ORVUTLRC_DefinedRight(HWND window, DWORD reserved, void* application, const char* helpFile);
ORV_EXPORT BOOL ORVUTLRC_SpecialServices(HWND window, DWORD reserved, void* application, const char* helpFile);
ORV_EXPORT BOOL ORVUTLRC_CheckSpeed(HWND window, DWORD reserved, void* application, const char* helpFile);
ORV_EXPORT BOOL ORVUTLRC_CheckSM(HWND window, DWORD reserved, void* application, const char* helpFile);
