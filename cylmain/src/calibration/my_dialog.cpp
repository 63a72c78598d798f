#include "cylmain/calibration/my_dialog.h"

#include "cylmain/controls/edit_ex.h"
#include "uires/resource_ids.h"

// The distance is a number field like every other: a typed comma is a point.
CMyDialog::CMyDialog(QWidget* parent)
    : framework::TemplateDialog(uires::IDD_POWER_RECOVERY, parent,
                                CEditEx::NumberFields(uires::IDD_POWER_RECOVERY, {uires::IDC_RECOVERY_DISTANCE})) {}

CMyDialog::~CMyDialog() { KeepDistance(); }

void CMyDialog::KeepDistance() {
  if (GetDlgItem(uires::IDC_RECOVERY_DISTANCE)) m_strDistance = GetDlgItemText(uires::IDC_RECOVERY_DISTANCE);
}

void CMyDialog::done(int result) {
  // The window ends here; the caller reads the text afterwards.
  KeepDistance();
  framework::TemplateDialog::done(result);
}
