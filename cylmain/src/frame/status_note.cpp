/*
 * Shows a note in the main frame's status bar for 15 seconds; empty text clears it, and without a
 * bar nothing happens.
 */
#include "cylmain/frame/status_note.h"

#include <QStatusBar>

#include "cylmain/app/engr_app.h"
#include "cylmain/frame/main_frame.h"

void ShowStatusNote(const std::string& text) {
  constexpr int kShownMs = 15000;
  CEngrApp* app = CEngrApp::Current();
  CMainFrame* frame = app ? app->MainFrame() : nullptr;
  QStatusBar* bar = frame ? frame->StatusBarWindow() : nullptr;
  if (!bar) return;
  if (text.empty()) bar->clearMessage();
  else bar->showMessage(QString::fromStdString(text), kShownMs);
}
