#pragma once

// Property sheets: a dialog with one tab per page and OK, Cancel and Apply.
// Pages are built from templates. OK and Apply take every page's data
// (a page with bad input keeps the sheet open on that page); Apply is enabled
// while a page is marked modified. In the form without buttons the pages
// carry their own, Enter goes to the active page's buttons only and the
// button accessors give nullptr.

#include <QDialog>
#include <QWidget>
#include <vector>

#include "framework/command_target.h"
#include "framework/data_exchange.h"
#include "framework/dialog_builder.h"
#include "framework/dialog_items.h"
#include "orv/export.h"

class QPushButton;
class QTabWidget;

namespace framework {

class PropertySheet;

class ORV_EXPORT PropertyPage : public QWidget, public DialogItems, public CommandTarget {
 public:
  explicit PropertyPage(int dialogId, BuildOptions options = {});
  explicit PropertyPage(const uires::DialogTemplate& dialog, BuildOptions options = {});
  bool IsBuilt() const { return built_; }
  int DialogId() const { return dialogId_; }
  QString Caption() const { return caption_; }
  PropertySheet* Sheet() const { return sheet_; }

  // Enables the sheet's Apply button.
  void SetModified(bool modified = true);
  bool IsModified() const { return modified_; }
  bool UpdateData(bool saveAndValidate = true);

  virtual bool OnInitDialog();
  virtual void DoDataExchange(DataExchange& dx) { (void)dx; }
  virtual bool OnSetActive() { return true; }
  // False keeps the page active (bad input).
  virtual bool OnKillActive() { return UpdateData(true); }
  // True when the changes were applied.
  virtual bool OnApply() { SetModified(false); return true; }
  virtual void OnOK() {}
  virtual void OnCancel() {}
  // Escape or the title bar's close, before OnCancel: false keeps the sheet
  // open (the page asked and the operator said no).
  virtual bool OnQueryCancel() { return true; }
  // From OnOK: the sheet stays open this time (the page's OK did not finish).
  void KeepSheetOpen() { keepOpen_ = true; }

 private:
  friend class PropertySheet;
  void Build(const uires::DialogTemplate& dialog, BuildOptions options);
  int dialogId_ = 0;
  bool built_ = false;
  bool modified_ = false;
  bool initialised_ = false;
  bool keepOpen_ = false;
  QString caption_;
  PropertySheet* sheet_ = nullptr;
};

enum class SheetButtons { OkCancelApply, None };

class ORV_EXPORT PropertySheet : public QDialog {
 public:
  explicit PropertySheet(const QString& caption, QWidget* parent = nullptr,
                         SheetButtons buttons = SheetButtons::OkCancelApply);
  ~PropertySheet() override;

  // The sheet takes ownership of the page.
  void AddPage(PropertyPage* page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* Page(int index) const;
  PropertyPage* ActivePage() const;
  bool SetActivePage(int index);

  int DoModal();
  void SetCaption(const QString& caption) { setWindowTitle(caption); }

  // What the buttons do (tests and keys call them too).
  void PressOK();
  void PressCancel();
  bool PressApply();

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* ApplyButton() const { return apply_; }
  void PageModified();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override { PressCancel(); }
  void showEvent(QShowEvent* event) override;

 private:
  bool ApplyAll();
  // The opened pages agree to Escape or the close.
  bool QueryCancel();
  void OnTabChanging(int index);

  QTabWidget* tabs_;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  std::vector<PropertyPage*> pages_;
  int current_ = -1;
  bool switching_ = false;
};

}  // namespace framework
