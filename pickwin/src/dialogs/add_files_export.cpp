/*
 * Runs the file dialog on the caller's record and returns what DoModal gives, or -1 when there is
 * no record or no QApplication.
 */
#include <QApplication>

#include "dialogs/add_files_dialog.h"
#include "dialogs/run_handler.h"
#include "faultbook/faultbook.h"
#include "framework/window_handle.h"
#include "pickwin/pickwin.h"

int ORVDLG_GetAddFilesDialog(ADDFILESPARAMS* record) {
  if (!record) {
    ORVERROR_WriteToLOGFile("ORVDLG_GetAddFilesDialog: no record\n");
    return -1;
  }
  if (!QApplication::instance()) {
    ORVERROR_WriteToLOGFile("ORVDLG_GetAddFilesDialog: no application to show the dialog in\n");
    return -1;
  }
  // Stays -1 if building or running the dialog throws, since RunHandler does not pass exceptions
  // on.
  int result = -1;
  pickwin::RunHandler("ORVDLG_GetAddFilesDialog", [&] {
    CDlgAddFiles dialog(record, framework::WindowFromHandle(record->hwndParent));
    result = dialog.DoModal();
  });
  return result;
}
