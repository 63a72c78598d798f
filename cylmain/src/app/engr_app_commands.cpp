// The application's own commands and the enable and check rules it answers.

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <algorithm>
#include <cstring>

#include "burnjob/burnjob.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/frame/main_frame.h"
#include "cylmain/history/history_dlg.h"
#include "cylmain/panel/disp_vesk.h"
#include "framework/window_handle.h"
#include "winaidqt/winaidqt.h"
#include "faultbook/faultbook.h"
#include "orv/text.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"
#include "uires/uires.h"
#include "winsys/winsys.h"

namespace {

constexpr DWORD kHistoryHelpContext = 0x18076;
constexpr UINT HELP_CONTENTS = 11;
constexpr UINT HELP_HELPONHELP = 4;
// Must cover the three texts AboutRecord lays out: 40 bytes, 80 bytes from offset 40 and 110 bytes
// from offset 120, which makes 230.
constexpr size_t kAboutRecordSize = 230;
constexpr DWORD ERR_ENGINE_EXISTS = 2140;

// Under a run, paused or not, these would move the head, drive the machine
// beside the engine or change the job it engraves.
constexpr int kRefusedDuringRun[] = {
    uires::ID_UTIL_GO_HOME,        uires::ID_UTIL_GO_FRONT,        uires::ID_TB_GO_HOME,
    uires::ID_TB_GO_FRONT,         uires::ID_UTIL_MOVE_LEFT,       uires::ID_UTIL_MOVE_RIGHT,
    uires::ID_TB_MOVE_LEFT,        uires::ID_TB_MOVE_RIGHT,        uires::ID_UTIL_GO_STARTPOS,
    uires::ID_UTIL_SET_STARTPOS,   uires::ID_UTIL_REPEAT_POSITION, uires::ID_UTIL_CHECK_ENCODER,
    uires::ID_UTIL_CHECK_FLC,      uires::ID_UTIL_SPEED_TEST,      uires::ID_UTIL_STEPPER_TEST,
    uires::ID_UTIL_SPECIAL_SERVICES, uires::ID_UTIL_TOOLS,         uires::ID_UTIL_EXPOSING_HEAD_TOOLS,
    uires::ID_PATTERN_NEW,         uires::ID_PATTERN_ADD,          uires::ID_FILE_SAVE_SCREEN,
    uires::ID_APP_EXIT,            uires::ID_OUTPUT_TEST,          uires::ID_OUTPUT_START,
    uires::IDC_OUTPUT,             uires::IDC_REPEAT_POSITION,     uires::IDC_ENGRAVE_POSITION,
};

// The panel's keys have no menu text: they are named by the panel's buttons.
QString PanelButtonName(int commandId) {
  const uires::DialogTemplate* panel = uires::FindDialog(uires::IDD_DISPLAY);
  // A missing panel template ends the loop at once. Like an id that no control carries, it gives
  // an empty name, and AllowsCommand then falls back to "This command".
  for (size_t i = 0; panel && i < panel->controlCount; ++i)
    if (panel->controls[i].id == commandId) return QString::fromUtf8(panel->controls[i].text).remove('&').trimmed();
  return {};
}

// The panel's own keys (F5 to F8); the rest of the main window's stay outside it.
constexpr int kPanelKeyCommands[] = {uires::IDC_SUCTION_OFF, uires::IDC_SUCTION_ON, uires::IDC_REPEAT_POSITION,
                                     uires::IDC_ENGRAVE_POSITION};

}  // namespace

bool CEngrApp::IsRunGoingOn() const {
  // The engine reports a paused run as not engraving; the Output page's byte covers the whole run.
  return m_bEngravingRunning || ORVLYXIO_IsEngraving() > 0;
}

// InitInstance gives this to the command router as its guard. Without a run everything passes;
// during one, only the ids in kRefusedDuringRun are stopped. A refusal also shows a message, so
// this is no test for greying out a menu item.
bool CEngrApp::AllowsCommand(int commandId) const {
  if (!IsRunGoingOn() || std::ranges::find(kRefusedDuringRun, commandId) == std::end(kRefusedDuringRun)) return true;
  QString name;
  if (const QAction* action = m_pMainFrame ? m_pMainFrame->Actions().Find(commandId) : nullptr) {
    // Cuts an action text down to its name: "&Go Home\tCtrl+H" would become "Go Home", without the
    // shortcut after the tab and the mnemonic mark. If nothing is left, the status tip is tried,
    // then the panel's button.
    name = action->text().section('\t', 0, 0).remove('&').trimmed();
    if (name.isEmpty()) name = action->statusTip();
  }
  if (name.isEmpty()) name = PanelButtonName(commandId);
  const std::string what =
      name.isEmpty() ? std::string("This command") : std::string("\"").append(name.toStdString()).append("\"");
  ORVERROR_ShowErrorEx(ERR_ENGINE_EXISTS, (what + " is not possible until it has ended or been cancelled.").c_str());
  return false;
}

// Builds the about data as raw bytes, with the name at 0, the title at 40 and the revision at 120.
// OnAppAbout copies them straight into SABOUTINFO, so the offsets have to match that struct.
std::vector<char> CEngrApp::AboutRecord() {
  std::vector<char> record(kAboutRecordSize, '\0');
  // Zeroed and one byte longer than the size passed on, so the text stays terminated even if all
  // 100 bytes are filled.
  char version[101] = {};
  HDWSETUP_GetVersionInfo(version, 100);
  const std::string revision = std::string("Rev. ") + version;
  orv::CopyText(record.data(), 40, "LYX");
  orv::CopyText(record.data() + 40, 80, "LYX - 32Bit");
  orv::CopyText(record.data() + 120, 110, revision);
  return record;
}

// Binds command ids to their actions and, through OnUpdateCommand, to the rules for enabling and
// checking their items. The constructor calls this before window, panes and panel exist, so the
// handlers must look at those members when they run and cope with null.
void CEngrApp::RegisterCommands() {
  using framework::CommandUI;
  OnCommand(uires::ID_APP_ABOUT, [this] { OnAppAbout(); });
  OnCommand(uires::ID_APP_EXIT, [this] {
    if (MainWindow()) MainWindow()->close();
  });
  OnCommand(uires::ID_VIEW_DATA_ASSISTANT, [this] {
    // This command toggles its pane, while the preview command below only ever shows one.
    if (m_pPaneHost) m_pPaneHost->ShowPane(PANE_DATA_VIEW, !m_pPaneHost->IsPaneVisible(PANE_DATA_VIEW));
  });
  OnCommand(uires::ID_VIEW_PREVIEW, [this] {
    if (m_pPaneHost) m_pPaneHost->ShowPane(PANE_PREVIEW, true);
  });
  OnCommand(uires::ID_VIEW_GRAPH_ASSISTANT, [] {});
  OnCommand(uires::ID_VIEW_DISPLAY, [this] { OnViewDisplay(); });
  OnCommand(uires::ID_VIEW_LASER_HISTORY, [this] { OnViewLaserHistory(); });
  OnCommand(uires::ID_HELP_HISTORY, [this] { WinHelp(kHistoryHelpContext, HELP_CONTENTS); });
  for (int id : {uires::ID_HELP_INDEX, uires::ID_HELP_FINDER, uires::ID_HELP_USING, uires::ID_DEFAULT_HELP,
                 uires::ID_HELP, uires::ID_CONTEXT_HELP})
    OnCommand(id, [this] { WinHelp(0, HELP_CONTENTS); });
  // The id is captured by value, so each handler keeps its own after the loop has moved on.
  for (int id : {uires::IDC_SUCTION_ON, uires::IDC_SUCTION_OFF, uires::IDC_ENGRAVE_POSITION, uires::IDC_REPEAT_POSITION})
    OnCommand(id, [this, id] { OnPanelCommand(id); });

  // The shared rule for commands that need nothing more than a main window.
  auto mainWindow = [this](CommandUI& ui) { ui.Enable(IsCommandEnabled(ui.Id()) != 0); };
  OnUpdateCommand(uires::ID_VIEW_GRAPH_ASSISTANT, [this](CommandUI& ui) {
    // Without a pane host the pane counts as hidden and the item is unchecked.
    ui.SetCheck(m_pPaneHost && m_pPaneHost->IsPaneVisible(PANE_GRAPH_VIEW) ? 1 : 0);
    ui.Enable(IsCommandEnabled(ui.Id()) != 0);
  });
  OnUpdateCommand(uires::ID_VIEW_DATA_ASSISTANT, [this](CommandUI& ui) {
    ui.SetCheck(m_pPaneHost && m_pPaneHost->IsPaneVisible(PANE_DATA_VIEW) ? 1 : 0);
    ui.Enable(IsCommandEnabled(ui.Id()) != 0);
  });
  OnUpdateCommand(uires::ID_VIEW_PREVIEW, [](CommandUI&) {});
  OnUpdateCommand(uires::ID_VIEW_DISPLAY,
                  [this](CommandUI& ui) { ui.Enable(IsCommandEnabled(ui.Id()) && IsDisplayAllowed()); });
  OnUpdateCommand(uires::ID_OUTPUT_TEST, mainWindow);
  // CheckLasers set to 0 disables the history. Otherwise, with a document open, it is enabled
  // while the engine reports no engraving, which includes a paused run; without a document this
  // handler sets nothing.
  OnUpdateCommand(uires::ID_VIEW_LASER_HISTORY, [this](CommandUI& ui) {
    if (winsys::GetProfileInt("Settings", "CheckLasers", 1) == 0)
      ui.Enable(false);
    else if (GetActiveDocument())
      ui.Enable(ORVLYXIO_IsEngraving() <= 0);
  });
  for (int id : {uires::ID_UTIL_GO_HOME, uires::ID_UTIL_GO_FRONT, uires::ID_PATTERN_DELETE, uires::ID_PATTERN_NEW,
                 uires::ID_PATTERN_ADD, uires::ID_UTIL_MOVE_LEFT, uires::ID_UTIL_MOVE_RIGHT,
                 uires::ID_UTIL_REPEAT_POSITION, uires::ID_UTIL_CHECK_ENCODER, uires::ID_UTIL_CHECK_FLC,
                 uires::ID_UTIL_SPEED_TEST, uires::ID_UTIL_STEPPER_TEST, uires::ID_FILE_SAVE_SCREEN,
                 uires::IDC_CIRCUMFERENCE})
    OnUpdateCommand(id, mainWindow);
  // Needs a main window and an operator mode of 3 or higher; mode 2 leaves it disabled.
  OnUpdateCommand(uires::ID_UTIL_SPECIAL_SERVICES, [this](CommandUI& ui) {
    ui.Enable(IsCommandEnabled(ui.Id()) && HDWSETUP_GetOperatorMode() >= 3);
  });
  OnUpdateCommand(uires::ID_UTIL_EXPOSING_HEAD_TOOLS,
                  [](CommandUI& ui) { ui.Enable(HDWSETUP_GetOperatorMode() >= 3); });
  OnUpdateCommand(uires::ID_UTIL_SET_STARTPOS, [](CommandUI& ui) { ui.Enable(ORVDEVIC_SetZeroPointPossible() != 0); });
}

void CEngrApp::WinHelp(DWORD data, UINT command) {
  // Every request but help on help opens the contents; with no viewer here
  // both end in the same notice.
  if (command != HELP_HELPONHELP) data = 0;
  (void)data;
  faultbook::ShowText(faultbook::MessageKind::Message,
                      "There is no help viewer on this system: the help commands show no help.", "", MB_OK);
}

void CEngrApp::OnAppAbout() {
  const std::vector<char> record = AboutRecord();
  SABOUTINFO info;
  // Copies the size of the struct, not of the record, so SABOUTINFO must stay plain data and must
  // not grow beyond the record's 230 bytes.
  std::memcpy(&info, record.data(), sizeof info);
  HELPER_AboutDialog(framework::WindowHandle(MainWindow()), &info);
}

void CEngrApp::OnViewDisplay() {
  // The command can arrive while the panel is already open, and a second DoModal must not start on
  // the same object. The display rule is checked here too, because the update handler only governs
  // the item's state.
  if (!m_pOperatorPanel || m_pOperatorPanel->isVisible() || !IsDisplayAllowed()) return;
  QWidget* owner = QApplication::activeWindow();
  // The window in use becomes the owner, so the panel opens above it. With no active window, or if
  // the panel itself is the active one, the main window takes that place; a widget cannot be its
  // own parent.
  if (!owner || owner == m_pOperatorPanel.get()) owner = MainWindow();
  // The flags are passed along because setParent with the parent alone clears the window flags,
  // and the panel would become a child widget inside its owner.
  m_pOperatorPanel->setParent(owner, m_pOperatorPanel->windowFlags());
  SharePanelKeys(*m_pOperatorPanel);
  m_pOperatorPanel->DoModal();
  // The owner (the Output sheet, say) may go before the panel's next use,
  // and would take its children with it: the panel is the application's.
  m_pOperatorPanel->setParent(nullptr, m_pOperatorPanel->windowFlags());
}

// Adds the main window's own actions to another window, so that the panel keys work there and
// trigger the same commands. The actions keep their owner, and adding one again on the next
// opening does not double it.
void CEngrApp::SharePanelKeys(QWidget& window) {
  if (!m_pMainFrame) return;
  for (int id : kPanelKeyCommands)
    if (QAction* action = m_pMainFrame->Actions().Find(id)) window.addAction(action);
}

void CEngrApp::OnViewLaserHistory() {
  CHistoryDlg dialog(m_LaserMonitor, MainWindow());
  dialog.DoModal();
}

// Runs the code behind the panel's buttons without needing the panel on screen: the object exists
// from InitInstance on, shown or not. Before that the keys do nothing.
void CEngrApp::OnPanelCommand(int controlId) {
  if (!m_pOperatorPanel) return;
  switch (controlId) {
    case uires::IDC_SUCTION_ON: m_pOperatorPanel->OnSuctionOn(); break;
    case uires::IDC_SUCTION_OFF: m_pOperatorPanel->OnSuctionOff(); break;
    case uires::IDC_ENGRAVE_POSITION: m_pOperatorPanel->OnEngravePosition(); break;
    case uires::IDC_REPEAT_POSITION: m_pOperatorPanel->OnRepeatPosition(); break;
    default: break;
  }
}
