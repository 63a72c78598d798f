/*
 * Links documents with their views and turns dialog templates into form views. The link is kept on
 * both sides, so either may be destroyed first and the other forgets it. A click in a form passes
 * the window's guard, then the form's own HandleCommand, and reaches the window's router if the
 * form did not handle it.
 */
#include "framework/document.h"

#include <QAbstractButton>
#include <algorithm>

#include "framework/main_window.h"

namespace framework {

Document::Document() = default;

Document::~Document() {
  // Views are unlinked, not deleted; the document does not own them.
  for (View* view : views_) view->document_ = nullptr;
}

void Document::AddView(View* view) {
  if (!view || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  // A view belongs to one document at a time, so it leaves the old one first.
  if (view->document_) view->document_->RemoveView(view);
  views_.push_back(view);
  view->document_ = this;
}

void Document::RemoveView(View* view) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return;
  (*it)->document_ = nullptr;
  views_.erase(it);
}

void Document::UpdateAllViews(View* sender, int hint) {
  // A view may leave the document while it updates.
  const std::vector<View*> views = views_;
  // The membership test only compares pointers, so a view removed by an earlier OnUpdate is
  // skipped without being touched.
  for (View* view : views)
    if (view != sender && std::find(views_.begin(), views_.end(), view) != views_.end()) view->OnUpdate(sender, hint);
}

View::View(QWidget* parent) : QWidget(parent) {}

View::~View() {
  if (document_) document_->RemoveView(this);
}

FormView::FormView(int dialogId, QWidget* parent, BuildOptions options) : View(parent), dialogId_(dialogId) {
  const ResourceSource* resources = options.resources ? options.resources : Resources();
  // An unknown id leaves the form empty, and built_ is not set.
  if (const uires::DialogTemplate* dialog = resources ? resources->FindDialog(dialogId) : nullptr)
    Build(*dialog, options);
}

FormView::FormView(const uires::DialogTemplate& dialog, QWidget* parent, BuildOptions options)
    : View(parent), dialogId_(dialog.id) {
  Build(dialog, options);
}

void FormView::Build(const uires::DialogTemplate& dialog, BuildOptions options) {
  DialogBuilder(options).Build(dialog, this, *this);
  if (dialog.styles & uires::DS_DISABLED) setEnabled(false);
  // The id is captured by value, as the loop variable is gone when the click comes.
  for (int id : ItemIds()) {
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
      connect(button, &QAbstractButton::clicked, this, [this, id] { OnButtonClicked(id); });
  }
  built_ = true;
}

MainWindow* FormView::Window() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* window = dynamic_cast<MainWindow*>(w)) return window;
  return nullptr;
}

void FormView::OnButtonClicked(int id) {
  // A button of the form is a command like any other: the window's guard comes first.
  if (MainWindow* window = Window(); window && !window->Router().Allows(id)) return;
  OnControlCommand(id);
}

void FormView::OnControlCommand(int id) {
  if (HandleCommand(id)) return;
  if (MainWindow* window = Window()) window->Router().Route(id);
}

}  // namespace framework
