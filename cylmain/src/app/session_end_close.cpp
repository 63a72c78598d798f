/*
 * Wraps the application's exit command as the close action that CSessionEnd runs.
 */
#include "cylmain/app/session_end_close.h"

#include <QMainWindow>

#include "cylmain/app/engr_app.h"
#include "uires/resource_ids.h"

CSessionEnd::CloseAction ExitCommandClose(CEngrApp& app) {
  return [&app] {
    // kLater keeps the session-end ticks running, so a later one asks again.
    if (app.IsRunGoingOn()) return CSessionEnd::Close::kLater;
    app.HandleCommand(uires::ID_APP_EXIT);
    return app.MainWindow() && app.MainWindow()->isVisible() ? CSessionEnd::Close::kKept : CSessionEnd::Close::kClosed;
  };
}
