#pragma once

// The one window STARTUP_ShowStartup keeps for STARTUP_HideStartup.

class QWidget;

namespace splashwin {

QWidget* KeptWindow();
void KeepWindow(QWidget* window);
// Forgets the kept window only when it is this one.
void ForgetKeptWindow(const QWidget* window);

}  // namespace splashwin
