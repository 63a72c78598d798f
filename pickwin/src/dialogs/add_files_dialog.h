#pragma once

// "Choose pattern": extensions to look for, the files found in the search
// folders with a preview, and the files chosen from them. The rules live in
// the model; this class shows it and passes the operator's actions on.

#include <QImage>
#include <QListWidget>

#include "add_files_model.h"
#include "dialogs/path_base.h"
#include "dialogs/run_handler.h"
#include "orvgui/uni_dialog.h"

class CBitmapStatic;
class CCheckList;

class CDlgAddFiles : public CUniDialog, public CPathBase {
 public:
  CDlgAddFiles(ADDFILESPARAMS* record, QWidget* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void On(int id, const char* what, void (CDlgAddFiles::*handler)());
  void OnAdd();
  void OnReplace();
  void OnRemove();
  void OnRemoveAll();
  void OnSearchPaths();
  void OnGenerateOverview();
  void OnFoundSelection();
  void OnChosenSelection();
  void OnExtensionToggled(int item);
  void OnFilterChanged();

  void ListFound();
  void ShowExtensions();
  void ShowFolders();
  void ShowFound();
  void ShowChosen(int select = -1);
  void Preview(int generate);

  pickwin::AddFilesModel model_;
  CCheckList* extensions_ = nullptr;
  CBitmapStatic* preview_ = nullptr;
  QListWidget* found_ = nullptr;
  QListWidget* chosen_ = nullptr;
  QListWidget* paths_ = nullptr;
  QImage bitmap_;  // IDB_ADD_FILES
  bool filling_ = false;  // the lists are being refilled: their signals are not the operator's
};
