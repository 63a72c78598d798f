#include "prop_sheet_graph.h"

#include <QPointer>
#include <algorithm>
#include <vector>

#include "set_graph.h"

namespace pickwin {

namespace {

// The live graph windows: a record's window pointer is only followed when it
// names one of them, so a window that went with its owner is not touched.
std::vector<QPointer<CPropSheetGraph>>& LiveSheets() {
  static std::vector<QPointer<CPropSheetGraph>> sheets;
  return sheets;
}

}  // namespace

CPropSheetGraph::CPropSheetGraph(GRAPHPARAMS* record, int mode, QWidget* owner)
    : PropertySheet(QStringLiteral("Graph"), owner, framework::SheetButtons::None) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  setModal(false);
  // Known before the page copies the record, so every copy carries it.
  if (record) record->pSheetWnd = this;
  auto& sheets = LiveSheets();
  sheets.erase(std::remove(sheets.begin(), sheets.end(), nullptr), sheets.end());
  sheets.emplace_back(this);
  page_ = new CSetGraph(record, mode);
  AddPage(page_);
}

CPropSheetGraph::~CPropSheetGraph() {
  auto& sheets = LiveSheets();
  sheets.erase(std::remove_if(sheets.begin(), sheets.end(), [this](const auto& s) { return s == nullptr || s == this; }),
               sheets.end());
}

CPropSheetGraph* CPropSheetGraph::Of(const GRAPHPARAMS* record) {
  if (!record || !record->pSheetWnd) return nullptr;
  for (const auto& sheet : LiveSheets())
    if (sheet && static_cast<void*>(sheet.data()) == record->pSheetWnd && !sheet->destroyed_) return sheet;
  return nullptr;
}

void CPropSheetGraph::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  hide();
  if (busy_ == 0) delete this;
}

void CPropSheetGraph::LeaveHandler() {
  if (--busy_ == 0 && destroyed_) deleteLater();
}

void CPropSheetGraph::reject() {
  if (!destroyed_) page_->HandleCommand(IDCANCEL);
}

}  // namespace pickwin
