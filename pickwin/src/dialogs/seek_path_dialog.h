#pragma once

// "Pattern path": edits the list of search folders. The caller fills
// m_Folders before DoModal and reads it after OK.

#include <QListWidget>
#include <string>
#include <vector>

#include "dialogs/path_base.h"
#include "dialogs/run_handler.h"
#include "orvgui/uni_dialog.h"
#include "seek_path_model.h"

class CSeekPath : public CUniDialog, public CPathBase {
 public:
  CSeekPath(ADDFILESPARAMS* record, QWidget* parent);

  std::vector<std::string> m_Folders;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnAdd();
  void OnRemove();
  void ShowFolders();

  pickwin::SeekPathModel model_;
  QListWidget* list_ = nullptr;
};
