/*
 * Sets up and takes down the application object and ties it to the libraries around it. The
 * constructor hands the engine a host state and a table of hooks; the message and idle hooks are
 * plain functions that find the object through Current() and return FALSE without one. Laser
 * values travel from PostLaserValues through the Qt event queue to the main window and its child
 * widgets. The destructor's order matters: the monitor thread stops first, then the window goes,
 * then the engine loses its host pointers.
 */
#include "cylmain/app/engr_app.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "burnjob/burnjob.h"
#include "cylmain/controls/edit_hook.h"
#include "cylmain/frame/main_frame.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/panel/disp_vesk.h"
#include "framework/uires_resources.h"
#include "cylmain/settings/ini_data.h"
#include "faultbook/faultbook.h"
#include "orv/convert.h"
#include "orv/text.h"
#include "pickwin/pickwin.h"
#include "rigsetup/rigsetup.h"
#include "servicepad/servicepad.h"
#include "splashwin/splashwin.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

namespace {

constexpr int SETUP_NO_DISPLAY = 17;

BOOL HostPreTranslate(void* message) {
  CEngrApp* app = CEngrApp::Current();
  return app ? app->PreTranslateMessage(message) : FALSE;
}

BOOL HostOnIdle(long count) {
  CEngrApp* app = CEngrApp::Current();
  return app && app->OnIdle(static_cast<int>(count)) ? TRUE : FALSE;
}

void SendLaserValues(QWidget* window) {
  QEvent event(LaserValuesEventType());
  QCoreApplication::sendEvent(window, &event);
  // sendEvent reaches one widget and is not passed down, so the children are visited here;
  // findChildren also returns the nested ones.
  for (QWidget* child : window->findChildren<QWidget*>()) {
    QEvent childEvent(LaserValuesEventType());
    QCoreApplication::sendEvent(child, &childEvent);
  }
}

}  // namespace

QEvent::Type LaserValuesEventType() {
  // Keeps the message's distance from 0x400, where Windows' user messages begin: a message 0x405
  // would become QEvent::User + 5.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::User + WM_LASERVALUES - 0x400);
  return type;
}

CEngrApp::CEngrApp() {
  m_Hooks.pfnPreTranslateMessage = &HostPreTranslate;
  m_Hooks.pfnOnIdle = &HostOnIdle;
  m_Hooks.pfnBroadcastLaserValues = &CEngrApp::PostLaserValues;
  // The engine writes the run's counters here from now on.
  ORVLYXIO_SetHost(&m_HostState, &m_Hooks);
  const std::string help = winsys::ProgramFolder() + "/" + GetHelpFileName(HDWSETUP_GetLanguage());
  orv::CopyText(m_szHelpFilePath, help);
  RegisterCommands();
  ORVERROR_WriteToLOGFile("CEngrApp --- Konstruktor\n");
}

CEngrApp::~CEngrApp() {
  // The monitor reads members of this object until it has ended.
  m_LaserMonitorThread.Stop();
  DestroyMainWindow();
  ORVLYXIO_SetHost(nullptr, nullptr);
  // InitInstance creates this entry; without it there is no state to write back.
  if (m_pFullScreen) m_pFullScreen->SetInt(m_nFullScreenState);
  m_pFullScreen.reset();
  m_pEditHook.reset();
  m_pSpecial.reset();
  m_pOperatorPanel.reset();
}

// Null when there is no application or it is of another type, so callers check the result.
CEngrApp* CEngrApp::Current() { return dynamic_cast<CEngrApp*>(framework::Application::Current()); }

int CEngrApp::GetInterfaceLevel(int) const { return 2; }

std::string CEngrApp::GetHelpFileName(int language) const {
  switch (language) {
    case LANGUAGE_GERMAN: return "lyxger.hlp";
    case LANGUAGE_FRENCH: return "lyxfrn.hlp";
    case LANGUAGE_ITALIAN: return "lyxitl.hlp";
    case LANGUAGE_SPANISH: return "lyxspn.hlp";
    // A language code without a case gets the English file; GetLanguageName falls back the same
    // way.
    default: return "lyxeng.hlp";
  }
}

std::string CEngrApp::GetLanguageName(int language) const {
  switch (language) {
    case LANGUAGE_GERMAN: return "GERMAN";
    case LANGUAGE_FRENCH: return "FRENCH";
    case LANGUAGE_ITALIAN: return "ITALIAN";
    case LANGUAGE_SPANISH: return "SPANISH";
    default: return "ENGLISH";
  }
}

BOOL CEngrApp::PreTranslateMessage(void* message) {
  // Qt's own event handling comes first and needs no call; the libraries'
  // hooks follow in their order.
  if (STARTUP_PreTranslateMessage(static_cast<MSG*>(message))) return TRUE;
  // The first hook that returns nonzero takes the message, and the later ones do not see it.
  if (ORVUTLRC_PreTranslateMessage(message)) return TRUE;
  if (ORVDLG_PreTranslateMessage(static_cast<MSG*>(message))) return TRUE;
  return FALSE;
}

bool CEngrApp::OnIdle(int count) {
  // The libraries' idle calls run only in a round in which the base class returns false.
  if (framework::Application::OnIdle(count)) return true;
  ORVDLG_OnIdle();
  ORVUTLRC_OnIdle();
  HELPER_OnIdle();
  return false;
}

// The result tells whether a pane host was there to take the request, not whether the pane is now
// visible.
int CEngrApp::ShowGraphPane(bool show) {
  if (!m_pPaneHost) return 0;
  m_pPaneHost->ShowPane(PANE_GRAPH_VIEW, show);
  return 1;
}

int CEngrApp::ShowDataPane(bool show) {
  if (!m_pPaneHost) return 0;
  m_pPaneHost->ShowPane(PANE_DATA_VIEW, show);
  return 1;
}

std::string CEngrApp::GetDefaultPath() const {
  char buffer[260] = {};
  HDWSETUP_GetDefaultPath(buffer, sizeof buffer);
  return buffer;
}

// The id plays no part: a command counts as enabled as soon as there is a main window. Update
// handlers add their own conditions to this.
BOOL CEngrApp::IsCommandEnabled(int) const { return MainWindow() ? TRUE : FALSE; }

// The setup value is a prohibition: 0 allows the display, any other number forbids it.
BOOL CEngrApp::IsDisplayAllowed() const {
  return orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_NO_DISPLAY)) == 0 ? TRUE : FALSE;
}

// Can be called from another thread, because the queued call runs later in the thread of the
// application object, where widgets may be touched.
void CEngrApp::PostLaserValues() {
  QCoreApplication* core = QCoreApplication::instance();
  if (!core) return;
  QMetaObject::invokeMethod(
      core,
      [] {
        // Looked up again when the call runs, as the application or its window may have gone while
        // it was queued.
        CEngrApp* app = CEngrApp::Current();
        if (!app || !app->MainWindow()) return;
        SendLaserValues(app->MainWindow());
      },
      Qt::QueuedConnection);
}
