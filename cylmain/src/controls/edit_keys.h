#pragma once

// The keys and focus rules of a parameter edit, shared by CEditEx and the
// plain edits the edit hook takes over.

#include <QString>

class CControlBase;
class QFocusEvent;
class QKeyEvent;
class QLineEdit;
class QObject;

class EditKeys {
 public:
  // Edits through the mouse (paste, cut, undo from the menu) count as changes.
  void Attach(QLineEdit& edit, CControlBase& state, QObject* context);
  // True when the key is consumed.
  bool KeyPress(QLineEdit& edit, CControlBase& state, QKeyEvent* event);
  void FocusIn(QLineEdit& edit, CControlBase& state, QFocusEvent* event);
  void FocusOut(QLineEdit& edit, CControlBase& state, QFocusEvent* event);

 private:
  QString saved_;
};
