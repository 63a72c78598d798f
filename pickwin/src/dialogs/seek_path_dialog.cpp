/*
 * Edits a private copy of the folder list. OnInitDialog builds the model from m_Folders, Add and
 * Remove change the model and refill the list from it, and only OK copies the model back, so
 * Cancel leaves m_Folders as the caller set it.
 */
#include "dialogs/seek_path_dialog.h"

#include "framework/path_dialog.h"
#include "framework/window_handle.h"
#include "resources/pickwin_module.h"
#include "resources/resource_ids.h"

using namespace pickwin;

CSeekPath::CSeekPath(ADDFILESPARAMS* record, QWidget* parent)
    : CUniDialog(IDD_SEEK_PATH, parent, ModuleBuildOptions()), CPathBase(record) {
  list_ = Item<QListWidget>(IDC_PATH_LIST);
  OnCommand(IDC_ADD_PATH, [this] { RunHandler("Pattern path, Add", [this] { OnAdd(); }); });
  OnCommand(IDC_REMOVE_PATH, [this] { RunHandler("Pattern path, Remove", [this] { OnRemove(); }); });
  if (list_)
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this] { RunHandler("Pattern path, double click", [this] { OnRemove(); }); });
}

bool CSeekPath::OnInitDialog() {
  CUniDialog::OnInitDialog();
  if (m_pRecord && m_pRecord->pfnInitDialog)
    m_pRecord->pfnInitDialog(this, static_cast<WORD>(IDD_SEEK_PATH), m_pRecord->dwCallbackData);
  model_ = SeekPathModel(m_Folders);
  ShowFolders();
  return true;
}

void CSeekPath::OnAdd() {
  const std::string typed = GetDlgItemText(IDC_PATH_EDIT).toStdString();
  // Handed to the model, which decides whether to call it. It opens the folder dialog and returns
  // nothing when that reports no choice.
  auto choose = [this]() -> std::optional<std::string> {
    char buffer[ADDFILES_PATH_SIZE] = {};
    const char* start = m_pRecord ? m_pRecord->pszDefaultPath : nullptr;
    const char* help = m_pRecord ? m_pRecord->pszHelpFile : nullptr;
    if (!HELPER_GetPathDialog(framework::WindowHandle(this), buffer, sizeof buffer, start, help))
      return std::nullopt;
    return std::string(buffer);
  };
  const std::string left = model_.Add(typed, choose);
  // Add returns the text that is to remain in the edit; the edit is written only if that differs
  // from what was typed.
  if (left != typed) SetDlgItemText(IDC_PATH_EDIT, QString::fromStdString(left));
  ShowFolders();
}

void CSeekPath::OnRemove() {
  if (!list_ || list_->currentRow() < 0) return;
  model_.Remove(static_cast<size_t>(list_->currentRow()));
  ShowFolders();
  // The refill drops the selection. Selecting the first row lets Remove be pressed repeatedly.
  if (list_->count() > 0) list_->setCurrentRow(0);
}

void CSeekPath::ShowFolders() {
  if (!list_) return;
  list_->clear();
  for (const std::string& folder : model_.Folders()) list_->addItem(QString::fromStdString(folder));
}

void CSeekPath::OnOK() {
  if (!UpdateData(true)) return;
  // Copied before EndDialog, so the caller finds the new list when DoModal returns.
  m_Folders = model_.Folders();
  EndDialog(IDOK);
}
