/*
 * Runs dialogs built from templates and holds the Enter key and data exchange helpers that take
 * any set of dialog items. Button clicks, Enter, Escape and closing the window meet in
 * SendCommand, which offers the id to HandleCommand before falling back to OnOK or OnCancel.
 * Controls are filled once, at the first show, and OK closes the dialog only after the data has
 * been read back without error.
 */
#include "framework/template_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "faultbook/faultbook.h"
#include "framework/message_box.h"
#include "framework/shown_window.h"

namespace framework {

namespace {

// Tests isHidden and not isVisible, so a control counts as usable while its window has yet to be
// shown.
bool Usable(const QWidget* widget) { return widget && widget->isEnabled() && !widget->isHidden(); }

}  // namespace

// Tries the focused push button, then the default button, then IDOK. A button found but not usable
// gives 0, meaning Enter does nothing, and the search does not go on to the next choice.
int EnterKeyCommand(const QWidget* window, const DialogItems& items) {
  // The window's own focus child: the window need not be the active one.
  const QWidget* focus = window->focusWidget();
  if (auto* button = qobject_cast<const QPushButton*>(focus);
      button && window->isAncestorOf(button) && ControlId(button) != uires::kNoId && !button->isCheckable())
    return Usable(button) ? ControlId(button) : 0;
  for (int id : items.ItemIds()) {
    auto* button = qobject_cast<const QPushButton*>(items.GetDlgItem(id));
    if (button && button->isDefault()) return Usable(button) ? id : 0;
  }
  const QWidget* ok = items.GetDlgItem(IDOK);
  if (ok && !Usable(ok)) return 0;
  // Also reached when there is no OK button at all, so Enter still confirms such a dialog.
  return IDOK;
}

bool RunDataExchange(DialogItems& items, bool saveAndValidate,
                     const std::function<void(DataExchange&)>& exchange) {
  DataExchange dx(items, saveAndValidate);
  exchange(dx);
  if (!dx.Failed()) return true;
  // The box comes first because it takes the focus while open; the failed control gets it
  // afterwards, with its text selected for retyping.
  ShowMessageBox(dx.Error().toStdString(), MB_OK, faultbook::MessageKind::Warning, IDOK);
  if (QWidget* widget = items.GetDlgItem(dx.FailedId())) {
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
  }
  return false;
}

TemplateDialog::TemplateDialog(int dialogId, QWidget* parent, BuildOptions options)
    : QDialog(parent), dialogId_(dialogId) {
  // Resources given in the options go before the process-wide ones.
  const ResourceSource* resources = options.resources ? options.resources : Resources();
  const uires::DialogTemplate* dialog = resources ? resources->FindDialog(dialogId) : nullptr;
  if (dialog)
    Build(*dialog, options);
  else
    ORVERROR_WriteToLOGFile("Dialog %d: no template in the resources, the dialog cannot run\n", dialogId);
}

TemplateDialog::TemplateDialog(const uires::DialogTemplate& dialog, QWidget* parent, BuildOptions options)
    : QDialog(parent), dialogId_(dialog.id) {
  Build(dialog, options);
}

TemplateDialog::~TemplateDialog() = default;

void TemplateDialog::Build(const uires::DialogTemplate& dialog, BuildOptions options) {
  units_ = DialogBuilder(options).Build(dialog, this, *this);
  if (!(dialog.styles & uires::DS_THICKFRAME)) setFixedSize(size());
  // CustomizeWindowHint drops the default title bar buttons, so only those the template's styles
  // ask for are added.
  Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  if (dialog.styles & uires::DS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (dialog.styles & uires::DS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  if (dialog.styles & uires::DS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  if (dialog.styles & uires::DS_DISABLED) setEnabled(false);
  for (int id : ItemIds()) {
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
      connect(button, &QAbstractButton::clicked, this, [this, id] { SendCommand(id); });
  }
  built_ = true;
}

int TemplateDialog::DoModal() {
  // A dialog without a template returns -1 at once, which differs from IDOK and IDCANCEL.
  if (!built_) return -1;
  const FocusReturn focus;
  return exec();
}

void TemplateDialog::EndDialog(int result) { done(result); }

void TemplateDialog::InitDialog() {
  // Each show event calls this. Without the check, showing the dialog again would overwrite what
  // the user had entered.
  if (initialised_) return;
  initialised_ = true;
  OnInitDialog();
}

bool TemplateDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

bool TemplateDialog::UpdateData(bool saveAndValidate) {
  return RunDataExchange(*this, saveAndValidate, [this](DataExchange& dx) { DoDataExchange(dx); });
}

void TemplateDialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void TemplateDialog::OnCancel() { EndDialog(IDCANCEL); }

void TemplateDialog::SendCommand(int id) {
  // A true result means the command is dealt with, so a handler can take over even OK and Cancel.
  if (HandleCommand(id)) return;
  if (id == IDOK)
    OnOK();
  else if (id == IDCANCEL)
    OnCancel();
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      if (const int id = EnterKeyCommand(this, *this)) {
        // A click reaches SendCommand through the button's signal; an id without a button is sent
        // directly.
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
          button->click();
        else
          SendCommand(id);
      }
      // Accepted even when the id is 0, otherwise QDialog would handle Enter in its own way.
      event->accept();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void TemplateDialog::showEvent(QShowEvent* event) {
  // Runs before the base class so that the controls have their values when the dialog appears.
  InitDialog();
  QDialog::showEvent(event);
}

void TemplateDialog::reject() {
  const QWidget* cancel = GetDlgItem(IDCANCEL);
  // Qt calls reject for Escape and for closing the window, so a disabled Cancel button blocks
  // both.
  if (cancel && !cancel->isEnabled()) return;
  // OnCancel ends the dialog through done and not through reject, so this does not call itself
  // again.
  SendCommand(IDCANCEL);
}

void TemplateDialog::accept() { SendCommand(IDOK); }

}  // namespace framework
