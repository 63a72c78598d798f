/*
 * Places a dialog over its parent or on the screen and lets derived classes colour its controls.
 * OnInitDialog centres the window, runs the framework's initialisation and then sends the dialog
 * and each direct child through the OnCtlColor hook, with the kind that CtlColorTypeOf derives
 * from the widget's class and state. UpdateControlColors can be called again when colours should
 * change.
 */
#include "orvgui/uni_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

CUniDialog::CUniDialog(int dialogId, QWidget* parent, framework::BuildOptions options)
    : TemplateDialog(dialogId, parent, options) {}

CUniDialog::CUniDialog(const uires::DialogTemplate& dialog, QWidget* parent, framework::BuildOptions options)
    : TemplateDialog(dialog, parent, options) {}

CUniDialog::~CUniDialog() = default;

void CUniDialog::CenterWindow() {
  // The parent may itself be a control inside a window, so its top-level window is used.
  const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
  QScreen* screen = over ? over->screen() : this->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  const QRect target = over ? over->frameGeometry() : area;
  if (!target.isValid()) return;
  QRect frame = frameGeometry();
  frame.moveCenter(target.center());
  // A dialog pushed off the screen by its parent's position could not be reached.
  if (area.isValid()) {
    // Right and bottom come first so that left and top win when the dialog is larger than the
    // area. With an area of 0 to 799 and a frame 1000 wide, moveRight puts the left edge at -200
    // and moveLeft brings it back to 0.
    if (frame.right() > area.right()) frame.moveRight(area.right());
    if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
    if (frame.left() < area.left()) frame.moveLeft(area.left());
    if (frame.top() < area.top()) frame.moveTop(area.top());
  }
  move(frame.topLeft());
}

bool CUniDialog::OnInitDialog() {
  CenterWindow();
  TemplateDialog::OnInitDialog();
  // This calls the derived OnCtlColor before the rest of a derived OnInitDialog has run, so
  // whatever that hook reads must be set up earlier.
  UpdateControlColors();
  return true;
}

void CUniDialog::OnCtlColor(QPalette& palette, QWidget* control, CtlColorType type) {
  (void)palette;
  (void)control;
  (void)type;
}

void CUniDialog::UpdateControlColors() {
  auto ask = [this](QWidget* widget, CtlColorType type) {
    // Starts from the widget's present palette, including colours set in an earlier round; a hook
    // that wants the old colour back must set it itself.
    QPalette palette = widget->palette();
    OnCtlColor(palette, widget, type);
    // Only a palette that changed is set, so the base leaves every control
    // inheriting its colours as before.
    if (palette != widget->palette()) widget->setPalette(palette);
  };
  // The dialog goes first because its children inherit from its palette.
  ask(this, CtlColorType::Dialog);
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    ask(child, CtlColorTypeOf(child));
}

// A read-only or disabled edit counts as static, as on Windows. Whatever matches no class here,
// labels and check boxes included, ends as Static.
CtlColorType CtlColorTypeOf(const QWidget* widget) {
  if (auto* edit = qobject_cast<const QLineEdit*>(widget))
    return edit->isReadOnly() || !edit->isEnabled() ? CtlColorType::Static : CtlColorType::Edit;
  if (auto* text = qobject_cast<const QPlainTextEdit*>(widget))
    return text->isReadOnly() || !text->isEnabled() ? CtlColorType::Static : CtlColorType::Edit;
  if (auto* combo = qobject_cast<const QComboBox*>(widget))
    return combo->isEditable() ? CtlColorType::Edit : CtlColorType::ListBox;
  // Check boxes and radio buttons ask as static texts do.
  if (qobject_cast<const QPushButton*>(widget)) return CtlColorType::Button;
  if (qobject_cast<const QAbstractItemView*>(widget)) return CtlColorType::ListBox;
  if (qobject_cast<const QScrollBar*>(widget)) return CtlColorType::ScrollBar;
  return CtlColorType::Static;
}
