/*
 * The main window of the program: it builds the tool bar and status bar, connects command ids to
 * machine services and document actions, watches the system status by timer, and guards the
 * closing of a changed job. Commands are registered in the constructor, while LoadFrame builds the
 * bars and starts the timer. The document and its views are looked up anew for each command, so
 * most actions do nothing without a document. Failures of the machine services end in an error
 * box, mostly through RunService.
 */
#include "cylmain/frame/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <filesystem>

#include "burnjob/burnjob.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/app/session_end.h"
#include "cylmain/calibration/exposing_head_tools.h"
#include "cylmain/frame/alert_line.h"
#include "cylmain/frame/tool_bar_ex.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/views/graph_view.h"
#include "cylmain/views/screen_view.h"
#include "faultbook/faultbook.h"
#include "framework/resource_source.h"
#include "framework/uires_resources.h"
#include "framework/window_handle.h"
#include "orv/convert.h"
#include "orv/filename.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "servicepad/servicepad.h"
#include "toolpad/toolpad.h"
#include "uires/uires.h"
#include "winaid/winaid.h"
#include "winaidqt/winaidqt.h"
#include "winsys/winsys.h"

namespace {

constexpr DWORD ERR_SYSTEM_STATUS = 4914;
constexpr DWORD MSG_SAVE_CHANGES = 24;
constexpr DWORD INFO_MOVE_TO_START = 3002;
constexpr int kToolsUtility = 19;
constexpr DWORD kMenuHelpBase = 0x10000;
constexpr DWORD kFrameHelpBase = 0x20000;

// A setup value that the command sets for its own run and puts back after.
class SetupValueOverride {
 public:
  // The old value is saved in the initialiser list, before the body overwrites it.
  SetupValueOverride(int id, double value) : id_(id), saved_(HDWSETUP_GetSetupValue(id)) {
    HDWSETUP_SetSetupValue(id, value);
  }
  // Runs on every way out of the scope, so the setting is put back after an early return too. The
  // block must therefore enclose the whole save.
  ~SetupValueOverride() { HDWSETUP_SetSetupValue(id_, orv::ToInt<int>(saved_)); }
  SetupValueOverride(const SetupValueOverride&) = delete;
  SetupValueOverride& operator=(const SetupValueOverride&) = delete;

 private:
  int id_;
  double saved_;
};

}  // namespace

// The timer reaches the engine through this table of functions. It is static, so a pointer to it
// stays valid.
const SSystemStatusCalls& EngineStatusCalls() {
  static const SSystemStatusCalls calls = {&ORVLYXIO_CheckSystemStatusForPause, &ORVLYXIO_IsEngraving,
                                           &ORVLYXIO_PauseEngraving, &ORVLYXIO_EnableContinue};
  return calls;
}

CMainFrame::CMainFrame(QWidget* parent) : CShadedFrame(parent) { RegisterCommands(); }

CMainFrame::~CMainFrame() {
  // Covers an end of the program that did not pass through closeEvent, which stores the same
  // state.
  if (CEngrApp* app = CEngrApp::Current()) app->SetFullScreenState(isMaximized() ? 1 : 0);
}

// Fails without resources, for another resource id, or when loading left the tool bar without
// buttons. The status bar and the timer come after these checks, so a failed load starts no
// polling.
BOOL CMainFrame::LoadFrame(int resourceId) {
  const framework::ResourceSource* resources = framework::Resources();
  if (!resources || resourceId != uires::IDR_MAINFRAME) return FALSE;
  setDockOptions(dockOptions() | QMainWindow::AllowNestedDocks);

  toolBar_ = new CToolBarEx(this);
  toolBar_->setObjectName(QStringLiteral("toolbar%1").arg(uires::ID_VIEW_TOOLBAR));
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  toolBar_->setMovable(true);
  toolBar_->SetHotTextColor(QColor(0, 0, 255));
  // The tool bar is handed over before the resources are loaded, since the loading fills it with
  // its buttons.
  SetToolBar(toolBar_);
  framework::LoadMainFrameResources(*this, *resources);
  if (toolBar_->actions().isEmpty()) return FALSE;
  // The buttons answer tool-tip requests with no text.
  for (QToolButton* button : toolBar_->findChildren<QToolButton*>()) button->installEventFilter(this);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("statusbar%1").arg(uires::ID_VIEW_STATUS_BAR));
  // No caps, num and scroll lock indicators: the window system gives no
  // portable way to read those states, and a fixed text would claim them.
  setStatusBar(statusBar_);
  alertLine_ = new CAlertLine(statusBar_);
  statusBar_->addWidget(alertLine_, 1);

  SetTimer(TIMER_SYSTEM_STATUS, kSystemStatusPeriodMs);
  return TRUE;
}

QString CMainFrame::MainTitle() {
  QString title = QString::fromUtf8(uires::FindString(uires::IDS_MAIN_TITLE));
  // Any value other than zero in the profile marks the title; a missing entry counts as "0".
  const std::string mode = winsys::GetProfileString("Settings", "8BitSingleBeamMode", "0");
  if (HELPER_atof(mode.c_str()) != 0.0) title += QStringLiteral("(singlebeam)");
  return title;
}

QString CMainFrame::GetTitleSuffix() const {
  // One byte more than the length passed on, and filled with zeros, so a text of the full 100
  // characters still ends properly.
  char version[101] = {};
  HDWSETUP_GetVersionInfo(version, 100);
  return QStringLiteral(" - ") + QString::fromUtf8(version);
}

// Null both without a document and with one of another type, so callers check once for both.
CEngrDoc* CMainFrame::CurrentDocument() const { return dynamic_cast<CEngrDoc*>(GetDocument()); }

void CMainFrame::RegisterCommands() {
  OnCommand(uires::ID_OUTPUT_START, [this] { OnOutputStart(); });
  OnCommand(uires::ID_UTIL_GO_STARTPOS, [this] { OnGoStartPosition(); });
  OnCommand(uires::ID_UTIL_SET_STARTPOS, [] { ORVDEVIC_SetZeroPoint(); });
  OnCommand(uires::ID_UTIL_TOOLS, [] {
    if (ORVUTILS_Utilities(kToolsUtility, 0.0, nullptr)) return;
    // The tool library has no such service here: say so, and leave no error
    // behind for the next command to find.
    ORVERROR_ClearError();
    faultbook::ShowText(faultbook::MessageKind::Message, "The machine tools are not available on this system.", "",
                        MB_OK);
  });
  OnCommand(uires::ID_FILE_SAVE_SCREEN, [this] { OnSaveScreen(); });
  OnCommand(uires::ID_UTIL_EXPOSING_HEAD_TOOLS, [this] {
    CExposingHeadTools dialog(this);
    dialog.DoModal();
  });
  using Service = BOOL (*)(HWND, DWORD, void*, const char*);
  // Menu and tool bar have their own ids for the same move, and both lead to the same service.
  const std::pair<int, Service> services[] = {
      {uires::ID_UTIL_CHECK_ENCODER, &ORVUTLRC_CheckEncoder}, {uires::ID_UTIL_CHECK_FLC, &ORVUTLRC_CheckFLC},
      {uires::ID_UTIL_MOVE_LEFT, &ORVUTLRC_DefinedLeft},      {uires::ID_TB_MOVE_LEFT, &ORVUTLRC_DefinedLeft},
      {uires::ID_UTIL_MOVE_RIGHT, &ORVUTLRC_DefinedRight},    {uires::ID_TB_MOVE_RIGHT, &ORVUTLRC_DefinedRight},
      {uires::ID_UTIL_GO_FRONT, &ORVUTLRC_GoFront},           {uires::ID_TB_GO_FRONT, &ORVUTLRC_GoFront},
      {uires::ID_UTIL_GO_HOME, &ORVUTLRC_GoHome},             {uires::ID_TB_GO_HOME, &ORVUTLRC_GoHome},
      {uires::ID_UTIL_REPEAT_POSITION, &ORVUTLRC_RepPosition}, {uires::ID_UTIL_SPECIAL_SERVICES, &ORVUTLRC_SpecialServices},
      {uires::ID_UTIL_SPEED_TEST, &ORVUTLRC_CheckSpeed},      {uires::ID_UTIL_STEPPER_TEST, &ORVUTLRC_CheckSM},
  };
  // The table ends with this method, so each handler keeps its own copy of the function pointer.
  for (const auto& [id, service] : services)
    OnCommand(id, [this, service] { RunService(service); });
  OnCommand(uires::ID_EDIT_COPY, [this] { CopyGraphPicture(); });
  OnCommand(uires::ID_HELP, [this] {
    if (CEngrApp* app = CEngrApp::Current()) app->WinHelp(CommandHelpId(), 1);
  });
  OnCommand(uires::ID_CONTEXT_HELP, [this] {
    if (CEngrApp* app = CEngrApp::Current()) app->WinHelp(CommandHelpId(), 1);
  });
  // Copying is offered only while a graph view has a picture to copy.
  OnUpdateCommand(uires::ID_EDIT_COPY, [this](framework::CommandUI& ui) {
    ui.Enable(HasGraphPicture());
  });
}

void CMainFrame::OnTimer(int id) {
  if (id == TIMER_SYSTEM_STATUS) OnSystemStatusTimer();
  CShadedFrame::OnTimer(id);
}

// A pause request lets the operator continue; without one, a running engraving is paused. When
// neither applies the status error is shown, once until OnOutputStart allows it again.
void CMainFrame::OnSystemStatusTimer() {
  if (statusCalls_->checkForPause()) {
    statusCalls_->enableContinue();
  } else if (statusCalls_->isEngraving() == 1) {
    statusCalls_->pauseEngraving();
  } else if (!m_bStatusMessageShown) {
    // Set before the box opens: if the box runs its own event loop, the timer goes on ticking and
    // would open another one on each tick.
    m_bStatusMessageShown = 1;
    ORVERROR_ShowErrorEx(ERR_SYSTEM_STATUS, nullptr);
  }
}

void CMainFrame::OnOutputStart() {
  const int mode = HDWSETUP_GetOperatorMode();
  // In operator modes 3 and 4 the flag stays, so a status message already shown is not repeated
  // for the new output.
  if (mode != 3 && mode != 4) m_bStatusMessageShown = 0;
  EngraveInScreenViews();
}

void CMainFrame::EngraveInScreenViews() {
  CEngrDoc* doc = CurrentDocument();
  if (!doc) return;
  // A copy: the output may change the document's views.
  const std::vector<framework::View*> views = doc->Views();
  for (framework::View* view : views)
    if (auto* screen = dynamic_cast<CScreenView*>(view)) screen->OnEngrave();
}

void CMainFrame::CopyGraphPicture() {
  CEngrDoc* doc = CurrentDocument();
  if (!doc) return;
  for (framework::View* view : doc->Views())
    if (auto* graph = dynamic_cast<CGraphView*>(view)) graph->CopyToClipboard();
}

bool CMainFrame::HasGraphPicture() const {
  CEngrDoc* doc = CurrentDocument();
  if (!doc) return false;
  for (framework::View* view : doc->Views())
    if (auto* graph = dynamic_cast<CGraphView*>(view); graph && graph->FullPicture()) return true;
  return false;
}

// Goes home first and then from there by the start distance of the setup. The info window opened
// at the beginning is hidden on success and on failure alike.
void CMainFrame::OnGoStartPosition() {
  const DWORD handle = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, INFO_MOVE_TO_START, nullptr);
  const double startMm = HDWSETUP_GetSetupValue(SETUP_START_POSITION_MM);
  // No move from a position that the home run did not reach.
  if (RunService(&ORVUTLRC_GoHome) && !ORVDEVIC_GoDefinedDirection(1, startMm, 1)) {
    ORVERROR_ShowError();
  }
  HDWGUI_HideHDWInfo(handle);
}

// The common call for the machine services: it passes the window, the application and its help
// file, and shows the error when the service returns zero. Without an application both pointers
// are null.
BOOL CMainFrame::RunService(BOOL (*service)(HWND, DWORD, void*, const char*)) {
  CEngrApp* app = CEngrApp::Current();
  const BOOL done = service(framework::WindowHandle(this), 0, app, app ? app->HelpFilePath() : nullptr);
  if (!done) ORVERROR_ShowError();
  return done;
}

void CMainFrame::OnSaveScreen() {
  CEngrDoc* doc = CurrentDocument();
  // An edit in progress ends when it loses the focus.
  if (QWidget* focus = QApplication::focusWidget()) {
    // An edit reports its change when it loses the focus, so the focus is moved to the next widget
    // in the chain.
    if (QWidget* next = focus->nextInFocusChain(); next && next != focus) next->setFocus();
    // The report is posted to the event queue (see PostEditFinished). Without this call the save
    // would run before the last typed value reached the document.
    QApplication::processEvents();
  }
  // Both settings hold during SaveAll and return to their old values when the method ends.
  SetupValueOverride foreign(SETUP_WRITE_FOREIGN_FILE, 1.0);
  SetupValueOverride header(SETUP_WRITE_PATTERN_HEADER, 1.0);
  if (doc) doc->SaveAll();
}

// True means that closing may go on: nothing was changed, or the changes were saved or given up.
// Only Cancel keeps the window open.
bool CMainFrame::AskSaveChanges() {
  CEngrDoc* doc = CurrentDocument();
  CDataManager* data = doc ? doc->DataManagerIfAny() : nullptr;
  if (!data || data->IsModified() != 1) return true;
  // Even at a session end the operator decides about the changed job, as
  // long as the session end can wait.
  const CSessionEnd::OperatorQuestion question;
  const int answer = ORVERROR_ShowMessage(MSG_SAVE_CHANGES, nullptr, MB_YESNOCANCEL);
  // Checked before the answer, because after a timeout the box's result is not the operator's
  // choice.
  if (question.TimedOut()) {
    // Nobody said to write them: the files stay as they are, the edits are lost.
    std::string files;
    // GetNext returns the entry and moves the position on, so the loop has no step of its own.
    for (auto it = data->GetHeadPosition(); it != data->EndPosition();) files += "\n  " + data->GetNext(it)->GetPatternPath();
    ORVERROR_WriteToLOGFile("CMainFrame: session end without an answer, not saved; unsaved changes kept in:%s\n",
                            files.empty() ? " (no file)" : files.c_str());
    // The job counts as unchanged from here on, so a further close does not ask again.
    data->SetModified(0);
    return true;
  }
  switch (answer) {
    case IDCANCEL: return false;
    case IDYES: {
      SetupValueOverride foreign(SETUP_WRITE_FOREIGN_FILE, 1.0);
      doc->SaveAll();
      break;
    }
    // Clears the mark without writing, for the same reason as after a timeout.
    case IDNO: data->SetModified(0); break;
    default: break;
  }
  return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!AskSaveChanges()) {
    // An ignored close event leaves the window open.
    event->ignore();
    return;
  }
  // Stored while the window still stands as the operator left it, before the base class closes it.
  if (CEngrApp* app = CEngrApp::Current()) app->SetFullScreenState(isMaximized() ? 1 : 0);
  CShadedFrame::closeEvent(event);
  // The program ends with its main window (nothing happens outside the loop).
  if (event->isAccepted()) QCoreApplication::quit();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Any dragged address is accepted here; whether it can be used is decided at the drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  std::vector<std::string> names;
  for (const QUrl& url : event->mimeData()->urls())
    names.push_back(url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString().toStdString());
  event->acceptProposedAction();
  OnDropFiles(names);
}

// Only the first of several dropped files is added. An empty name or one longer than 260
// characters is dropped without a message.
void CMainFrame::OnDropFiles(const std::vector<std::string>& names) {
  CEngrDoc* doc = CurrentDocument();
  if (!doc || names.empty() || names.front().empty() || names.front().size() > 260) return;
  const std::string& first = names.front();
  // With an error code the file check does not throw; a path that cannot be read counts as no
  // regular file and is refused.
  std::error_code error;
  // Only a plain local file can be a pattern; a folder or a remote name is refused as the document would.
  if (first.find("://") != std::string::npos || !std::filesystem::is_regular_file(first, error)) {
    ORVERROR_ShowErrorEx(ERR_DROP_FILE, nullptr);
    return;
  }
  CFileName name(first.c_str(), FALSE);
  // Three outcomes: already in the job, which needs no second message, -1 for a failure, and
  // anything else for success, after which all views are told.
  const int added = doc->AddFile(name.GetFileName().c_str(), name.GetDirectory().c_str());
  if (added == CEngrDoc::kFileAlreadyInJob) return;  // its own box named the file
  if (added == -1)
    ORVERROR_ShowErrorEx(ERR_DROP_FILE, nullptr);
  else
    doc->UpdateAllViews(nullptr, HINT_FILES_CHOSEN);
}

// Looks from the most specific place to the most general: the highlighted entry of an open menu,
// then the focused control in the active view, then the main frame as a whole.
DWORD CMainFrame::CommandHelpId() const {
  for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
    if (!menu->isVisible()) continue;
    // The action's data holds the command id, and the base keeps menu topics apart from the
    // others: command 100 becomes 65636.
    if (QAction* active = menu->activeAction(); active && active->data().isValid())
      return static_cast<DWORD>(active->data().toInt()) + kMenuHelpBase;
  }
  // A control of the active view may know its own help.
  QWidget* focus = QApplication::focusWidget();
  QWidget* view = ActiveView();
  if (focus && view && view->isAncestorOf(focus)) {
    // The help lookup takes a point in the view, so the control's top left corner is converted to
    // view coordinates.
    const QPoint at = focus->mapTo(view, QPoint(0, 0));
    if (const int id = HELPER_GetHelpIDFromChild(framework::WindowHandle(view), at.x(), at.y()); id != 0)
      return static_cast<DWORD>(id);
  }
  return static_cast<DWORD>(uires::IDR_MAINFRAME) + kFrameHelpBase;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // True ends the event here, before the button can show its tip.
  if (event->type() == QEvent::ToolTip) return true;
  return CShadedFrame::eventFilter(watched, event);
}
