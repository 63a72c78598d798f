#pragma once

// A window handle in a record (HWND) is the window's QWidget. The way back
// only gives a widget that is still alive, so a stale handle finds nothing.

#include "orv/export.h"

class QWidget;
using HWND = struct HWND__*;

namespace framework {

ORV_EXPORT HWND WindowHandle(QWidget* widget);
// nullptr for a null handle and for one that names no live widget.
ORV_EXPORT QWidget* WindowFromHandle(HWND handle);

}  // namespace framework
