/*
 * Implements the C calls that show and hide the splash. The show calls lead to MakeWindow, which
 * builds a CStartupDlg from the caller's record and starts it once its setup has succeeded.
 * STARTUP_ShowStartup, which the Ex and default-bitmap calls go through, keeps the window for
 * STARTUP_HideStartup; the two picture calls pass on a number of seconds instead and do not keep
 * theirs.
 */
#include <QApplication>
#include <cstring>
#include <string>

#include "bitmapkit/bitmapkit.h"
#include "framework/module_resources.h"
#include "kept_window.h"
#include "splash_resources.h"
#include "splashwin/splashwin.h"
#include "startup_dlg.h"
#include "winsys/winsys.h"

namespace {

using splashwin::CStartupDlg;

// Widgets need a running QApplication, not just a core one.
bool CanMakeWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// N is the size of the array, so the terminator always fits: a 60-byte title keeps its first 49
// bytes in the 50-byte szTitle. Null gives an empty field.
template <size_t N>
void CopyText(char (&field)[N], const char* text) {
  if (text == nullptr) text = "";
  const size_t length = strnlen(text, N - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

// The window made and shown, or null (the object is gone then).
CStartupDlg* MakeWindow(const STARTUPPARAMS& params, int seconds, bool failOnPictureFile) {
  if (!CanMakeWidgets()) return nullptr;
  auto* window = new CStartupDlg(params, seconds);
  if (!window->InitDialog() || (failOnPictureFile && window->PictureFileFailed())) {
    delete window;
    return nullptr;
  }
  window->Start();
  return window;
}

}  // namespace

extern "C" {

HINSTANCE STARTUP_GetResourceHandle() { return splashwin::ModuleHandle(); }

BOOL STARTUP_HideStartup() {
  if (QWidget* kept = splashwin::KeptWindow()) {
    // Forgotten before the close, so whatever the close sets off already finds no kept window.
    splashwin::ForgetKeptWindow(kept);
    kept->close();
  }
  return TRUE;
}

BOOL STARTUP_InitDLL(STARTUPPARAMS* params) {
  if (params == nullptr) return FALSE;
  std::memset(params, 0, sizeof *params);
  params->hInstance = splashwin::ModuleHandle();
  const framework::ResourceSource* resources = framework::ModuleResources(params->hInstance);
  CopyText(params->szFooter, resources ? resources->FindString(splashwin::IDS_STARTUP_NOTICE) : "");
  return TRUE;
}

void STARTUP_OnIdle() {}

BOOL STARTUP_PreTranslateMessage(MSG*) { return FALSE; }

QWidget* STARTUP_ShowStartup(STARTUPPARAMS* params) {
  // Tested before the hide below, so these two refusals leave an earlier window open. A failure
  // inside MakeWindow comes after the hide and leaves nothing kept.
  if (params == nullptr || !CanMakeWidgets()) return nullptr;
  // One kept window at a time: an earlier one could never be hidden again.
  STARTUP_HideStartup();
  CStartupDlg* window = MakeWindow(*params, 0, false);
  splashwin::KeepWindow(window);
  return window;
}

QWidget* STARTUP_ShowStartupEx(HINSTANCE instance, UINT bitmapId, const char* title, const char* version,
                               int textColor) {
  STARTUPPARAMS params;
  STARTUP_InitDLL(&params);
  // Set after STARTUP_InitDLL, which has by then read the footer from this library's own
  // resources; only the bitmap is meant to come from the caller's module.
  params.hInstance = instance;
  params.nBitmapID = bitmapId;
  params.bFitToBitmap = 1;
  params.nTextColor = textColor;
  CopyText(params.szTitle, title);
  CopyText(params.szVersion, version);
  CopyText(params.szRights, ("Copyright © " + winsys::LocalTimeText("%Y")).c_str());
  return STARTUP_ShowStartup(&params);
}

QWidget* STARTUP_ShowStartupWithDefaultBitmap(const char* title, const char* version) {
  return STARTUP_ShowStartupEx(splashwin::ModuleHandle(), splashwin::IDB_STARTUP_DEFAULT, title, version, 1);
}

int STARTUP_WithPictureID(STARTUPPARAMS* params, int seconds) {
  if (params != nullptr) MakeWindow(*params, seconds, false);
  return 0;
}

BOOL STARTUP_WithPictureName(STARTUPPARAMS* params, int seconds) {
  if (params == nullptr || !CanMakeWidgets()) return FALSE;
  // The length is bounded by the field, so a name that fills all 128 bytes is not read past its
  // end here.
  const std::string path(params->szBitmapFile, strnlen(params->szBitmapFile, sizeof params->szBitmapFile));
  if (path.empty() || !IsBMPFile(path.c_str())) return FALSE;
  return MakeWindow(*params, seconds, true) != nullptr ? TRUE : FALSE;
}

}  // extern "C"
