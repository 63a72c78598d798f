#include "cylmain/calibration/my_dialog.h"

#include "uires/resource_ids.h"

CMyDialog::CMyDialog(QWidget* parent) : framework::TemplateDialog(uires::IDD_POWER_RECOVERY, parent) {}

CMyDialog::~CMyDialog() { KeepDistance(); }

void CMyDialog::KeepDistance() {
  if (GetDlgItem(uires::IDC_RECOVERY_DISTANCE)) m_strDistance = GetDlgItemText(uires::IDC_RECOVERY_DISTANCE);
}

void CMyDialog::done(int result) {
  // The window ends here; the caller reads the text afterwards.
  KeepDistance();
  framework::TemplateDialog::done(result);
}
