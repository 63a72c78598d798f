#pragma once

// A dialog built from a template, with the dialog manager's keys: Enter
// presses the focused push button, else the default button, else (no default
// button at all) sends IDOK; Escape and the close box send IDCANCEL. A
// disabled button is never pressed by a key. Button clicks arrive as
// commands by control id.

#include <QDialog>
#include <functional>

#include "framework/command_target.h"
#include "framework/data_exchange.h"
#include "framework/dialog_builder.h"
#include "framework/dialog_items.h"
#include "orv/export.h"

namespace framework {

class ORV_EXPORT TemplateDialog : public QDialog, public DialogItems, public CommandTarget {
 public:
  // From the current resources; IsBuilt() is false when the id is unknown.
  explicit TemplateDialog(int dialogId, QWidget* parent = nullptr, BuildOptions options = {});
  explicit TemplateDialog(const uires::DialogTemplate& dialog, QWidget* parent = nullptr,
                          BuildOptions options = {});
  ~TemplateDialog() override;

  bool IsBuilt() const { return built_; }
  int DialogId() const { return dialogId_; }
  const DialogUnits& Units() const { return units_; }

  // Runs modally; returns the EndDialog value, -1 when the template is missing.
  int DoModal();
  void EndDialog(int result);
  // Runs OnInitDialog once (showing the dialog does it too).
  void InitDialog();
  // False when the controls' input is bad: the message is shown and the
  // offending control gets the focus.
  bool UpdateData(bool saveAndValidate = true);
  // What a command id does: the registered handler, else OK/Cancel.
  void SendCommand(int id);

 protected:
  virtual bool OnInitDialog();
  virtual void DoDataExchange(DataExchange& dx) { (void)dx; }
  virtual void OnOK();
  virtual void OnCancel();

  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;
  void accept() override;

 private:
  void Build(const uires::DialogTemplate& dialog, BuildOptions options);

  int dialogId_ = 0;
  bool built_ = false;
  bool initialised_ = false;
  DialogUnits units_{1, 1};
};

// The Enter key's target in a built window: the focused push button, else the
// default one; IDOK when there is no default button; 0 when the key must do
// nothing (the button it would press is disabled or hidden).
ORV_EXPORT int EnterKeyCommand(const QWidget* window, const DialogItems& items);

// One UpdateData for dialogs and pages: runs the exchange over the items;
// a failure is shown and its control gets the focus. False on failure.
ORV_EXPORT bool RunDataExchange(DialogItems& items, bool saveAndValidate,
                                const std::function<void(DataExchange&)>& exchange);

}  // namespace framework
