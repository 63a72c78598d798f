#pragma once

// The start-up splash window: a picture, a title, a version line, up to five
// information lines, a rights line and a footer on a grey raised panel,
// without caption, topmost, never taking the focus.
//
// A window handle is the splash's QWidget. Every show call returns NULL (or
// FALSE) when no QApplication runs, as no widget can be made then.

#include <cstddef>

#include "orv/export.h"
#include "orv/wintypes.h"

class QWidget;
struct MSG;
using HINSTANCE = void*;

// All texts are zero-terminated; the show calls copy the record whole.
struct STARTUPPARAMS {
  HINSTANCE hInstance;     // module whose resources hold nBitmapID
  UINT nBitmapID;          // used when szBitmapFile is empty
  char szBitmapFile[128];  // a .BMP file shown instead of the resource
  int bFitToBitmap;        // 1: the window takes the picture's size
  int bThinFont;           // nonzero: light text font, 0: bold
  int nTextColor;          // 0 black, 1 white
  char szTitle[50];
  char szVersion[50];
  char szInfo1[80];
  char szInfo2[80];
  char szInfo3[80];
  char szRights[80];
  char szInfo4[80];
  char szInfo5[80];
  char szFooter[80];
};
static_assert(offsetof(STARTUPPARAMS, szBitmapFile) == offsetof(STARTUPPARAMS, nBitmapID) + 4);
static_assert(offsetof(STARTUPPARAMS, bFitToBitmap) == offsetof(STARTUPPARAMS, szBitmapFile) + 128);
static_assert(offsetof(STARTUPPARAMS, szTitle) == offsetof(STARTUPPARAMS, bFitToBitmap) + 12);
static_assert(offsetof(STARTUPPARAMS, szVersion) == offsetof(STARTUPPARAMS, szTitle) + 50);
static_assert(offsetof(STARTUPPARAMS, szInfo1) == offsetof(STARTUPPARAMS, szVersion) + 50);
static_assert(offsetof(STARTUPPARAMS, szRights) == offsetof(STARTUPPARAMS, szInfo1) + 3 * 80);
static_assert(offsetof(STARTUPPARAMS, szFooter) == offsetof(STARTUPPARAMS, szRights) + 3 * 80);
static_assert(sizeof(STARTUPPARAMS::szFooter) == 80 && offsetof(STARTUPPARAMS, szInfo4) == offsetof(STARTUPPARAMS, szRights) + 80);

extern "C" {

// This library's module handle (its resources: the template, the default
// picture, the notice).
ORV_EXPORT HINSTANCE STARTUP_GetResourceHandle();
// TRUE; closes the window kept by STARTUP_ShowStartup, if any.
ORV_EXPORT BOOL STARTUP_HideStartup();
// TRUE; zeroes the record, sets this library's handle and the notice as footer.
ORV_EXPORT BOOL STARTUP_InitDLL(STARTUPPARAMS* params);
// Nothing to do: the splash lives on the host's one Qt event loop.
ORV_EXPORT void STARTUP_OnIdle();
// FALSE: Qt delivers the splash's events itself.
ORV_EXPORT BOOL STARTUP_PreTranslateMessage(MSG* message);
// The new window, kept for STARTUP_HideStartup (a window kept before is
// closed first); it does not close by itself. NULL when it cannot be made.
ORV_EXPORT QWidget* STARTUP_ShowStartup(STARTUPPARAMS* params);
// A zeroed record with the bitmap, title, version and text colour, fitted to
// the picture, the rights line of this year and the notice as footer.
ORV_EXPORT QWidget* STARTUP_ShowStartupEx(HINSTANCE instance, UINT bitmapId, const char* title,
                                         const char* version, int textColor);
// The default picture of this library, white text.
ORV_EXPORT QWidget* STARTUP_ShowStartupWithDefaultBitmap(const char* title, const char* version);
// 0. Shows the resource picture and closes after the seconds. 0 seconds
// makes a window that nothing closes: it is not kept for STARTUP_HideStartup.
ORV_EXPORT int STARTUP_WithPictureID(STARTUPPARAMS* params, int seconds);
// TRUE when shown; FALSE, and no window, when szBitmapFile is no bitmap file
// or cannot be read or converted. Closes after the seconds; as above, 0
// seconds makes a window that nothing closes.
ORV_EXPORT BOOL STARTUP_WithPictureName(STARTUPPARAMS* params, int seconds);

}  // extern "C"
