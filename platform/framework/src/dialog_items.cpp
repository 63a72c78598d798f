/*
 * Reads and changes dialog controls by numeric id, whatever Qt class stands behind them.
 * DialogItems keeps the map from id to widget, and its methods look the widget up first, then hand
 * it to ControlText or SetControlText or cast it to a button. An unknown id is not an error: it
 * gives false, 0 or an empty text. The free functions find the right property by testing the
 * widget's class in turn.
 */
#include "framework/dialog_items.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QVariant>
#include <QWidget>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>

#include "control_properties.h"
#include "faultbook/faultbook.h"
#include "uires/resource_types.h"

namespace framework {

namespace {

Q_LOGGING_CATEGORY(lcControls, "orv.controls")

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, so it must be released with free, not delete.
  // If it fails, the mangled name is used.
  const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
  return status == 0 && name ? name.get() : type.name();
}

}  // namespace

// The widget must not be null. Since QWidget is polymorphic, typeid names the class actually
// built, not the pointer's type. The message goes both to the log file and to the Qt logging
// category.
void ReportWrongControlType(int id, const QWidget* widget, const std::type_info& wanted) {
  const std::string built = TypeName(typeid(*widget));
  const std::string asked = TypeName(wanted);
  const QWidget* window = widget->window();
  const QByteArray where = (window ? window->windowTitle() : QString()).toUtf8();
  ORVERROR_WriteToLOGFile("Control %d of \"%s\" is a %s, not the %s the code asks for\n", id, where.constData(),
                          built.c_str(), asked.c_str());
  qCCritical(lcControls, "Control %d of \"%s\" is a %s, not the %s the code asks for", id, where.constData(),
             built.c_str(), asked.c_str());
}

// Gives kNoId for null and for a widget that was not given an id.
int ControlId(const QWidget* widget) {
  if (!widget) return uires::kNoId;
  const QVariant id = widget->property(kControlIdProperty);
  return id.isValid() ? id.toInt() : uires::kNoId;
}

void SetControlId(QWidget* widget, int id) {
  if (widget) widget->setProperty(kControlIdProperty, id);
}

// The raw-text property is tested before QLabel: a label showing "Name:" may have been set as
// "&Name:", and callers get the latter. A widget of no listed class answers with its window title,
// the same place SetControlText writes to.
QString ControlText(const QWidget* widget) {
  if (!widget) return {};
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* text = qobject_cast<const QPlainTextEdit*>(widget)) return text->toPlainText();
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  const QVariant raw = widget->property(kRawTextProperty);
  if (raw.isValid()) return raw.toString();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  return widget->windowTitle();
}

// True means that there was a widget, not that the text was accepted: a drop list without a
// matching entry gets index -1, loses its selection and still returns true.
bool SetControlText(QWidget* widget, const QString& text) {
  if (!widget) return false;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    plain->setPlainText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    if (combo->isEditable())
      combo->setEditText(text);
    else
      combo->setCurrentIndex(combo->findText(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    SetLabelText(label, text);
  } else {
    widget->setWindowTitle(text);
  }
  return true;
}

DialogItems::~DialogItems() = default;

// A repeated id replaces the widget but keeps its first place in the order: adding 5, 7, 5 leaves
// the order 5, 7 with the second widget under 5.
void DialogItems::AddItem(int id, QWidget* widget) {
  if (id == uires::kNoId || !widget) return;
  if (!items_.count(id)) order_.push_back(id);
  items_[id] = widget;
}

QWidget* DialogItems::GetDlgItem(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second.data();
}

bool DialogItems::SetDlgItemText(int id, const QString& text) { return SetControlText(GetDlgItem(id), text); }

QString DialogItems::GetDlgItemText(int id) const { return ControlText(GetDlgItem(id)); }

bool DialogItems::SetDlgItemInt(int id, int value) { return SetDlgItemText(id, QString::number(value)); }

// " 42 " gives 42, while "12a", an empty text, an overflowing number or a missing control gives 0.
// As 0 can also be a real value, only ok tells the two apart; it may be null.
int DialogItems::GetDlgItemInt(int id, bool* ok) const {
  bool parsed = false;
  const int value = GetDlgItemText(id).trimmed().toInt(&parsed);
  if (ok) *ok = parsed && GetDlgItem(id);
  return parsed ? value : 0;
}

bool DialogItems::CheckDlgButton(int id, int check) {
  auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
  if (!button) return false;
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    // 2 is the undetermined state and any other nonzero value is checked. Buttons other than
    // QCheckBox have no third state and treat 2 as checked.
    box->setCheckState(check == 2 ? Qt::PartiallyChecked : check ? Qt::Checked : Qt::Unchecked);
    return true;
  }
  // Qt ignores setChecked on a button that is not checkable, so a plain push button is made
  // checkable first.
  button->setCheckable(true);
  button->setChecked(check != 0);
  return true;
}

// Returns the same values that CheckDlgButton takes; 0 also stands for a missing control or one
// that is no button.
int DialogItems::IsDlgButtonChecked(int id) const {
  auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
  if (!button) return 0;
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    switch (box->checkState()) {
      case Qt::Checked: return 1;
      case Qt::PartiallyChecked: return 2;
      default: return 0;
    }
  }
  return button->isChecked() ? 1 : 0;
}

bool DialogItems::EnableWindow(int id, bool enable) {
  QWidget* widget = GetDlgItem(id);
  if (!widget) return false;
  widget->setEnabled(enable);
  return true;
}

bool DialogItems::ShowWindow(int id, bool show) {
  QWidget* widget = GetDlgItem(id);
  if (!widget) return false;
  widget->setVisible(show);
  return true;
}

// False as well when a parent is disabled, even if the control itself was not.
bool DialogItems::IsItemEnabled(int id) const {
  QWidget* widget = GetDlgItem(id);
  return widget && widget->isEnabled();
}

// Asks whether the control was hidden, not whether it is on screen, so items of a dialog not yet
// open count as shown.
bool DialogItems::IsItemShown(int id) const {
  QWidget* widget = GetDlgItem(id);
  return widget && !widget->isHidden();
}

}  // namespace framework
