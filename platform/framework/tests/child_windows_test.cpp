// Enabling and showing a built window's controls by groups of ids.

#include <gtest/gtest.h>

#include <QWidget>

#include "framework/child_windows.h"
#include "framework/template_dialog.h"
#include "orv/wintypes.h"
#include "test_home.h"

namespace {

using uires::ControlKind;

// The first control has no id, so it shows how the helpers treat a control that no id list can
// name.
constexpr uires::ControlTemplate kControls[] = {
    {uires::kNoId, ControlKind::StaticText, 0, "Label", {5, 5, 40, 8}, nullptr},
    {10, ControlKind::Edit, 0, "", {5, 15, 40, 12}, nullptr},
    {11, ControlKind::Edit, 0, "", {5, 30, 40, 12}, nullptr},
    {12, ControlKind::CheckBox, 0, "Mask", {5, 45, 40, 10}, nullptr},
    {IDOK, ControlKind::DefPushButton, 0, "OK", {5, 60, 40, 14}, nullptr},
};
constexpr uires::DialogTemplate kDialog = {960, "IDD_TEST_CHILDREN", "Children", uires::DS_POPUP, 60, 80,
                                           "MS Sans Serif", 8, kControls, std::size(kControls)};

struct State {
  bool label, e10, e11, c12, ok;
};

// The label is found by its missing id among the direct children. The dialog must contain such a
// control, because the pointer is used without a check.
State Enabled(const framework::TemplateDialog& d) {
  const QWidget* label = nullptr;
  for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (framework::ControlId(w) == uires::kNoId) label = w;
  return {label->isEnabled(), d.IsItemEnabled(10), d.IsItemEnabled(11), d.IsItemEnabled(12), d.IsItemEnabled(IDOK)};
}

// Arguments follow the field order of State. On failure the five flags are printed as a row of
// digits.
#define EXPECT_STATE(s, a, b, c, d, e)                                                               \
  EXPECT_TRUE((s).label == (a) && (s).e10 == (b) && (s).e11 == (c) && (s).c12 == (d) && (s).ok == (e)) \
      << (s).label << (s).e10 << (s).e11 << (s).c12 << (s).ok

TEST(ChildWindows, ExceptOnlyAndShowActOnTheirIds) {
  orvtest::TempHome home;
  framework::TemplateDialog dialog(kDialog);
  const int keep[] = {11, IDOK};
  // The list names the exceptions here: everything but 11 and IDOK is disabled.
  HELPER_EnableAllChildWindowsEx(&dialog, FALSE, keep, 2);
  EXPECT_STATE(Enabled(dialog), false, false, true, false, true);  // labels too
  // No list and a count of 0 means no exceptions, so every control is enabled again.
  HELPER_EnableAllChildWindowsEx(&dialog, TRUE, nullptr, 0);
  EXPECT_STATE(Enabled(dialog), true, true, true, true, true);
  const int only[] = {10, 12};
  // Here the list names the targets: 10 and 12 change and the rest keep their state.
  HELPER_EnableAllChildWindowsInc(&dialog, FALSE, only, 2);
  EXPECT_STATE(Enabled(dialog), true, false, true, false, true);
  // Despite sharing the Ex ending, this call acts on the listed ids, not on all the others.
  HELPER_ShowAllChildWindowsEx(&dialog, SW_HIDE, only, 2);
  EXPECT_TRUE(!dialog.IsItemShown(10) && dialog.IsItemShown(11) && !dialog.IsItemShown(12) && dialog.IsItemShown(IDOK));
  // A count of 1 uses only the first entry, so 10 returns and 12 stays hidden.
  HELPER_ShowAllChildWindowsEx(&dialog, SW_SHOW, only, 1);
  EXPECT_TRUE(dialog.IsItemShown(10) && !dialog.IsItemShown(12));
  // A null window or list does nothing.
  HELPER_EnableAllChildWindowsInc(nullptr, FALSE, only, 2);
  // The count of 5 must not be used to read from a null list. The state is still the one left by
  // the disabling of 10 and 12.
  HELPER_EnableAllChildWindowsInc(&dialog, TRUE, nullptr, 5);
  EXPECT_STATE(Enabled(dialog), true, false, true, false, true);
}

}  // namespace
