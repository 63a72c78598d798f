#pragma once

// Asks for the relief depth (µm) an extended graph file is read for.

#include <QString>

#include "orvgui/uni_dialog.h"

namespace pickwin {

class CDeepnessDlg : public CUniDialog {
 public:
  explicit CDeepnessDlg(QWidget* parent = nullptr);
  // The edit's text when the dialog closed, whichever button closed it.
  const QString& Text() const { return text_; }

 protected:
  void OnOK() override;
  void OnCancel() override;

 private:
  QString text_;
};

}  // namespace pickwin
