#pragma once

// Where the windows the operator must see go: boxes and info windows belong
// to the window being looked at, carry the application's title and are on
// the screen, painted, before the caller goes on (it may wait next).

#include <QPointer>
#include <QString>
#include <QWidget>

#include "orv/export.h"

namespace framework {

// The open modal dialog, else the application's main window while it is
// shown, else the active window; nullptr when there is none.
ORV_EXPORT QWidget* OwnerWindow();

// The application's title from its resources; the program's display name
// when the resources hold none.
ORV_EXPORT QString ApplicationTitle();

// Shows the window above its owner and returns once the window system has
// exposed it and its contents are painted (bounded). Only window-system
// events and posted events run meanwhile: no operator input, no timer.
ORV_EXPORT void ShowPainted(QWidget* window);

// Hides the window (the caller may delete it then). Before the message loop
// runs, nothing else repaints what it uncovers (the splash under an info
// window of the start-up): the application's windows beneath it are then
// repainted as the window system exposes them (bounded). With a loop
// running this is a plain hide.
ORV_EXPORT void HideUncovering(QWidget* window);

// For the time of a modal box: when it ends, the window that had the keyboard
// gets it back. A display without a window manager would leave it to nobody,
// and no key reached the application until a click.
class ORV_EXPORT FocusReturn {
 public:
  FocusReturn();
  ~FocusReturn();
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> focus_;
};

}  // namespace framework
