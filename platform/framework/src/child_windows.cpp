/*
 * Enables, disables, shows or hides a window's controls as a group, choosing them by a list of
 * control ids. Each HELPER_ function turns its Windows-style arguments into a call of the matching
 * framework function, which walks the direct children.
 */
#include "framework/child_windows.h"

#include <QWidget>
#include <algorithm>

#include "framework/dialog_items.h"

namespace framework {

namespace {

bool Listed(const QWidget* child, const int* ids, int count) {
  // A missing or empty list matches nothing: the Except form then changes every control, the Only
  // forms none.
  if (!ids || count <= 0) return false;
  return std::find(ids, ids + count, ControlId(child)) != ids + count;
}

// The window's own controls: the widgets the builder put on it (plain labels too).
template <typename Action>
void ForEachControl(QWidget* window, Action action) {
  if (!window) return;
  // Controls nested inside another control are not visited, and child widgets that are windows
  // themselves, such as an owned dialog, are skipped.
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow()) action(child);
}

}  // namespace

void EnableChildWindowsExcept(QWidget* window, bool enable, const int* ids, int count) {
  ForEachControl(window, [&](QWidget* child) {
    if (!Listed(child, ids, count)) child->setEnabled(enable);
  });
}

void EnableChildWindowsOnly(QWidget* window, bool enable, const int* ids, int count) {
  ForEachControl(window, [&](QWidget* child) {
    if (Listed(child, ids, count)) child->setEnabled(enable);
  });
}

void ShowChildWindowsOnly(QWidget* window, bool show, const int* ids, int count) {
  ForEachControl(window, [&](QWidget* child) {
    if (Listed(child, ids, count)) child->setVisible(show);
  });
}

}  // namespace framework

void HELPER_EnableAllChildWindowsEx(QWidget* window, BOOL enable, const int* exceptIds, int count) {
  framework::EnableChildWindowsExcept(window, enable != FALSE, exceptIds, count);
}

void HELPER_EnableAllChildWindowsInc(QWidget* window, BOOL enable, const int* ids, int count) {
  framework::EnableChildWindowsOnly(window, enable != FALSE, ids, count);
}

// Here the ids name the controls to change, while in HELPER_EnableAllChildWindowsEx they name
// those left alone. Any command but SW_HIDE shows them.
void HELPER_ShowAllChildWindowsEx(QWidget* window, int showCommand, const int* ids, int count) {
  framework::ShowChildWindowsOnly(window, showCommand != SW_HIDE, ids, count);
}
