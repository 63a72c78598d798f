/*
 * Keeps the state of one dialog and forwards its calls to the installed sink, holding positions
 * inside the range and remembering a cancel. PROGRESS_InitWithCancel resets that state, so a
 * callback has to be set after it.
 */
#include <algorithm>

#include "progressbox/progressbox.h"

namespace {
// The one progress dialog of the PROGRESS_* calls; GUI thread only.
struct DialogState {
  bool open = false;
  bool cancelled = false;
  int lower = 0;
  int upper = 100;
  PROGRESSCANCELCALLBACK callback = nullptr;
  DWORD_PTR data = 0;
};
DialogState g_dialog;
}  // namespace

BOOL PROGRESS_InitWithCancel(const char* text, int lower, int upper) {
  if (g_dialog.open) progressbox::ProgressEnd();
  // std::clamp needs ordered bounds, so a range given as 100, 0 becomes 0, 100.
  if (upper < lower) std::swap(lower, upper);
  g_dialog = DialogState{true, false, lower, upper, nullptr, 0};
  progressbox::ProgressBegin("", text ? text : "", lower, upper);
  return TRUE;
}

void PROGRESS_SetCancelCallback(PROGRESSCANCELCALLBACK callback, DWORD_PTR data) {
  g_dialog.callback = callback;
  g_dialog.data = data;
}

BOOL PROGRESS_CurrentValueEx(int value) {
  if (!g_dialog.open) return TRUE;
  progressbox::ProgressSetPosition(std::clamp(value, g_dialog.lower, g_dialog.upper));
  if (!g_dialog.cancelled && progressbox::ProgressCancelRequested()) {
    // Set before the callback runs, so a callback that moves the bar again does not start itself a
    // second time.
    g_dialog.cancelled = true;
    if (g_dialog.callback) g_dialog.callback(g_dialog.data);
  }
  return g_dialog.cancelled ? FALSE : TRUE;
}

void PROGRESS_DeleteDlg() {
  if (g_dialog.open) progressbox::ProgressEnd();
  g_dialog = DialogState{};
}
