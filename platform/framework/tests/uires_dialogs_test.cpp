// Every dialog of the resource module builds, with one widget of the right
// kind per control id.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <set>

#include "framework/template_dialog.h"
#include "framework/uires_resources.h"
#include "test_home.h"
#include "uires/uires.h"

namespace {

// qobject_cast gives null for an unrelated class and accepts subclasses, so a control may be built
// as a class derived from the one expected here.
bool KindMatches(uires::ControlKind kind, const QWidget* widget) {
  using K = uires::ControlKind;
  switch (kind) {
    case K::StaticText: return qobject_cast<const QLabel*>(widget) != nullptr;
    case K::GroupBox: return qobject_cast<const QGroupBox*>(widget) != nullptr;
    case K::RadioButton:
    case K::PlainRadioButton: return qobject_cast<const QRadioButton*>(widget) != nullptr;
    // These four kinds share the base QAbstractButton; a push button and a check box are not told
    // apart here.
    case K::PushButton:
    case K::DefPushButton:
    case K::OwnerDrawButton:
    case K::CheckBox: return qobject_cast<const QAbstractButton*>(widget) != nullptr;
    case K::Edit:
      return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
    case K::ComboDropDown:
    case K::ComboDropList:
    case K::ComboSimple: return qobject_cast<const QComboBox*>(widget) != nullptr;
    case K::ListBox: return qobject_cast<const QListWidget*>(widget) != nullptr;
    case K::Progress: return qobject_cast<const QProgressBar*>(widget) != nullptr;
    // A kind without a case of its own only has to have a widget.
    default: return widget != nullptr;
  }
}

TEST(UiresDialogsTest, EveryTemplateBuildsWithItsControlsFoundById) {
  orvtest::TempHome home;
  framework::UiresResources resources;
  // Set before the first TemplateDialog, which is built from an id alone and needs somewhere to
  // look the template up.
  framework::SetResources(&resources);
  ASSERT_FALSE(uires::AllDialogs().empty());
  for (const uires::DialogTemplate* dialog : uires::AllDialogs()) {
    SCOPED_TRACE(dialog->name);
    framework::TemplateDialog window(dialog->id);
    ASSERT_TRUE(window.IsBuilt());
    // Showing the window also shows its children, except those hidden explicitly. Before that
    // isHidden() would be true for ordinary controls too, and the CS_HIDDEN check below would mean
    // nothing.
    window.show();
    const QRect client = window.rect();
    std::set<int> ids;
    for (size_t i = 0; i < dialog->controlCount; ++i) {
      const uires::ControlTemplate& control = dialog->controls[i];
      // Controls with kNoId have no id of their own to be looked up by.
      if (control.id == uires::kNoId) continue;
      ids.insert(control.id);
      QWidget* widget = window.GetDlgItem(control.id);
      ASSERT_NE(widget, nullptr) << control.id;
      EXPECT_TRUE(KindMatches(control.kind, widget)) << control.id;
      EXPECT_EQ(widget->isHidden(), (control.styles & uires::CS_HIDDEN) != 0) << control.id;
      // Asked relative to the window, so the window's own enabled state does not count.
      EXPECT_EQ(widget->isEnabledTo(&window), (control.styles & uires::CS_DISABLED) == 0) << control.id;
      // Inside the dialog, as laid out.
      EXPECT_TRUE(client.contains(widget->geometry())) << control.id;
    }
    // The set holds an id once however often the template repeats it, so distinct ids are
    // compared.
    EXPECT_EQ(window.ItemIds().size(), ids.size());
    // The dialog-init lists reached their combos.
    for (const uires::DialogInitEntry& entry : uires::DialogInit(dialog->id)) {
      // An entry does not say which kind of control it fills. Both casts are tried and the one
      // that is not null is searched.
      auto* combo = qobject_cast<QComboBox*>(window.GetDlgItem(entry.controlId));
      auto* list = qobject_cast<QListWidget*>(window.GetDlgItem(entry.controlId));
      ASSERT_TRUE(combo || list) << entry.controlId;
      const QString text = QString::fromUtf8(entry.text);
      EXPECT_TRUE(combo ? combo->findText(text) >= 0 : !list->findItems(text, Qt::MatchExactly).empty())
          << entry.text;
    }
  }
  // resources is a local object; the global pointer must not outlive it.
  framework::SetResources(nullptr);
}

}  // namespace
