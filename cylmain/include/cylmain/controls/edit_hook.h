#pragma once

// Gives every plain one-line edit the application creates from now on the
// parameter edit's behaviour. Edits of a class of their own and those inside
// a combo or spin box keep theirs. One hook per process.

#include <QObject>

#include "orv/export.h"

class ORV_EXPORT CEditHook : public QObject {
 public:
  explicit CEditHook(bool enterMovesOn);
  ~CEditHook() override;

  // False when another hook was already installed (this one does nothing).
  bool IsInstalled() const { return installed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool enterMovesOn_;
  bool installed_ = false;
};
