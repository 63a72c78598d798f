/*
 * Runs a tabbed dialog whose pages are built from dialog templates. The sheet tracks the current
 * page itself and moves on only when the page being left agrees through OnKillActive. A page is
 * initialised the first time it becomes active, and pages never opened are left out of OK, Cancel
 * and Apply. OK and Apply share ApplyAll; Escape and closing the window first ask the opened pages
 * through OnQueryCancel.
 */
#include "framework/property_sheet.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/shown_window.h"
#include "framework/template_dialog.h"
#include "orv/wintypes.h"

namespace framework {

PropertyPage::PropertyPage(int dialogId, BuildOptions options) : dialogId_(dialogId) {
  // Resources given in the options go before the process-wide ones. If neither has the template,
  // the page stays without controls.
  const ResourceSource* resources = options.resources ? options.resources : Resources();
  if (const uires::DialogTemplate* dialog = resources ? resources->FindDialog(dialogId) : nullptr)
    Build(*dialog, options);
}

PropertyPage::PropertyPage(const uires::DialogTemplate& dialog, BuildOptions options) : dialogId_(dialog.id) {
  Build(dialog, options);
}

void PropertyPage::Build(const uires::DialogTemplate& dialog, BuildOptions options) {
  DialogBuilder(options).Build(dialog, this, *this);
  setMinimumSize(size());
  caption_ = QString::fromUtf8(dialog.caption ? dialog.caption : "");
  for (int id : ItemIds()) {
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
      connect(button, &QAbstractButton::clicked, this, [this, id] { HandleCommand(id); });
  }
  built_ = true;
}

void PropertyPage::SetModified(bool modified) {
  modified_ = modified;
  // A page can be marked before AddPage has given it a sheet.
  if (sheet_) sheet_->PageModified();
}

bool PropertyPage::UpdateData(bool saveAndValidate) {
  return RunDataExchange(*this, saveAndValidate, [this](DataExchange& dx) { DoDataExchange(dx); });
}

bool PropertyPage::OnInitDialog() {
  UpdateData(false);
  return true;
}

PropertySheet::PropertySheet(const QString& caption, QWidget* parent, SheetButtons buttons)
    : QDialog(parent), tabs_(new QTabWidget(this)) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanging(index); });
  // Without buttons the three pointers stay unset, which is why later code tests them before use.
  if (buttons == SheetButtons::None) return;
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  apply_ = new QPushButton(QStringLiteral("&Apply"), this);
  auto* row = new QHBoxLayout();
  row->addStretch();
  for (QPushButton* button : {ok_, cancel_, apply_}) {
    // Qt makes push buttons in a dialog auto-default, so a focused Cancel or Apply would take the
    // default role from OK.
    button->setAutoDefault(false);
    row->addWidget(button);
  }
  ok_->setDefault(true);
  apply_->setEnabled(false);
  layout->addLayout(row);
  connect(ok_, &QPushButton::clicked, this, [this] { PressOK(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { PressCancel(); });
  connect(apply_, &QPushButton::clicked, this, [this] { PressApply(); });
}

PropertySheet::~PropertySheet() = default;

void PropertySheet::AddPage(PropertyPage* page) {
  if (!page) return;
  page->sheet_ = this;
  // The page must be in the list before addTab: the first tab becomes current at once, and the
  // signal makes OnTabChanging look the page up by index.
  pages_.push_back(page);
  tabs_->addTab(page, page->Caption());
}

PropertyPage* PropertySheet::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

PropertyPage* PropertySheet::ActivePage() const { return Page(current_); }

bool PropertySheet::SetActivePage(int index) {
  if (!Page(index)) return false;
  tabs_->setCurrentIndex(index);
  // The old page may have refused and the tab been put back, so the index is read again.
  return tabs_->currentIndex() == index;
}

void PropertySheet::OnTabChanging(int index) {
  // Putting the tab back emits the same signal; without this guard the refusing page would be
  // asked again.
  if (switching_) return;
  PropertyPage* old = ActivePage();
  // The tab has already moved when the signal arrives, while current_ still names the old page. If
  // page 0 refuses a click on tab 2, the tab is set back to 0 and current_ stays 0.
  if (old && old != Page(index) && !old->OnKillActive()) {
    // Bad input: stay on the old page.
    switching_ = true;
    tabs_->setCurrentIndex(current_);
    switching_ = false;
    return;
  }
  current_ = index;
  if (PropertyPage* page = ActivePage()) {
    if (!page->initialised_) {
      // Marked before the call, so a nested tab change cannot initialise the page twice.
      page->initialised_ = true;
      page->OnInitDialog();
    }
    page->OnSetActive();
  }
}

void PropertySheet::showEvent(QShowEvent* event) {
  // Catches a first page that no tab signal has activated yet. It must be initialised before the
  // base class shows the sheet.
  if (current_ < 0 && !pages_.empty()) OnTabChanging(tabs_->currentIndex());
  else if (PropertyPage* page = ActivePage(); page && !page->initialised_) OnTabChanging(current_);
  QDialog::showEvent(event);
}

int PropertySheet::DoModal() {
  const FocusReturn focus;
  return exec();
}

void PropertySheet::PageModified() {
  bool any = false;
  for (PropertyPage* page : pages_) any = any || page->IsModified();
  if (apply_) apply_->setEnabled(any);
}

bool PropertySheet::ApplyAll() {
  // The active page checks its input before any page applies. A later refusal stops the loop, but
  // pages applied before it stay applied.
  if (PropertyPage* page = ActivePage(); page && !page->OnKillActive()) return false;
  for (PropertyPage* page : pages_) {
    // Only pages that were opened hold data from their controls.
    if (page->initialised_ && !page->OnApply()) return false;
  }
  PageModified();
  return true;
}

void PropertySheet::PressOK() {
  if (!ApplyAll()) return;
  bool keepOpen = false;
  for (PropertyPage* page : pages_) {
    if (!page->initialised_) continue;
    // Cleared first because the page may set it again within OnOK. The loop goes on after one page
    // asks to stay open, so the others still get their OnOK.
    page->keepOpen_ = false;
    page->OnOK();
    keepOpen = keepOpen || page->keepOpen_;
  }
  if (!keepOpen) done(IDOK);
}

void PropertySheet::PressCancel() {
  for (PropertyPage* page : pages_)
    if (page->initialised_) page->OnCancel();
  done(IDCANCEL);
}

bool PropertySheet::PressApply() { return ApplyAll(); }

bool PropertySheet::QueryCancel() {
  for (PropertyPage* page : pages_)
    if (page->initialised_ && !page->OnQueryCancel()) return false;
  return true;
}

void PropertySheet::closeEvent(QCloseEvent* event) {
  if (isVisible() && !QueryCancel()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void PropertySheet::keyPressEvent(QKeyEvent* event) {
  // Enter on the numeric keypad carries KeypadModifier. With Ctrl, Shift or Alt held, the key goes
  // to QDialog.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)) {
    event->accept();
    if (PropertyPage* page = ActivePage()) {
      // A page's button wins only if it has the focus or the sheet has no OK. With the focus in an
      // edit field of a sheet with buttons, Enter means the sheet's OK even if the page has a
      // default button.
      const int id = EnterKeyCommand(page, *page);
      auto* button = qobject_cast<QPushButton*>(page->GetDlgItem(id));
      // Without buttons of its own the sheet leaves Enter to the page's.
      if (button && (button->hasFocus() || !ok_)) {
        button->click();
        return;
      }
    }
    // The key is used up even if OK is missing or disabled, so QDialog does not act on it as well.
    if (ok_ && ok_->isEnabled()) PressOK();
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    if (QueryCancel()) PressCancel();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace framework
