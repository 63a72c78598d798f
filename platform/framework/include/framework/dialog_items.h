#pragma once

// The controls of a window built from a template, found by control id, with
// the dialog-manager calls the code uses on them.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <typeinfo>
#include <vector>

#include "orv/export.h"

namespace framework {

// The control id a built widget carries (uires::kNoId for plain labels).
ORV_EXPORT int ControlId(const QWidget* widget);
// For a widget the code puts in place of a built control.
ORV_EXPORT void SetControlId(QWidget* widget, int id);
// Text of any built control: edit, combo, button, label, group box.
ORV_EXPORT QString ControlText(const QWidget* widget);
ORV_EXPORT bool SetControlText(QWidget* widget, const QString& text);

class ORV_EXPORT DialogItems {
 public:
  virtual ~DialogItems();

  void AddItem(int id, QWidget* widget);
  // nullptr for an unknown id and for a control deleted since.
  QWidget* GetDlgItem(int id) const;
  // The control as the type the code works with; nullptr for an unknown id.
  // A control the resources built as another type is a fault of the code
  // (its handlers would never run): it is logged and reported in the
  // category "orv.controls", which the tests turn into a failure.
  template <typename T>
  T* Item(int id) const;
  // Ids in template order (plain labels not included).
  const std::vector<int>& ItemIds() const { return order_; }

  // Each returns false for an unknown id or a control that has no such state.
  bool SetDlgItemText(int id, const QString& text);
  QString GetDlgItemText(int id) const;
  bool SetDlgItemInt(int id, int value);
  // *ok false when the text is not a whole number (the value is then 0).
  int GetDlgItemInt(int id, bool* ok = nullptr) const;
  // 0 unchecked, 1 checked, 2 indeterminate (check boxes only).
  bool CheckDlgButton(int id, int check);
  int IsDlgButtonChecked(int id) const;
  bool EnableWindow(int id, bool enable);
  bool ShowWindow(int id, bool show);
  bool IsItemEnabled(int id) const;
  // Not hidden by the code (true even while the window itself is not shown).
  bool IsItemShown(int id) const;

 private:
  // Guarded: code may delete a control, and a lookup must not dangle then.
  std::map<int, QPointer<QWidget>> items_;
  std::vector<int> order_;
};

ORV_EXPORT void ReportWrongControlType(int id, const QWidget* widget, const std::type_info& wanted);

template <typename T>
T* DialogItems::Item(int id) const {
  QWidget* widget = GetDlgItem(id);
  T* typed = dynamic_cast<T*>(widget);
  if (widget && !typed) ReportWrongControlType(id, widget, typeid(T));
  return typed;
}

}  // namespace framework
