/*
 * Both buttons copy the edit's text before closing, so the caller must look at DoModal's result to
 * tell them apart; the text is not validated here.
 */
#include "deepness_dlg.h"

#include "graph_ids.h"
#include "orv/wintypes.h"
#include "resources/pickwin_module.h"

namespace pickwin {

CDeepnessDlg::CDeepnessDlg(QWidget* parent) : CUniDialog(IDD_DEEPNESS, parent, ModuleBuildOptions()) {}

void CDeepnessDlg::OnOK() {
  text_ = GetDlgItemText(IDC_DEPTH);
  EndDialog(IDOK);
}

void CDeepnessDlg::OnCancel() {
  text_ = GetDlgItemText(IDC_DEPTH);
  EndDialog(IDCANCEL);
}

}  // namespace pickwin
