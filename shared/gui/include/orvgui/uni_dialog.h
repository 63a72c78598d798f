#pragma once

// The common base of the operator application's own dialogs and of the
// dialog library's: it centres itself when initialised and lets a derived
// dialog colour each of its controls.

#include <QPalette>

#include "framework/template_dialog.h"
#include "orv/export.h"

// The kind of control a colour is asked for, numbered as the platform's
// control-colour requests.
enum class CtlColorType { MsgBox = 0, Edit = 1, ListBox = 2, Button = 3, Dialog = 4, ScrollBar = 5, Static = 6 };

class ORV_EXPORT CUniDialog : public framework::TemplateDialog {
 public:
  explicit CUniDialog(int dialogId, QWidget* parent = nullptr, framework::BuildOptions options = {});
  explicit CUniDialog(const uires::DialogTemplate& dialog, QWidget* parent = nullptr,
                      framework::BuildOptions options = {});
  ~CUniDialog() override;

  // Over the parent's window, else the screen's work area, kept on the screen.
  void CenterWindow();

 protected:
  // Centres, then the framework's initialisation. Derived dialogs call it first.
  bool OnInitDialog() override;
  // Asked once per control (the dialog itself first) when the dialog is
  // initialised and again by UpdateControlColors; what it changes in the
  // palette is applied to that control. The base changes nothing.
  virtual void OnCtlColor(QPalette& palette, QWidget* control, CtlColorType type);
  void UpdateControlColors();
};

// Which control-colour request a widget stands for.
ORV_EXPORT CtlColorType CtlColorTypeOf(const QWidget* widget);
