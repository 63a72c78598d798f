#pragma once

// The power-recovery question at start-up: the distance in mm from which to
// go on. The text stays readable after the dialog has ended.

#include <QString>

#include "framework/template_dialog.h"
#include "orv/export.h"

class ORV_EXPORT CMyDialog : public framework::TemplateDialog {
 public:
  explicit CMyDialog(QWidget* parent = nullptr);
  ~CMyDialog() override;

  const QString& Distance() const { return m_strDistance; }
  void done(int result) override;

 private:
  void KeepDistance();

  QString m_strDistance;
};
