/*
 * Gives plain line edits the behaviour of CEditEx without changing their class. CEditHook filters
 * the events of the whole application and, when a plain edit is polished, attaches a HookedEdit to
 * it. That object then filters the events of its one edit and passes them to EditKeys and
 * CControlBase.
 */
#include "cylmain/controls/edit_hook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <typeinfo>

#include "cylmain/controls/control_base.h"
#include "edit_keys.h"

namespace {

CEditHook* g_installed = nullptr;

// The behaviour a hooked edit gets; a child of the edit, so it ends with it.
class HookedEdit : public QObject, public CControlBase {
 public:
  HookedEdit(QLineEdit* edit, bool enterMovesOn) : QObject(edit), edit_(edit) {
    SetEnterMovesOn(enterMovesOn);
    keys_.Attach(*edit, *this, this);
    edit->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
        // True keeps the key from the edit. The Tab or point that EditKeys sends in its place
        // comes through this filter again and is let through.
        return keys_.KeyPress(*edit_, *this, static_cast<QKeyEvent*>(event));
      case QEvent::FocusIn:
        keys_.FocusIn(*edit_, *this, static_cast<QFocusEvent*>(event));
        return false;
      case QEvent::FocusOut:
        keys_.FocusOut(*edit_, *this, static_cast<QFocusEvent*>(event));
        return false;
      case QEvent::Paint:
        // The edit paints first, the frame goes over it.
        static_cast<QObject*>(edit_)->event(event);
        DrawStateFrame(edit_);
        // The edit has already painted in the direct call above; letting the event go on would
        // paint it again over the frame.
        return true;
      default:
        return false;
    }
  }

 private:
  QLineEdit* edit_;
  EditKeys keys_;
};

bool IsPlainEdit(const QObject* object) {
  // An exact type match, so derived edits such as CEditEx, which has these rules already, are not
  // hooked twice.
  if (typeid(*object) != typeid(QLineEdit)) return false;
  const QObject* parent = object->parent();
  return !qobject_cast<const QComboBox*>(parent) && !qobject_cast<const QAbstractSpinBox*>(parent);
}

}  // namespace

CEditHook::CEditHook(bool enterMovesOn) : enterMovesOn_(enterMovesOn) {
  // One hook at a time: a second one stays without effect, and its destructor leaves the first in
  // place.
  if (g_installed || !qApp) return;
  g_installed = this;
  installed_ = true;
  qApp->installEventFilter(this);
}

CEditHook::~CEditHook() {
  if (!installed_) return;
  if (qApp) qApp->removeEventFilter(this);
  g_installed = nullptr;
}

bool CEditHook::eventFilter(QObject* watched, QEvent* event) {
  // Polish comes once, before the first show, with the class complete.
  if (event->type() == QEvent::Polish && IsPlainEdit(watched))
    new HookedEdit(static_cast<QLineEdit*>(watched), enterMovesOn_);
  return false;
}
