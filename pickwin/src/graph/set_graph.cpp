/*
 * Runs the graph page on three states of the record: the caller's own, a working copy that the
 * page edits, and a backup that Cancel returns to. A change goes from the curve control into
 * entries_ (the inverted levels), from there into palette_, and while online is on through Notify
 * to the caller's callback. The callback may delete the window, so user actions run inside
 * Guarded, and the steps that can reach the callback return false when the window is gone; their
 * callers must then stop.
 */
#include "set_graph.h"

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "extension_rules.h"
#include "graph_files.h"
#include "deepness_dlg.h"
#include "faultbook/faultbook.h"
#include "framework/child_windows.h"
#include "framework/file_dialogs.h"
#include "graph_ids.h"
#include "orv/filename.h"
#include "orv/text.h"
#include "patternio/patternio.h"
#include "pickwin/pickwin.h"
#include "prop_sheet_graph.h"
#include "resources/pickwin_module.h"
#include "rigsetup/rigsetup.h"

namespace pickwin {

namespace {

constexpr DWORD ERR_POINTER = 4512;
constexpr DWORD WARN_DEPTH_ABOVE_LIST = 4942;

// The curve, the eleven edits and Mask: what a two-level graph takes away.
constexpr int kCurveControls[13] = {IDC_GRAPH_CURVE,    IDC_GRAPH_POINT_0,  IDC_GRAPH_POINT_10, IDC_GRAPH_POINT_20,
                                    IDC_GRAPH_POINT_30, IDC_GRAPH_POINT_40, IDC_GRAPH_POINT_50, IDC_GRAPH_POINT_60,
                                    IDC_GRAPH_POINT_70, IDC_GRAPH_POINT_80, IDC_GRAPH_POINT_90, IDC_GRAPH_POINT_100,
                                    IDC_MASK};
constexpr int kSheetButtons[2] = {IDOK, IDCANCEL};
constexpr int kMaskKeeps[2] = {IDC_GRAPH_FILE_NAME, IDC_ONLINE};

// "Name (*.x)|*.x|...||" as the file dialogs take it.
std::string DialogFilter(const std::string& filter) {
  std::string out;
  size_t start = 0;
  bool name = true;
  while (start < filter.size()) {
    const size_t bar = filter.find('|', start);
    const std::string part = filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    // The empty part between the two closing bars ends the list.
    if (part.empty()) break;
    // Parts alternate between name and pattern. Only the names are kept, as they already carry the
    // pattern in brackets: "A (*.a)|*.a|B (*.b)|*.b||" becomes "A (*.a);;B (*.b)".
    if (name) {
      if (!out.empty()) out += ";;";
      out += part;
    }
    name = !name;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

std::string LowerExtension(const std::string& path) {
  std::string ext = UpperExtension(path.c_str());
  // The cast keeps bytes above 127 from reaching tolower as negative numbers, which it does not
  // allow.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The length is bounded by the field's size, so a field filled to its last byte without a
// terminator is still read correctly.
std::string FieldText(const char* field, size_t size) { return std::string(field, orv::FieldLength(field, size)); }

}  // namespace

// Wires the controls first and takes the record last, because SetRecord fills the curve control
// found here. The template may yield no curve, which is why the methods test curve_ before using
// it.
CSetGraph::CSetGraph(GRAPHPARAMS* record, int mode)
    : PropertyPage(IDD_GRAPH_PAGE, ModuleBuildOptions()),
      mode_(mode),
      filter_("Extended Graph-Files (*.gpm)|*.gpm|Graph-Files (*.gph)|*.gph|All Files (*.*)|*.*||") {
  char folder[260] = {};
  if (HDWSETUP_GetDefaultPath(folder, sizeof folder)) defaultFolder_ = FieldText(folder, sizeof folder);
  curve_ = Item<CGraphControl>(IDC_GRAPH_CURVE);
  if (curve_) {
    // During a drag only the entries follow the mouse. The palette and the callback wait for
    // onDrawn, so an online caller gets one update per stroke.
    curve_->onPointsChanged = [this](int first, int last) { SetEntries(first, last); };
    curve_->onDrawn = [this] {
      Guarded([this] {
        SetEntries(0, 255);
        if (OnlineUpdate()) RefreshSupportPoints();
      });
    };
  }
  OnCommand(IDC_ONLINE, [this] { Guarded([this] { OnOnline(); }); });
  OnCommand(IDC_MASK, [this] { Guarded([this] { OnMask(); }); });
  OnCommand(IDC_APPLY, [this] { Guarded([this] { OnApplyGraph(); }); });
  OnCommand(IDC_OPEN_GRAPH, [this] { Guarded([this] { OnOpenGraph(); }); });
  OnCommand(IDC_SAVE_GRAPH, [this] { Guarded([this] { OnSaveGraph(); }); });
  OnCommand(IDOK, [this] { Guarded([this] { OnOK(); }); });
  OnCommand(IDCANCEL, [this] { Guarded([this] { OnCancel(); }); });
  for (int k = 0; k < kSupportPoints; ++k) {
    if (auto* edit = Item<QLineEdit>(kSupportPointIds[k]))
      QObject::connect(edit, &QLineEdit::editingFinished, this, [this, k] { Guarded([this, k] { OnSupportPoint(k); }); });
  }
  SetRecord(record);
}

CPropSheetGraph* CSetGraph::GraphSheet() const { return dynamic_cast<CPropSheetGraph*>(Sheet()); }

// EnterHandler raises the sheet's busy count, so a Destroy called from the callback only hides and
// marks the sheet, and LeaveHandler schedules the deletion once the outermost handler is done.
// Every exception is caught here so that the count is always lowered again. Codes are caught as
// int and as DWORD because a catch clause does not convert between the two.
void CSetGraph::Guarded(const std::function<void()>& handler) {
  CPropSheetGraph* sheet = GraphSheet();
  if (sheet && sheet->IsDestroyed()) return;
  if (sheet) sheet->EnterHandler();
  try {
    handler();
  } catch (int code) {
    ORVERROR_ShowErrorEx(static_cast<DWORD>(code), "");
  } catch (DWORD code) {
    ORVERROR_ShowErrorEx(code, "");
  } catch (...) {
    ORVERROR_WriteToLOGFileEx(4, "Setgraph: unexpected exception in a handler\n");
  }
  if (sheet) sheet->LeaveHandler();
}

// Keeps the pointer as well as a copy, so the record must stay valid as long as the page can
// notify. A null record leaves the page as it was.
void CSetGraph::SetRecord(GRAPHPARAMS* record) {
  if (!record) return;
  caller_ = record;
  std::memcpy(&working_, record, sizeof working_);
  backup_ = working_;
  // A new record brings its own threshold and curve: the two-level table is made again.
  lastThreshold_ = kNoThreshold;
  UpdateData(false);
  if (curve_) {
    for (int i = 0; i < kCurvePoints; ++i) curve_->SetPoint(i, working_.byGraph[i]);
    curve_->update();
  }
  SetEntries(0, 255);
  RefreshSupportPoints();
  if (mode_ == GRAPHMODE_FILE) {
    for (int id : {IDC_MASK, IDC_ONLINE, IDC_APPLY}) ShowWindow(id, false);
  }
  // Online has to be chosen again for each record, so loading one never calls the callback.
  online_ = false;
}

// byGraph holds levels and entries_ their inverse: level 200 is stored as grey 55 and comes back
// as 255 - 55 = 200. Red alone is enough for the way back, since the three colours are set equal.
void CSetGraph::DoDataExchange(framework::DataExchange& dx) {
  if (dx.Saving()) {
    for (int i = 0; i < GRAPH_PALETTE_ENTRIES; ++i) working_.byGraph[i] = static_cast<BYTE>(255 - entries_[i].peRed);
    return;
  }
  SetDlgItemText(IDC_GRAPH_FILE_NAME, QString::fromStdString(FieldText(working_.szFileName, sizeof working_.szFileName)));
  EnableWindow(IDC_GRAPH_CURVE, working_.wRasterType != 0);
  for (int i = 0; i < GRAPH_PALETTE_ENTRIES; ++i) {
    const BYTE v = static_cast<BYTE>(255 - working_.byGraph[i]);
    entries_[i] = {v, v, v, PC_RESERVED};
  }
}

bool CSetGraph::OnInitDialog() {
  // OnlineUpdate leaves palette_ alone until this is set.
  paletteActive_ = true;
  UpdateData(false);
  // A grey ramp until the record's curve is put in.
  for (int i = 0; i < GRAPH_PALETTE_ENTRIES; ++i) {
    const BYTE v = static_cast<BYTE>(i);
    palette_[i] = {v, v, v, PC_RESERVED};
  }
  return true;
}

bool CSetGraph::OnSetActive() {
  if (mode_ == GRAPHMODE_PATTERN) TwoLevel();
  return true;
}

// Both ends are clamped and inclusive; if first is above last, nothing changes. Without a curve
// control the levels come from the working record.
void CSetGraph::SetEntries(int first, int last) {
  first = std::clamp(first, 0, 255);
  last = std::clamp(last, 0, 255);
  for (int i = first; i <= last; ++i) {
    const BYTE v = static_cast<BYTE>(255 - (curve_ ? curve_->Point(i) : working_.byGraph[i]));
    entries_[i] = {v, v, v, PC_RESERVED};
  }
}

bool CSetGraph::SetCurve(const CurveValues& levels) {
  if (!curve_) return true;
  curve_->SetPoints(levels);
  return CurveChanged();
}

bool CSetGraph::CurveChanged() {
  SetEntries(0, 255);
  if (curve_) curve_->update();
  // The callback runs before the edits are touched, since after it the window may be gone.
  if (!OnlineUpdate()) return false;
  RefreshSupportPoints();
  return true;
}

void CSetGraph::RefreshSupportPoints() {
  if (!curve_) return;
  for (int k = 0; k < kSupportPoints; ++k) {
    const unsigned p = PercentOfLevel(curve_->Point(kSupportIndex[k]));
    bool ok = false;
    const int shown = GetDlgItemInt(kSupportPointIds[k], &ok);
    // Text that is not a number counts as different and is replaced; an edit that already shows
    // the right percentage is not written again.
    if (!ok || shown != static_cast<int>(p)) SetDlgItemText(kSupportPointIds[k], QString::number(p));
  }
}

// The palette is refreshed even while online is off, so it is current when online is switched on.
// Only the callback depends on online_, and without it the result is true.
bool CSetGraph::OnlineUpdate() {
  if (paletteActive_) {
    for (int i = 0; i < GRAPH_PALETTE_ENTRIES; ++i) palette_[i] = {entries_[i].peRed, entries_[i].peGreen, entries_[i].peBlue, PC_RESERVED};
    // Layer files show their own last level; everything else has white paper there.
    if (ORVFILE_GetFiletype(working_.hPattern) != FT_LYR) palette_[255] = {255, 255, 255, PC_RESERVED};
  }
  return !online_ || Notify(GRAPH_ACTION_ONLINE, palette_.data());
}

// The whole working record is copied over the caller's and six fields are then put back. The saved
// help path shows why: ORVDLG_ShowGraph sets it after a new page has already copied the record, so
// the page's copy may be out of date. What the callback writes into the record does not reach
// working_ until the next SetRecord.
bool CSetGraph::Notify(int action, const GRAPHCOLOR* palette) {
  if (!caller_) return true;
  // The caller's own fields are its: the window it was told, its callback,
  // its help files. A copy never takes them back.
  GRAPHPARAMS* caller = caller_;
  void* sheet = caller->pSheetWnd;
  HWND parent = caller->hwndParent;
  GRAPHCALLBACK callback = caller->pfnCallback;
  void* context = caller->pCallbackContext;
  char* help = caller->pszHelpFile;
  char* savedHelp = caller->pszSavedHelpFile;
  std::memcpy(caller, &working_, sizeof working_);
  caller->pSheetWnd = sheet;
  caller->hwndParent = parent;
  caller->pfnCallback = callback;
  caller->pCallbackContext = context;
  caller->pszHelpFile = help;
  caller->pszSavedHelpFile = savedHelp;
  if (callback) callback(action, caller, palette);
  // Inside Guarded a deleted sheet is only marked so far, so it can still be asked here.
  CPropSheetGraph* graphSheet = GraphSheet();
  return !(graphSheet && graphSheet->IsDestroyed());
}

void CSetGraph::HideWindow() {
  if (CPropSheetGraph* sheet = GraphSheet(); sheet && !sheet->IsDestroyed()) sheet->hide();
}

void CSetGraph::SaveControls() {
  UpdateData(true);
  if (mode_ == GRAPHMODE_FILE && curve_) {
    for (int i = 0; i < kCurvePoints; ++i) working_.byGraph[i] = static_cast<BYTE>(curve_->Point(i));
  }
}

void CSetGraph::OnOK() {
  SaveControls();
  // The window is only hidden, so a later ORVDLG_ShowGraph for the same record finds it again.
  if (Notify(GRAPH_ACTION_OK, nullptr)) HideWindow();
}

// Sends back the state of the last Apply, or of SetRecord if nothing was applied since.
void CSetGraph::OnCancel() {
  working_ = backup_;
  if (Notify(GRAPH_ACTION_CANCEL, nullptr)) HideWindow();
}

void CSetGraph::OnApplyGraph() {
  SaveControls();
  // From here on Cancel returns to the applied state. This is done before the callback, which may
  // delete the window.
  backup_ = working_;
  Notify(GRAPH_ACTION_APPLY, nullptr);
}

void CSetGraph::OnOnline() {
  // Set before the call because OnlineUpdate reports nothing while it is false.
  online_ = true;
  if (!OnlineUpdate()) return;
  // Tagged patterns cannot follow a live palette: they get the one update only.
  const std::string name = FieldText(working_.szFileName, sizeof working_.szFileName);
  online_ = ORVDLG_IsOnlineUpdateForFileAvailable(name.c_str()) != FALSE;
}

// Turns the curve into an on/off mask: levels 0, 40 and 255 become 0, 255 and 255. The curve is
// saved first, because the mask loses the levels between and unchecking can only bring back the
// saved copy.
void CSetGraph::OnMask() {
  if (!curve_) return;
  mask_ = IsDlgButtonChecked(IDC_MASK) != 0;
  if (mask_) {
    curve_->SavePoints();
    CurveValues masked = curve_->Points();
    for (WORD& v : masked)
      if (v != 0) v = 255;
    curve_->SetPoints(masked);
  } else {
    curve_->SetPoints(curve_->SavedPoints());
  }
  SetEntries(0, 255);
  HELPER_EnableAllChildWindowsEx(this, mask_ ? FALSE : TRUE, kMaskKeeps, 2);
  // Mask itself must stay usable, as unchecking it is the way back to the saved curve.
  EnableWindow(IDC_MASK, true);
  curve_->update();
  if (OnlineUpdate()) RefreshSupportPoints();
}

// Writes the accepted percentage back into the edit, sets that point and refills the curve
// linearly to its two neighbours. For k = 5 only the stretch between support points 4 and 6
// changes, so the other edits stay right. The first and last points have one neighbour, and the
// missing side shrinks to the point itself.
void CSetGraph::OnSupportPoint(int k) {
  if (!curve_ || k < 0 || k >= kSupportPoints) return;
  const int id = kSupportPointIds[k];
  const unsigned p = PercentFromEntry(GetDlgItemText(id).toUtf8().constData());
  SetDlgItemText(id, QString::number(p));
  const int x = kSupportIndex[k];
  // The point is set before the fills because it is an end of both stretches.
  curve_->SetPoint(x, LevelOfPercent(p));
  const int from = k > 0 ? kSupportIndex[k - 1] : x;
  const int to = k < kSupportPoints - 1 ? kSupportIndex[k + 1] : x;
  curve_->FillLinear(from, x);
  curve_->FillLinear(x, to);
  SetEntries(from, to);
  curve_->update();
  OnlineUpdate();
}

// A raster type other than 0 keeps the editable curve; type 0 replaces it by a table computed from
// the threshold percentage.
void CSetGraph::TwoLevel() {
  HELPER_EnableAllChildWindowsInc(this, FALSE, kSheetButtons, 2);
  if (working_.wRasterType != 0) {
    HELPER_EnableAllChildWindowsInc(this, TRUE, kCurveControls, 13);
    HELPER_ShowAllChildWindowsEx(this, SW_SHOW, kCurveControls, 13);
    lastThreshold_ = kNoThreshold;
  } else if (const WORD t = ThresholdLevel(working_.wThresholdPercent); t != lastThreshold_ && curve_) {
    // The branch is skipped for an unchanged threshold. Otherwise a second activation would save
    // the two-level table over the saved curve and compute a new table from the old one.
    lastThreshold_ = t;
    HELPER_EnableAllChildWindowsInc(this, FALSE, kCurveControls, 13);
    HELPER_ShowAllChildWindowsEx(this, SW_HIDE, kCurveControls, 13);
    curve_->SavePoints();
    BYTE table[kCurvePoints];
    for (int i = 0; i < kCurvePoints; ++i) table[i] = static_cast<BYTE>(curve_->Point(i));
    ORVFILE_Recalculate2LVGraph(working_.hPattern, t, table);
    CurveValues levels{};
    for (int i = 0; i < kCurvePoints; ++i) levels[static_cast<size_t>(i)] = table[i];
    if (!SetCurve(levels)) return;
  }
  HELPER_EnableAllChildWindowsInc(this, TRUE, kSheetButtons, 2);
}

// The new name goes into the working record only and reaches the caller with the next Notify. A
// null path is thrown as an int, which Guarded shows as an error.
void CSetGraph::SetFileName(const char* path) {
  if (!path) {
    ORVERROR_WriteToLOGFileEx(4, "Pointer-Error auf: %s, Line: %d\n", "Setgraph", __LINE__);
    throw static_cast<int>(ERR_POINTER);
  }
  orv::CopyText(working_.szFileName, path);
  SetDlgItemText(IDC_GRAPH_FILE_NAME, QString::fromStdString(FieldText(working_.szFileName, sizeof working_.szFileName)));
}

void CSetGraph::OnOpenGraph() {
  if (!curve_) return;
  // While the dialog is up the curve takes no drawing; it gets its own state back.
  const bool curveEnabled = curve_->isEnabled();
  curve_->setEnabled(false);
  framework::FileDialogRequest request;
  request.title = "Open";
  request.folder = defaultFolder_;
  request.fileName = "*.GPM";
  request.filter = DialogFilter(filter_);
  const auto chosen = framework::ChooseFiles(request);
  if (!chosen || chosen->empty()) {
    curve_->setEnabled(curveEnabled);
    return;
  }
  const std::string path = chosen->front();
  std::optional<GraphCurve> levels;
  if (LowerExtension(path) == ".gpm") {
    const std::vector<WORD> depths = ReadDepthList(path.c_str());
    // An empty list leaves levels unset and the curve as it is; max_element below also needs at
    // least one depth.
    if (!depths.empty()) {
      CDeepnessDlg dialog(this);
      dialog.DoModal();
      const std::string text = dialog.Text().toStdString();
      const double depthUm = std::strtod(text.c_str(), nullptr);
      if (depthUm > *std::max_element(depths.begin(), depths.end())) ORVERROR_ShowWarningEx(WARN_DEPTH_ABOVE_LIST, "");
      // The depth is typed in µm but wanted in mm: 50 becomes 0.05. The warning above does not
      // stop the calculation.
      levels = CurveFromDepth(InvertDepthList(depths), 100.0, depthUm * 0.001);
    }
  } else {
    GraphCurve read{};
    if (ORVDLG_ReadGraphData(path.c_str(), read.data(), kCurvePoints)) levels = read;
  }
  if (levels) {
    CurveValues values{};
    for (int i = 0; i < kCurvePoints; ++i) values[static_cast<size_t>(i)] = (*levels)[static_cast<size_t>(i)];
    if (!SetCurve(values)) return;
  }
  curve_->setEnabled(curveEnabled);
  if (mode_ == GRAPHMODE_FILE) SetFileName(path.c_str());
}

void CSetGraph::OnSaveGraph() {
  if (!curve_) return;
  GraphCurve bytes{};
  // The levels are taken before the dialog opens, so the file gets the curve as it was when Save
  // was chosen.
  for (int i = 0; i < kCurvePoints; ++i) bytes[static_cast<size_t>(i)] = static_cast<BYTE>(curve_->Point(i));
  const std::string current = FieldText(working_.szFileName, sizeof working_.szFileName);
  framework::FileDialogRequest request;
  request.save = true;
  request.title = "Save As";
  // A pattern's own folder, else (a graph file in the record) the setup's.
  request.folder = defaultFolder_;
  if (UpperExtension(current.c_str()) != ".GPH") {
    const std::string folder = CFileName(current.c_str(), FALSE).GetDirectory();
    if (!folder.empty()) request.folder = folder;
  }
  request.fileName = "*.GPH";
  request.filter = DialogFilter(filter_);
  const auto chosen = framework::ChooseFiles(request);
  if (!chosen || chosen->empty()) return;
  std::string path = chosen->front();
  // A name without extension (the splitter gives ".") gets the graph file's.
  if (const std::string ext = UpperExtension(path.c_str()); ext.empty() || ext == ".") path += ".GPH";
  // Only a graph that reached its file becomes the record's file.
  if (ORVDLG_WriteGraphData(path.c_str(), bytes.data(), kCurvePoints) && mode_ == GRAPHMODE_FILE)
    SetFileName(path.c_str());
}

}  // namespace pickwin
