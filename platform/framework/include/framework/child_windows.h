#pragma once

// Enabling and showing a built window's controls in groups by control id,
// and the helper library's calls of the same kind over them.

#include "orv/export.h"
#include "orv/wintypes.h"

class QWidget;

namespace framework {

// Every control of the window except the listed ones.
ORV_EXPORT void EnableChildWindowsExcept(QWidget* window, bool enable, const int* ids, int count);
// Only the listed controls.
ORV_EXPORT void EnableChildWindowsOnly(QWidget* window, bool enable, const int* ids, int count);
ORV_EXPORT void ShowChildWindowsOnly(QWidget* window, bool show, const int* ids, int count);

}  // namespace framework

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

ORV_EXPORT void HELPER_EnableAllChildWindowsEx(QWidget* window, BOOL enable, const int* exceptIds, int count);
ORV_EXPORT void HELPER_EnableAllChildWindowsInc(QWidget* window, BOOL enable, const int* ids, int count);
// showCommand SW_HIDE hides the listed controls; any other command shows them.
ORV_EXPORT void HELPER_ShowAllChildWindowsEx(QWidget* window, int showCommand, const int* ids, int count);
