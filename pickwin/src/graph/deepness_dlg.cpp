#include "deepness_dlg.h"

#include "graph_ids.h"
#include "graph_templates.h"
#include "orv/wintypes.h"

namespace pickwin {

CDeepnessDlg::CDeepnessDlg(QWidget* parent) : CUniDialog(DeepnessTemplate(), parent) {}

void CDeepnessDlg::OnOK() {
  text_ = GetDlgItemText(IDC_DEPTH);
  EndDialog(IDOK);
}

void CDeepnessDlg::OnCancel() {
  text_ = GetDlgItemText(IDC_DEPTH);
  EndDialog(IDCANCEL);
}

}  // namespace pickwin
