/*
 * Opens, shows, hides and deletes the graph window that belongs to a caller's GRAPHPARAMS record,
 * tied to it through pSheetWnd. ORVDLG_ShowGraph makes the sheet when the record has none and
 * otherwise reuses it; in pattern and file mode it hands the record to the page again, so changed
 * fields take effect. ORVDLG_DeleteGraph ends the window and puts back the help file path that was
 * current when the window was made.
 */
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "faultbook/faultbook.h"
#include "framework/window_handle.h"
#include "help_file.h"
#include "orv/text.h"
#include "pickwin/pickwin.h"
#include "prop_sheet_graph.h"
#include "set_graph.h"
#include "winaid/winaid.h"

namespace {

constexpr DWORD ERR_GRAPH_FILE_MISSING = 4532;

void PreparePattern(GRAPHPARAMS* record) {
  // A NaN would pass the clamps.
  record->dRasterWidth = std::isnan(record->dRasterWidth) ? 0.001 : std::clamp(record->dRasterWidth, 0.001, 100.0);
  record->dRasterAngle = std::isnan(record->dRasterAngle) ? 0.0 : std::clamp(record->dRasterAngle, 0.0, 90.0);
  record->wThresholdPercent = std::min<WORD>(record->wThresholdPercent, 100);
  // The name keeps its case: on this system it is part of the path.
  const size_t length = orv::FieldLength(record->szFileName, sizeof record->szFileName);
  if (length == sizeof record->szFileName) record->szFileName[length - 1] = '\0';
}

}  // namespace

int ORVDLG_ShowGraph(GRAPHPARAMS* record, int mode) {
  if (!record) return 0;
  if (!QCoreApplication::instance()) {
    ORVERROR_WriteToLOGFile("ORVDLG_ShowGraph: no application, no graph window\n");
    return 0;
  }
  if (mode == GRAPHMODE_FILE) {
    record->szFileName[sizeof record->szFileName - 1] = '\0';
    // The error is only a report: the window still comes up, with the levels already in byGraph.
    if (!HELPER_IsFileAvailable(record->szFileName)) ORVERROR_ShowErrorEx(ERR_GRAPH_FILE_MISSING, record->szFileName);
  } else if (mode == GRAPHMODE_PATTERN) {
    PreparePattern(record);
  }
  pickwin::CPropSheetGraph* sheet = pickwin::CPropSheetGraph::Of(record);
  if (!sheet) {
    if (mode == GRAPHMODE_HIDE) return 0;
    sheet = new pickwin::CPropSheetGraph(record, mode, framework::WindowFromHandle(record->hwndParent));
    if (record->pszHelpFile) {
      record->pszSavedHelpFile = pickwin::HelpFilePath();
      pickwin::SetHelpFilePath(record->pszHelpFile);
    }
  }
  if (mode == GRAPHMODE_PATTERN || mode == GRAPHMODE_FILE) {
    pickwin::CSetGraph* page = sheet->GraphPage();
    // SetRecord has to come before TwoLevel: it forgets the last threshold, so the table is made
    // from the new curve, and it turns online off, so TwoLevel makes no callback.
    page->SetRecord(record);
    if (mode == GRAPHMODE_PATTERN) page->TwoLevel();
  }
  // In place: neither moved nor raised.
  if (mode == GRAPHMODE_HIDE)
    sheet->hide();
  else
    sheet->show();
  return 1;
}

void ORVDLG_DeleteGraph(GRAPHPARAMS* record) {
  if (!record || !record->pSheetWnd) return;
  if (record->pszHelpFile) pickwin::SetHelpFilePath(record->pszSavedHelpFile);
  if (pickwin::CPropSheetGraph* sheet = pickwin::CPropSheetGraph::Of(record)) sheet->Destroy();
  record->pSheetWnd = nullptr;
}

// Of gives null for a null record and for a window that is gone, so both count as not visible.
BOOL ORVDLG_IsGraphVisible(GRAPHPARAMS* record) {
  const pickwin::CPropSheetGraph* sheet = pickwin::CPropSheetGraph::Of(record);
  return sheet && sheet->isVisible() ? TRUE : FALSE;
}
