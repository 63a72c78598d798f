/*
 * Holds one engraving job: its pattern files, its screen settings and the two graph editors. Files
 * picked in the chooser replace the job's files and are opened one by one in the data manager,
 * which is made on demand and destroyed when the files are closed. The file check and the engrave
 * setup both walk the files in job order, which the screen view decides when there is one. Lengths
 * are stored in millimetres and converted at the display. The graph callbacks are static and find
 * their way back through the settings or the application's active document.
 */
#include "cylmain/job/engr_doc.h"

#include <QMainWindow>
#include <QPointer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "cylmain/app/engr_app.h"
#include "cylmain/frame/status_note.h"
#include "cylmain/job/data_view.h"
#include "cylmain/job/parameter_report.h"
#include "cylmain/job/pattern_dialogs.h"
#include "cylmain/job/value_changes.h"
#include "cylmain/settings/ophead_settings.h"
#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "orv/text.h"
#include "patternio/parameter_api.h"
#include "pickwin/pickwin.h"
#include "rigsetup/rigsetup.h"
#include "wait_cursor.h"
#include "uires/resource_ids.h"
#include "winaid/winaid.h"

namespace {

constexpr double kMMToInch = 0.03937007874015748;
constexpr int SETUP_DEFAULT_REPEAT_MM = 13;
constexpr int kPreselectSlack = 150;
// Size of the array the chooser fills. AddChosenFiles reads up to ADDFILES_MAX_CHOSEN entries of
// it, so this must not be the smaller of the two.
constexpr int kChosenEntries = 175;
const char* const kChooseExt[] = {"MST", "SEP", "GRT", "D08", "D16", "G08", "JOB", "TIF", "PUB", "LYR"};
// Paired with kChooseExt by position: index 2 is "GRT" there and EXT_GRT here. A new kind needs an
// entry at the same place in both arrays.
constexpr int kChooseExtId[] = {EXT_MST, EXT_SEP, EXT_GRT, EXT_D08, EXT_D16,
                                EXT_G08, EXT_JOB, EXT_TIF, EXT_PUB, EXT_LYR};

CEngrApp* App() { return CEngrApp::Current(); }

QMainWindow* MainWindow() { return App() ? App()->MainWindow() : nullptr; }

HWND MainWindowHandle() { return reinterpret_cast<HWND>(MainWindow()); }

char* HelpFile() { return App() ? App()->HelpFilePath() : nullptr; }

// The main window is disabled while the chooser runs, on every way out.
class DisabledMainWindow {
 public:
  DisabledMainWindow() : window_(MainWindow()) {
    if (window_) window_->setEnabled(false);
  }
  ~DisabledMainWindow() {
    if (window_) window_->setEnabled(true);
  }
  // A copy would switch the window on again when it is destroyed, while the first guard still
  // counts on it being off.
  DisabledMainWindow(const DisabledMainWindow&) = delete;
  DisabledMainWindow& operator=(const DisabledMainWindow&) = delete;

 private:
  // Becomes null if the window is destroyed while the chooser runs, so the destructor does not
  // touch a dead window.
  QPointer<QMainWindow> window_;
};

bool IsMeasureMM() { return HDWSETUP_IsMeasureMM() != FALSE; }
// In inch mode a stored 25.4 mm is shown as 1.0, and ToMM turns a typed 1.0 back into 25.4. In mm
// mode both hand the value through.
double ToDisplay(double mm) { return IsMeasureMM() ? mm : mm * kMMToInch; }
double ToMM(double display) { return IsMeasureMM() ? display : display * 25.4; }

std::string Format3(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3lf", value);
  return buffer;
}

void ShowSetupValueMissing(int id) {
  char entry[256] = {};
  HDWSETUP_GetSetupEntry(id, entry, 255);
  ORVERROR_ShowErrorEx(ERR_SETUP_VALUE_MISSING, entry);
}

// Changes the letters a to z by arithmetic, 'j' (106) to 'J' (74), and leaves other bytes alone,
// so the result does not depend on the locale.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

}  // namespace

CEngrDoc::CEngrDoc() {
  if (App()) App()->SetActiveDocument(this);
  RegisterCommands();
}

CEngrDoc::~CEngrDoc() {
  // An exception leaving a destructor would end the program, so a failure while closing is logged
  // and the rest of the clean-up still runs.
  try {
    CloseAllFiles();
  } catch (...) {
    ORVERROR_WriteToLOGFile("CEngrDoc: closing the files failed\n");
  }
  // Both records are members whose addresses were given to the graph functions, so the graphs are
  // deleted before this memory goes away.
  PatternDialogs().pfnDeleteGraph(&m_PatternGraph);
  PatternDialogs().pfnDeleteGraph(&m_DeviceGraph);
  // Another document may have made itself active since; its registration must stay.
  if (App() && App()->GetActiveDocument() == this) App()->SetActiveDocument(nullptr);
}

std::string CEngrDoc::DefaultDeviceGraphPath() {
  char folder[261] = {};
  HELPER_GetModulePath(nullptr, folder, 260);
  // The file name is appended directly, so this relies on the module path ending in a separator.
  return std::string(folder) + "device.gph";
}

// Ties the menu commands to this document. New and Add run the same code; the flag decides whether
// the files already in the job are handed to the chooser as preselected.
void CEngrDoc::RegisterCommands() {
  OnCommand(uires::ID_PATTERN_NEW, [this] { AddPatternFiles(FALSE); });
  OnCommand(uires::ID_PATTERN_ADD, [this] { AddPatternFiles(TRUE); });
  OnCommand(uires::ID_OUTPUT_TEST, [this] { OnOutputTest(); });
  OnCommand(uires::ID_OUTPUT_MULTIBEAM, [this] { OnOutputMultibeam(); });
  OnCommand(uires::ID_VIEW_GRAPH, [this] { ShowPatternGraph(TRUE); });
  OnCommand(uires::ID_VIEW_DEVICE_GRAPH, [this] { OnViewDeviceGraph(); });
  OnCommand(uires::ID_VIEW_ONLINE_FULLZOOM, [this] {
    if (m_pGraphView) m_pGraphView->ToggleFullZoom();
  });

  OnUpdateCommand(uires::ID_OUTPUT_START, [this](framework::CommandUI& ui) {
    ui.Enable(m_pScreenView && !m_pScreenView->FileOrder().empty() && MainWindow());
  });
  OnUpdateCommand(uires::ID_OUTPUT_TEST, [this](framework::CommandUI& ui) { ui.SetCheck(IsTestOutput() ? 1 : 0); });
  OnUpdateCommand(uires::ID_VIEW_GRAPH, [this](framework::CommandUI& ui) { ui.Enable(IsGraphAvailable()); });
  OnUpdateCommand(uires::ID_VIEW_ONLINE_FULLZOOM, [this](framework::CommandUI& ui) {
    ui.Enable(IsGraphAvailable());
    if (m_pGraphView) ui.SetCheck(m_pGraphView->IsZoom() ? 1 : 0);
  });
  OnUpdateCommand(uires::ID_OUTPUT_MULTIBEAM, [](framework::CommandUI& ui) { ui.Enable(false); });
  OnUpdateCommand(uires::ID_VIEW_DEVICE_GRAPH, [this](framework::CommandUI& ui) {
    // The command is off while the device graph is already on screen, and also while its setting
    // is 0.
    ui.Enable(!PatternDialogs().pfnIsGraphVisible(&m_DeviceGraph) && m_DeviceGraphEnabled.GetDouble() != 0.0);
  });
}

BOOL CEngrDoc::OnNewDocument() {
  char version[101] = {};
  HDWSETUP_GetVersionInfo(version, 100);
  SetTitle(version);
  // The callback and the help file are set here and not again in ShowPatternGraph, which refreshes
  // the other fields for the current file. This has to run before the pattern graph is first
  // opened.
  m_PatternGraph = GRAPHPARAMS{};
  m_PatternGraph.hwndParent = MainWindowHandle();
  m_PatternGraph.pfnCallback = &CEngrDoc::PatternGraphCallback;
  m_PatternGraph.pszHelpFile = HelpFile();
  m_Repeat.SetDouble(HDWSETUP_GetSetupValue(SETUP_DEFAULT_REPEAT_MM));
  // A default repeat of 0 counts as not set up: the user is told, but the new document is still
  // created.
  if (m_Repeat.GetDouble() == 0.0) ShowSetupValueMissing(SETUP_DEFAULT_REPEAT_MM);
  return TRUE;
}

void CEngrDoc::OnCloseDocument() { PatternDialogs().pfnDeleteGraph(&m_PatternGraph); }

// ---- the chooser -------------------------------------------------------------------

void CEngrDoc::AddPatternFiles(BOOL bPreselect) {
  std::vector<std::unique_ptr<CINIData>> checked;
  for (const char* key : kChooseExt) checked.push_back(std::make_unique<CINIData>("CHOOSEEXT", key, uint16_t{1}));

  // These buffers and the path string are declared outside the try because params keeps raw
  // pointers into them, which the dialog and AddChosenFiles still use afterwards. They must not be
  // resized once their address is taken.
  std::vector<ADDFILEENTRY> chosen;
  std::vector<ADDFILEENTRY> preselected;
  ADDFILESPARAMS params{};
  std::string defaultPath;
  try {
    params.hwndParent = MainWindowHandle();
    params.dwCallbackData = reinterpret_cast<uintptr_t>(App());
    params.pszHelpFile = HelpFile();
    defaultPath = App() ? App()->GetDefaultPath() : std::string();
    params.pszDefaultPath = defaultPath.data();
    for (size_t i = 0; i < checked.size(); ++i)
      params.anChecked[kChooseExtId[i]] = orv::ToInt<int>(checked[i]->GetDouble());
    params.anOffered[EXT_SEP] = 1;
    params.anOffered[EXT_LYR] = 1;
    // This kind is offered from operator mode 2 upwards.
    if (HDWSETUP_GetOperatorMode() >= 2) params.anOffered[EXT_GRT] = 1;
    chosen.assign(kChosenEntries, ADDFILEENTRY{});
    params.pChosen = chosen.data();
    // Made here when missing: after New with an empty choice there is none.
    if (!GetDataManager()) ThrowPointerError("lyxdoc", __LINE__);
    m_PatternGraph.hwndParent = MainWindowHandle();
    PatternDialogs().pfnShowGraph(&m_PatternGraph, GRAPHMODE_HIDE);
    if (bPreselect && GetFileCount() > 0) {
      std::vector<CEngrDataTrans*> ready;
      // Files that are not ready, and companion files, are not put forward as preselected.
      for (CEngrDataTrans* file : FilesInJobOrder())
        if (file->Names().m_bReady && !file->Names().m_bCompanion) ready.push_back(file);
      // The extra entries make the array non-empty even when no file is ready, so data() points at
      // real storage. The count passed on covers the ready files alone.
      preselected.assign(ready.size() + kPreselectSlack, ADDFILEENTRY{});
      for (size_t i = 0; i < ready.size(); ++i) {
        CFileName name(ready[i]->GetPatternPath().c_str(), TRUE);
        orv::CopyText(preselected[i].szDirectory, name.GetDirectory());
        orv::CopyText(preselected[i].szName, name.GetFileName());
      }
      params.nPreselected = static_cast<int>(ready.size());
      params.pPreselected = preselected.data();
    }
  } catch (const DataError& error) {
    ORVERROR_ShowErrorEx(error.code, nullptr);
    for (auto& setting : checked) setting->SetAutoSave(false);
    return;
  }
  for (int i = 0; i < ADDFILES_SEARCH_PATHS; ++i) {
    CINIData path("FILEPATH", std::to_string(i) + "PATH:", "No entry");
    path.SetAutoSave(false);
    // "No entry" is both the fallback and the mark for a path that was not set; such a slot stays
    // empty, as params was zeroed at the start.
    if (path.GetString() != "No entry") orv::CopyText(params.aszSearchPath[i], path.GetString());
  }

  int result = IDCANCEL;
  {
    // The guard covers the closing and opening of the files as well as the dialog, and ends before
    // the ticked kinds are stored.
    DisabledMainWindow disabled;
    result = PatternDialogs().pfnGetAddFilesDialog(&params);
    if (result == IDOK) {
      // The choice replaces the job. With Add, too, a file stays in it only if the chooser returns
      // it among the chosen ones.
      CloseAllFiles();
      AddChosenFiles(params);
      for (int i = 0; i < ADDFILES_SEARCH_PATHS; ++i) {
        HELPER_CheckForMessage();
        CINIData path("FILEPATH", std::to_string(i) + "PATH:", "");
        path.SetString(std::string(params.aszSearchPath[i],
                                   orv::FieldLength(params.aszSearchPath[i], ADDFILES_PATH_SIZE)));
      }
      UpdateAllViews(nullptr, HINT_FILES_CHOSEN);
    }
  }
  // Reached after Cancel as well, so the ticked kinds are taken over whichever way the dialog
  // ended.
  for (size_t i = 0; i < checked.size(); ++i) checked[i]->SetInt(params.anChecked[kChooseExtId[i]]);
}

void CEngrDoc::AddChosenFiles(const ADDFILESPARAMS& params) {
  // The count comes from the dialog; a negative one becomes 0 and a large one is cut to the limit,
  // which keeps the index within the limit.
  const int count = std::clamp(params.nChosen, 0, ADDFILES_MAX_CHOSEN);
  for (int i = 0; i < count; ++i) {
    HELPER_CheckForMessage();
    const ADDFILEENTRY& entry = params.pChosen[i];
    // The fields have a fixed size, so the length is bounded by the field and does not depend on a
    // terminating null being there.
    const std::string name(entry.szName, orv::FieldLength(entry.szName, sizeof entry.szName));
    const std::string folder(entry.szDirectory, orv::FieldLength(entry.szDirectory, sizeof entry.szDirectory));
    const std::string upper = Upper(name);
    // Each entry has its own try, so a file that raises a DataError is reported and the remaining
    // ones are still added.
    try {
      if (upper.find(".JOB") != std::string::npos) {
        const std::string full = folder + name;
        // A job file is not opened as a pattern: its full path is sent out as an event and the
        // loop goes on.
        if (App()) App()->Notifications().Send(EVENT_JOB_FILE, full.c_str());
        continue;
      }
      if (upper.find(".PUB") != std::string::npos) {
        const WORD type = ORVFILE_GetPubFileTypeEx((folder + name).c_str());
        // Of the PUB files, 8-bit grey and 1-bit ones are accepted; another type is named in a
        // message and passed over.
        if (type != PUB_GREY8 && type != PUB_1BIT) {
          ORVERROR_ShowErrorEx(ERR_PUB_TYPE, name.c_str());
          continue;
        }
      }
      AddFile(name.c_str(), folder.c_str());
    } catch (const DataError& error) {
      ORVERROR_ShowErrorEx(error.code, nullptr);
    }
  }
}

// Opens one file and gives the index of the last file in the job, so 2 when the job then has
// three. A file already present gives kFileAlreadyInJob, and other failures give -1. DataError and
// a lack of memory are reported here and do not reach the caller.
int CEngrDoc::AddFile(const char* name, const char* folder) {
  if (!name || !folder) return -1;
  SFILERECORD record;
  record.Clear();
  orv::CopyText(record.szName, name);
  orv::CopyText(record.szPath, folder);
  if (!ORVDLG_IsUseableExtension(name, EXTKIND_ALL)) return -1;
  // One object per file: a second one would write over the first one's
  // edits at a save, or fail against its open file.
  if (GetDataManager()->FindChosenFile(record.FullPath())) {
    ORVERROR_ShowErrorEx(ERR_FILE_IN_JOB, record.FullPath().c_str());
    return kFileAlreadyInJob;
  }
  try {
    {
      // The block limits the wait cursor to opening the file and setting the repeat.
      CWaitCursor wait;
      CEngrDataTrans* file = GetDataManager()->OpenFile(&record);
      if (!file) return -1;
      CINIData useHeight("Settings", "UseHeightAsRepeat", uint16_t{0});
      const bool asRepeat = useHeight.GetDouble() != 0.0;
      // Setup 71 holds mm; SetRepeat takes display units.
      if (asRepeat) SetRepeat(ToDisplay(HDWSETUP_GetSetupValue(SETUP_CURRENT_REPEAT_MM)));
      // Written back as a plain 0 or 1: a stored 5 counts as on and becomes 1.
      useHeight.SetInt(asRepeat ? 1 : 0);
    }
    if (record.szName[0]) {
      // The record was passed to OpenFile by address, and the file is looked up again by the ID it
      // holds now.
      if (CEngrDataTrans* file = GetDataManager()->FindFile(record.wFileID)) {
        CreateParameterObjects(file);
        file->KeepHeaderValues();
      }
    }
    return GetFileCount() - 1;
  } catch (const DataError& error) {
    ORVERROR_ShowErrorEx(error.code, record.FullPath().c_str());
  } catch (const std::bad_alloc&) {
    ORVERROR_ShowErrorEx(ERR_OUT_OF_MEMORY, nullptr);
  }
  return -1;
}

// ---- files --------------------------------------------------------------------------

CDataManager* CEngrDoc::GetDataManager() {
  if (!m_pDataManager) m_pDataManager = std::make_unique<CEngrDataManager>(PARSET_ENGRAVER);
  return m_pDataManager.get();
}

int CEngrDoc::GetFileCount() const { return m_pDataManager ? m_pDataManager->GetFileCount() : 0; }

// IDs in the screen view's order that the manager cannot find are left out, so the result can be
// shorter than that order. The pointers are good only as long as the manager lives.
std::vector<CEngrDataTrans*> CEngrDoc::FilesInJobOrder() {
  std::vector<CEngrDataTrans*> files;
  if (!m_pDataManager) return files;
  if (m_pScreenView) {
    for (WORD id : m_pScreenView->FileOrder())
      if (CEngrDataTrans* file = m_pDataManager->FindFile(id)) files.push_back(file);
    return files;
  }
  // Without a screen view the manager's order is the job's: the list keeps
  // the order of opening and of every swap the screen view makes.
  for (auto it = m_pDataManager->GetHeadPosition(); it != m_pDataManager->EndPosition();)
    files.push_back(m_pDataManager->GetNext(it));
  return files;
}

// Start with index 0 and call until null comes back; index moves on by one with each file. The
// list is built anew on every call, so opening, closing or swapping files in between shifts what
// the index means.
CEngrDataTrans* CEngrDoc::GetNextDataTrans(int& index, SFILERECORD& record) {
  const std::vector<CEngrDataTrans*> files = FilesInJobOrder();
  if (index < 0 || index >= static_cast<int>(files.size())) return nullptr;
  CEngrDataTrans* file = files[index++];
  file->FillRecord(&record);
  return file;
}

// Needs both a name and an assigned ID, although the search itself goes by the ID alone.
CEngrDataTrans* CEngrDoc::FindDataTrans(const SFILERECORD& record) {
  if (record.szName[0] == '\0' || record.wFileID == FILEID_NOT_ASSIGNED) {
    ORVERROR_WriteToLOGFile("CEngrDoc::GetDataTrans mit leerem Filename!\n");
    return nullptr;
  }
  return m_pDataManager ? m_pDataManager->FindFile(record.wFileID) : nullptr;
}

CEngrDataTrans* CEngrDoc::GetCurrentDataTrans() {
  if (m_CurrentFile.wFileID == FILEID_NOT_ASSIGNED || m_CurrentFile.szName[0] == '\0') return nullptr;
  return FindDataTrans(m_CurrentFile);
}

void CEngrDoc::SetCurrentFile(const SFILERECORD* record) {
  m_CurrentFile.Clear();
  if (record) m_CurrentFile.CopyFrom(*record);
}

void CEngrDoc::CloseAllFiles() {
  // A typed value is stored before the question whether to save the job.
  if (m_pDataView) m_pDataView->EndEdits();
  m_CurrentFile.Clear();
  // Ends the CEngrDataTrans pointers handed out so far, which is why the data view is told next to
  // forget the file it shows.
  m_pDataManager.reset();
  if (m_pDataView) {
    m_pDataView->ForgetShownFile();
    m_pDataView->SetDlgItemText(uires::IDC_TOTAL_WIDTH, QString());
  }
}

void CEngrDoc::MarkDataModified() {
  if (m_pDataManager) m_pDataManager->SetModified(TRUE);
}

int CEngrDoc::ReInitAllDataTrans() {
  if (!m_pDataManager) return 0;
  for (auto it = m_pDataManager->GetHeadPosition(); it != m_pDataManager->EndPosition();) {
    CEngrDataTrans* file = m_pDataManager->GetNext(it);
    file->DeleteParameterObjects();
    // New objects are made only when the deletion left none; a file that still has its objects
    // keeps them.
    if (!file->HasParameterObjects()) {
      ORVERROR_WriteToLOGFile("ReInitAllDataTrans: %s,%d\n", "lyxdoc", __LINE__);
      CreateParameterObjects(file);
    }
  }
  return 0;
}

void CEngrDoc::SaveAll() {
  if (!m_pDataManager) return;
  // Has to be made before the save, as it holds the values that the reread ones are compared with
  // at the end.
  const CValueChanges changes(this);
  MarkDataModified();
  m_pDataManager->SaveAllHeaders(FALSE);
  // What was closed is reopened whatever the close gave.
  std::vector<std::string> failed;
  const BOOL closed = m_pDataManager->TempCloseAll(&failed);
  const BOOL reopened = m_pDataManager->TempOpenAll(&failed);
  if (!closed || !reopened) {
    std::string names;
    for (const std::string& name : failed) names += "\n" + name;
    ORVERROR_ShowErrorEx(ORVERROR_GetLastError(), names.c_str());
  }
  UpdateAllViews(nullptr, HINT_PARAMETERS);
  // A value the read after the save set anew is not taken in silence.
  if (const std::string changed = changes.Text(this); !changed.empty()) {
    ORVERROR_WriteToLOGFile("SaveAll: %s\n", changed.c_str());
    ShowStatusNote("Saved. " + changed);
  }
}

// Stops at the first file that is not valid, makes it the current file and selects it, then names
// its faulty values. A job without a manager, or with more files than the setup record holds, is
// refused before a file is looked at.
BOOL CEngrDoc::CheckAllFiles() {
  if (!m_pDataManager) {
    ORVERROR_ShowErrorEx(ERR_FILE_NOT_USABLE, nullptr);
    return FALSE;
  }
  if (GetFileCount() > ENGRAVESETUP_MAX_FILES) {
    const std::string count = std::to_string(GetFileCount()) + " files";
    ORVERROR_ShowErrorEx(ERR_FILE_LIST_FULL, count.c_str());
    return FALSE;
  }
  const std::vector<CEngrDataTrans*> files = FilesInJobOrder();
  for (size_t position = 0; position < files.size(); ++position) {
    CEngrDataTrans* file = files[position];
    if (file->IsValid()) continue;
    // The form shows the refused file, its red frames on the values named.
    SFILERECORD record;
    record.Clear();
    file->FillRecord(&record);
    SetCurrentFile(&record);
    // The position in job order serves as the index for the screen view, whose own order the list
    // was built from.
    SelectEngravedFile(static_cast<int>(position));
    UpdateAllViews(nullptr, HINT_PARAMETERS);
    const std::string text = file->GetPatternPath() + "\n" + InvalidParametersText(*file);
    ORVERROR_ShowErrorEx(ERR_FILE_NOT_USABLE_2, text.c_str());
    return FALSE;
  }
  return TRUE;
}

BOOL CEngrDoc::FillEngraveSetup(CEngraveSetup* s) {
  try {
    CINIData deviceGraph("SETTINGS", "DeviceGraph", DefaultDeviceGraphPath());
    deviceGraph.SetAutoSave(false);
    if (!s || !m_pDataManager) return FALSE;
    const std::vector<CEngrDataTrans*> files = FilesInJobOrder();
    // The record holds 25 handles; a longer job is refused whole.
    if (files.size() > static_cast<size_t>(ENGRAVESETUP_MAX_FILES)) {
      const std::string count = std::to_string(files.size()) + " files";
      ORVERROR_ShowErrorEx(ERR_FILE_LIST_FULL, count.c_str());
      return FALSE;
    }
    // The files come from this document, but the screen settings come from the active one; without
    // an active document this one supplies both.
    CEngrDoc* active = App() && App()->GetActiveDocument() ? App()->GetActiveDocument() : this;
    s->dbUmfang = active->m_Repeat.GetDouble();
    s->dbStartPosX = active->m_ScreenPos.GetDouble();
    s->bTestOutput = active->IsTestOutput();
    s->wFileCount = static_cast<WORD>(files.size());
    s->dwSpare1 = 0;
    for (size_t i = 0; i < files.size(); ++i) s->ahFiles[i] = files[i]->GetHandle();
    s->lCalibSteps = static_cast<int32_t>(GetCalibrationSteps());
    s->dbCalibCircum = GetCalibrationCircumference();
    s->bLacquerScreen = orv::ToInt<BOOL>(active->m_LacquerScreen.GetDouble());
    s->wDitherRandom = 0;
    // The flag is the reverse of the stored mode: mode 0 gives 1, any other mode gives 0.
    s->wemdata.SingleBeamMode = orv::ToInt<int>(active->m_MBMode.GetDouble()) == 0 ? 1 : 0;
    for (int i = 0; i < 256; ++i) s->DeviceGraph[i] = static_cast<BYTE>(i);
    const double zoom = HDWSETUP_GetSetupValue(SETUP_VERT_ZOOM_PERCENT);
    // A zoom of 0 means it was not set and is replaced by 100 percent, which leaves the size
    // unchanged.
    s->dbVertZoom = zoom == 0.0 ? 100.0 : zoom;
    s->dbThickness = HDWSETUP_GetSetupValue(SETUP_MAT_THICKNESS_MM);
    s->dbTopMargin = HDWSETUP_GetSetupValue(SETUP_TOP_MARGIN_MM);
    s->bCenter = 0;
    s->dwSpare2 = 0;
    s->dwSpare3 = 0;
    return TRUE;
  } catch (const DataError& error) {
    ORVERROR_ShowErrorEx(error.code, nullptr);
  }
  return FALSE;
}

// Calibration mode forces test output, whatever m_bNormalOutput says.
BOOL CEngrDoc::IsTestOutput() const { return !m_bNormalOutput || HDWSETUP_IsCalibrationModeOn() ? TRUE : FALSE; }

BOOL CEngrDoc::IsGraphAvailable() {
  CEngrDataTrans* file = GetCurrentDataTrans();
  return file ? ORVDLG_IsGraphForFileAvailableEx(file->GetHandle()) : FALSE;
}

// ---- screen settings --------------------------------------------------------------------

double CEngrDoc::GetRepeat() const { return ToDisplay(m_Repeat.GetDouble()); }
std::string CEngrDoc::GetRepeatText() const { return Format3(GetRepeat()); }

// Takes display units and stores mm: 10 in inch mode becomes 254. The value is kept even with no
// files open; with files, each gets it as the default of parameter 324 and the job is marked
// modified.
void CEngrDoc::SetRepeat(double value) {
  const double mm = ToMM(value);
  m_Repeat.SetDouble(mm);
  if (!m_pDataManager) return;
  for (auto it = m_pDataManager->GetHeadPosition(); it != m_pDataManager->EndPosition();)
    m_pDataManager->GetNext(it)->SetDefaultParameter(324, mm);
  MarkDataModified();
}

double CEngrDoc::GetLength() const { return ToDisplay(m_Length.GetDouble()); }
std::string CEngrDoc::GetLengthText() const { return Format3(GetLength()); }

BOOL CEngrDoc::SetLength(double value) {
  if (value == 0.0) return FALSE;
  const double mm = ToMM(value);
  // Both sides are in mm. With a maximum of 2000, a typed 80 inches becomes 2032 and is refused.
  // If the maximum is missing it counts as 0, so a positive length is refused after the message.
  if (mm > GetMaxScreenLength()) return FALSE;
  m_Length.SetDouble(mm);
  return TRUE;
}

BOOL CEngrDoc::SetLength(const char* text) { return SetLength(HELPER_atof(text)); }

void CEngrDoc::SetScreenPos(WORD position) { m_ScreenPos.SetShort(position); }
void CEngrDoc::SetScreenPos(const char* text) { m_ScreenPos.SetString(text ? text : ""); }

double CEngrDoc::GetMaxScreenLength() const {
  // The setup keeps the length in mm whatever the display unit is.
  const double mm = HDWSETUP_GetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM);
  if (mm == 0.0) ShowSetupValueMissing(SETUP_MAX_SCREEN_LENGTH_MM);
  return mm;
}

double CEngrDoc::GetParameterSum(WORD id) { return m_pDataManager ? m_pDataManager->GetParameterSum(id) : 0.0; }

// ---- the data view and the panes -------------------------------------------------------------

void CEngrDoc::ShowDataViewThickness(BOOL bHide) {
  if (!m_pDataView) return;
  for (int id : {uires::IDC_THICKNESS, uires::IDC_REFERENCE_FIRST_OR_THICKNESS_LABEL, uires::IDC_THICKNESS_UNIT})
    m_pDataView->ShowWindow(id, !bHide);
}

void CEngrDoc::EnableDataViewThickness(BOOL bEnable) {
  if (!m_pDataView) return;
  m_pDataView->EnableWindow(uires::IDC_THICKNESS, bEnable != FALSE);
  m_pDataView->RefreshFromData();
}

void CEngrDoc::RefreshDataView() {
  if (m_pDataView) m_pDataView->update();
}

void CEngrDoc::ShowPicturePane() {
  if (App()) App()->ShowGraphPane(true);
  UpdateAllViews(nullptr, HINT_PICTURE);
}

void CEngrDoc::SelectEngravedFile(int index) {
  if (m_pScreenView) m_pScreenView->SelectEngravedFile(index);
}

void CEngrDoc::SetPalette(const GRAPHCOLOR* palette) {
  // The colours are copied, so the caller may drop its array afterwards; it must hold
  // GRAPH_PALETTE_ENTRIES entries. Null empties the stored palette.
  if (palette) m_Palette.assign(palette, palette + GRAPH_PALETTE_ENTRIES);
  else m_Palette.clear();
}

// ---- commands -----------------------------------------------------------------------

void CEngrDoc::OnOutputTest() {
  const bool calibration = HDWSETUP_IsCalibrationModeOn() != FALSE;
  // Going back to normal output is possible only outside calibration. During calibration the flag
  // is set to 0 on each call and the user is told why test output stays on.
  if (!m_bNormalOutput && !calibration) {
    m_bNormalOutput = 1;
    return;
  }
  m_bNormalOutput = 0;
  if (calibration) ORVERROR_ShowErrorEx(ERR_TESTOUTPUT_IN_CALIBRATION, nullptr);
}

void CEngrDoc::OnOutputMultibeam() {
  // Flips the mode: 0 becomes "1", and any other value becomes "0".
  m_MBMode.SetString(orv::ToInt<int>(m_MBMode.GetDouble()) != 0 ? "0" : "1");
  UpdateAllViews(nullptr, HINT_PARAMETERS);
}

// ---- graphs -------------------------------------------------------------------------

void CEngrDoc::ShowPatternGraph(BOOL bShow) {
  // With bShow FALSE an editor that is already open is refilled from the current file, and a
  // closed one is not brought up.
  if (!bShow && !PatternDialogs().pfnIsGraphVisible(&m_PatternGraph)) return;
  CEngrDataTrans* file = GetCurrentDataTrans();
  if (!file) {
    ORVERROR_ShowErrorEx(ERR_FILE_NOT_USABLE, nullptr);
    return;
  }
  GRAPHPARAMS& g = m_PatternGraph;
  g.hwndParent = MainWindowHandle();
  g.dwReserved1 = 0;
  g.dwReserved2 = 0;
  g.nSetupResolution = HDWSETUP_GetResolution();
  g.wDebugSpecial = App() && App()->m_pSpecial ? orv::ToInt<WORD>(App()->m_pSpecial->GetDouble()) : 0;
  orv::CopyText(g.szFileName, file->GetPatternPath());
  g.hPattern = file->GetHandle();
  g.dRasterWidth = file->GetParameterDouble(KGV_RASTER_WIDTH);
  g.dRasterAngle = file->GetParameterDouble(KGV_RASTER_ANGLE);
  g.dResolutionX = file->GetParameterObject(304)->GetValue();
  g.dResolutionY = file->GetParameterObject(305)->GetValue();
  g.wRasterType = orv::ToInt<WORD>(file->GetParameterDouble(KGV_RASTER_TYPE));
  // Turns a level on the 0 to 255 scale into percent: 128 * 100 / 255 is about 50.2, and 0.5 is
  // added for rounding before the conversion to WORD.
  g.wThresholdPercent = orv::ToInt<WORD>(file->GetParameterDouble(KGV_RASTER_THRESHOLD) * 100.0 / 255.0 + 0.5);
  std::string rasterFile;
  file->GetParameterText(KGV_RASTER_FILENAME, rasterFile);
  // Opened by its name as stored: the case stays.
  orv::CopyText(g.szRasterFile, rasterFile);
  // Identifies the view this editor was opened for; PatternGraphCallback compares it with the
  // registered view.
  g.pCallbackContext = m_pDataView;
  for (int i = 0; i < 256; ++i) file->GetRasterGraph(i, &g.byGraph[i]);
  PatternDialogs().pfnShowGraph(&g, GRAPHMODE_PATTERN);
}

int CEngrDoc::PatternGraphCallback(int action, GRAPHPARAMS* record, const GRAPHCOLOR* palette) {
  if (!record) return 0;
  // Only a view still registered: the editor may outlive the one it was opened for.
  CEngrDoc* doc = App() ? App()->GetActiveDocument() : nullptr;
  CDataView* view = doc ? doc->DataView() : nullptr;
  // The pointer in the record is compared but not followed, so one left over from a view that is
  // gone does no harm.
  if (!view || view != record->pCallbackContext) return 0;
  // A DataError is reported here so that it does not pass through the graph editor that made the
  // call.
  try {
    switch (action) {
      case GRAPH_ACTION_OK: view->OnGraphOK(record); break;
      case GRAPH_ACTION_CANCEL: view->OnGraphCancel(); break;
      case GRAPH_ACTION_ONLINE: view->OnGraphOnline(record, palette); break;
      case GRAPH_ACTION_APPLY: view->ApplyGraphToPattern(record); break;
      default: break;
    }
  } catch (const DataError& error) {
    ORVERROR_ShowErrorEx(error.code, nullptr);
  }
  return 0;
}

void CEngrDoc::OnViewDeviceGraph() {
  CINIData setting("SETTINGS", "DeviceGraph", DefaultDeviceGraphPath());
  // Clears the whole record, so the parent window, raster type and callback are set again each
  // time. The file name must be in place before the curve is read, as the reading uses it.
  m_DeviceGraph = GRAPHPARAMS{};
  m_DeviceGraph.hwndParent = MainWindowHandle();
  m_DeviceGraph.wRasterType = 1;
  m_DeviceGraph.pfnCallback = &CEngrDoc::DeviceGraphCallback;
  orv::CopyText(m_DeviceGraph.szFileName, setting.GetString());
  ORVDLG_ReadGraphData(m_DeviceGraph.szFileName, m_DeviceGraph.byGraph, 256);
  PatternDialogs().pfnShowGraph(&m_DeviceGraph, GRAPHMODE_FILE);
}

int CEngrDoc::DeviceGraphCallback(int action, GRAPHPARAMS* record, const GRAPHCOLOR*) {
  if (!record) return 0;
  if (action == GRAPH_ACTION_OK) {
    // The path is copied out of the record, and the curve written to that file, before the graph
    // is deleted below.
    const std::string path(record->szFileName, orv::FieldLength(record->szFileName, sizeof record->szFileName));
    CINIData setting("SETTINGS", "DeviceGraph", DefaultDeviceGraphPath());
    setting.SetString(path);
    ORVDLG_WriteGraphData(path.c_str(), record->byGraph, 256);
  }
  // Runs for every action, so the device graph is deleted after OK as well as after the others,
  // where nothing is stored.
  PatternDialogs().pfnDeleteGraph(record);
  return 0;
}
