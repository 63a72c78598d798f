// The application's start-up and exit, in the order the libraries need.

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "burnjob/burnjob.h"
#include "cylmain/app/engr_app.h"
#include "cylmain/app/session_end.h"
#include "cylmain/calibration/my_dialog.h"
#include "cylmain/controls/edit_hook.h"
#include "cylmain/frame/mdi_splitter.h"
#include "cylmain/frame/main_frame.h"
#include "cylmain/job/data_view.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/output/callback_context.h"
#include "cylmain/panel/disp_vesk.h"
#include "cylmain/views/graph_view.h"
#include "cylmain/views/screen_view.h"
#include "cylmain/settings/ini_data.h"
#include "cylmain/settings/setup_notices.h"
#include "faultbook/faultbook.h"
#include "framework/uires_resources.h"
#include "iocards/iocards.h"
#include "orv/appkey.h"
#include "orv/convert.h"
#include "orv/number_text.h"
#include "pickwin/pickwin.h"
#include "rigsetup/rigsetup.h"
#include "servicepad/servicepad.h"
#include "rigstatus/rigstatus.h"
#include "splashwin/splashwin.h"
#include "uires/uires.h"
#include "winaid/winaid.h"
#include "winsys/winsys.h"

namespace {

constexpr int SETUP_LASER_DATA_BYTE = 93;
constexpr DWORD INFO_TEXT = 3019;
constexpr int kMainMenuUtilities = 3;
constexpr int kMainMenuView = 4;
constexpr int kPowerLaserDefault = 200;
constexpr int kSetPointLogLimit = 255;
constexpr uint32_t kExitPumpStepMs = 100;
constexpr int kMaximiseSettleMs = 1000;

void DispatchWaitingMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

int LimitedSetting(const char* key) {
  return std::min(winsys::GetProfileInt("Settings", key, kPowerLaserDefault), kSetPointLogLimit);
}

// A failing outside component is shown and logged; the step around it goes on.
template <typename Step>
void Guarded(const char* where, Step step) {
  try {
    step();
  } catch (const CTesmoException& error) {
    ORVERROR_WriteToLOGFile("CEngrApp --- %s: %s\n", where, error.what());
    faultbook::ShowText(faultbook::MessageKind::Error, error.what(), "", MB_OK);
  } catch (const std::exception& error) {
    ORVERROR_WriteToLOGFile("CEngrApp --- %s: component error: %s\n", where, error.what());
    faultbook::ShowText(faultbook::MessageKind::Error, std::string("Component error: ") + error.what(), "", MB_OK);
  }
}

}  // namespace

BOOL CEngrApp::InitInstance() {
  SetRegistryKey(kOrvRegistryKey);
  m_CmdInfo = CLyxCommandLineInfo{};
  m_CmdInfo.ParseCommandLine(m_Arguments);
  ORVERROR_WriteToLOGFile("CEngrApp --- InitInstance\n");

  // Every dialog, menu, string, toolbar and bitmap below comes from the resource module.
  m_pResources = std::make_unique<framework::UiresResources>();
  framework::SetResources(m_pResources.get());

  QFont font = QApplication::font();
  if (font.pixelSize() > 0)
    font.setPixelSize(std::max(1, font.pixelSize() / 2));
  else
    font.setPointSize(std::max(1, font.pointSize() / 2));
  m_Font = font;

  DispatchWaitingMessages();
  SetAppRegistryKey(kOrvRegistryKey);
  HDWSETUP_InitDefaultList();

  {
    CINIData splash("STARTUP", "SplashScreen", "1");
    if (orv::ToInt<int>(splash.GetDouble()) != 0) {
      char version[101] = {};
      HDWSETUP_GetVersionInfo(version, 100);
      STARTUP_ShowStartupWithDefaultBitmap("Veldmark Vodazedudivu", version);
    }
  }

  m_pEditHook = std::make_unique<CEditHook>(false);
  m_pFullScreen = std::make_unique<CINIData>("STARTUP", "FullScreen", "1");
  m_pSpecial = std::make_unique<CINIData>("DEBUG", "Special", "0");
  m_nEmulation = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_EMULATION));
  // The profile holds no recent-file list here: no menu shows one.

  m_pMainFrame = std::make_unique<CMainFrame>();
  if (!m_pMainFrame->LoadFrame(uires::IDR_MAINFRAME)) {
    m_pMainFrame.reset();
    return FALSE;
  }
  m_pMainFrame->SetFrameTitle(CMainFrame::MainTitle());
  m_pMainFrame->Router().SetGuard([this](int id) { return AllowsCommand(id); });
  SetMainWindow(m_pMainFrame.get());
  CreateOperatorPanel();
  m_pMainFrame->setAcceptDrops(true);

  BOOL result = SoftwareStep();
  if (result) result = HardwareStep();
  // Once the splash is gone: a damaged setup file was replaced in part.
  ShowSetupFileNotice();

  Guarded("InitInstance", [this] { CreateComponent(); });
  RestoreWindowPosition();
  LogLaserSetPoints();
  StartLaserMonitor();
  if (m_CmdInfo.m_bPowerRecovery) AskPowerRecovery();
  return result;
}

BOOL CEngrApp::SoftwareStep() {
  ORVERROR_SetLanguage(HDWSETUP_GetLanguage());
  ORVDLG_InitDLL(0);
  ORVUTLRC_InitDLL(0);
  OpenFirstDocument();

  char device[31] = {};
  HDWSETUP_GetDevice(device, 30);
  m_InitBlock.bEmulation = orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_EMULATION)) != 0 ? 1 : 0;
  m_InitBlock.pfnHdwCallback = &TestCallback;
  if (!ORVLYXIO_InitLyxioSoftware(&m_InitBlock)) {
    HDWGUI_DeleteAllHDWInfo();
    STARTUP_HideStartup();
    ORVERROR_ShowError();
    return FALSE;
  }
  ShowDataPane(true);
  if (orv::ToInt<int16_t>(m_pFullScreen->GetDouble()) == 1) {
    m_pMainFrame->showMaximized();
    // A display without a window manager leaves a window it was asked to
    // maximise at its size: once the manager had its time, the window takes
    // the screen's room itself.
    QTimer::singleShot(kMaximiseSettleMs, m_pMainFrame.get(), [frame = m_pMainFrame.get()] {
      const QScreen* screen = frame->screen();
      if (!screen || !frame->isMaximized()) return;
      const QRect room = screen->availableGeometry();
      if (frame->frameGeometry().width() >= room.width() * 9 / 10) return;
      frame->setGeometry(room);
      // Still maximised for the window and for the state it stores.
      frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
    });
  } else
    m_pMainFrame->show();
  // Without a window manager nobody else gives the new window the keyboard:
  // the accelerators (F1, Ctrl+F2, ...) would do nothing until a click.
  m_pMainFrame->activateWindow();
  TrimMenu();
  return TRUE;
}

BOOL CEngrApp::HardwareStep() {
  STARTUP_HideStartup();
  m_pMainFrame->update();
  if (!ORVLYXIO_InitLyxioHardware()) {
    ORVERROR_ShowError();
    return FALSE;
  }
  return TRUE;
}

void CEngrApp::OpenFirstDocument() {
  m_pDocument = std::make_unique<CEngrDoc>();
  m_pDocument->OnNewDocument();
  m_pMainFrame->SetDocument(m_pDocument.get());
  // The frame registers itself as the pane host.
  auto* frame = new CMDISplitter(*this);
  auto* screenView = new CScreenView;
  auto* dataView = new CDataView;
  auto* graphView = new CGraphView;
  m_pDocument->AddView(screenView);
  m_pDocument->AddView(dataView);
  m_pDocument->AddView(graphView);
  m_pMainFrame->SetFrame(frame);
  frame->OnCreateClient(screenView, dataView, graphView);
  for (framework::View* view : m_pDocument->Views()) view->OnInitialUpdate();
  m_pMainFrame->OnUpdateFrameTitle();
}

void CEngrApp::TrimMenu() {
  // Menu 2 without its View popup; the actions stay, so the keys still work.
  const uires::MenuTemplate& menu = uires::MainMenu();
  std::vector<uires::MenuItem> popups(menu.items, menu.items + menu.itemCount);
  if (popups.size() > kMainMenuView) popups.erase(popups.begin() + kMainMenuView);
  const uires::MenuTemplate trimmed{menu.id, popups.data(), popups.size()};
  QMenuBar* bar = m_pMainFrame->menuBar();
  bar->clear();
  m_pMainFrame->Actions().BuildMenuBar(bar, trimmed);
  const QList<QAction*> top = bar->actions();
  if (top.size() <= kMainMenuUtilities) return;
  QMenu* utilities = top[kMainMenuUtilities]->menu();
  if (!utilities) return;
  for (QAction* item : utilities->actions()) {
    if (item->data().isValid() && item->data().toInt() == uires::ID_UTIL_REPEAT_POSITION) {
      utilities->removeAction(item);
      break;
    }
  }
}

void CEngrApp::RestoreWindowPosition() {
  if (!m_pMainFrame) return;
  int x = winsys::GetProfileInt("FrameWnd", "PX", 0);
  int y = winsys::GetProfileInt("FrameWnd", "PY", 0);
  if (x == 0 || y == 0) return;
  // A stored place off the screen (another monitor, damaged value) would hide the window.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() - m_pMainFrame->width() + 1));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() - m_pMainFrame->height() + 1));
  }
  m_pMainFrame->move(x, y);
  m_pMainFrame->raise();
}

void CEngrApp::LogLaserSetPoints() {
  const int dataByte = std::min(orv::ToInt<int>(HDWSETUP_GetSetupValue(SETUP_LASER_DATA_BYTE) * 10), kSetPointLogLimit);
  ORVERROR_WriteToLOGFile("Sollwerte f\xC3\xBCr AnalogRack: %d %d %d %d \n", LimitedSetting("PowerLaser1"),
                          LimitedSetting("PowerLaser2"), LimitedSetting("PowerLaser3"), dataByte);
}

void CEngrApp::StartLaserMonitor() {
  m_LaserMonitor.m_bRun = true;
  m_LaserMonitor.m_Done.Signal();
  m_LaserMonitorThread.Start(*this, m_MonitorOptions);
}

void CEngrApp::AskPowerRecovery() {
  if (m_PowerRecoveryPrompt) {
    StorePowerRecoveryDistance(m_PowerRecoveryPrompt());
    return;
  }
  CMyDialog dialog(MainWindow());
  dialog.DoModal();
  // A session end closed the question: nobody gave a distance.
  if (const CSessionEnd* end = CSessionEnd::Current(); end && end->Requested()) return;
  StorePowerRecoveryDistance(dialog.Distance().toStdString());
}

BOOL CEngrApp::StorePowerRecoveryDistance(const std::string& text) {
  if (orv::TrimBlanks(text).empty()) return FALSE;
  const std::optional<double> distance = orv::ParseNumber<double>(text);
  if (!distance) {
    // A text that is no number would be taken for 0 mm or worse by the engine.
    faultbook::ShowText(faultbook::MessageKind::Error,
                        "The distance \"" + text + "\" is not a number; nothing was stored.", "", MB_OK);
    return FALSE;
  }
  if (*distance == 0.0) return FALSE;
  winsys::WriteProfileInt("Settings", "RecoverFromPowerFailure", 1);
  winsys::WriteProfileString("Settings", "RecoverFromPowerFailureDistance", text);
  return TRUE;
}

void CEngrApp::CreateOperatorPanel() {
  // Without a parent of its own: the Display command gives it its owner, and
  // it outlives the main window.
  m_pOperatorPanel = std::make_unique<CDispVesk>();
}

void CEngrApp::CreateComponent() { m_Component.Create(); }

void CEngrApp::ReleaseComponent() { m_Component.Release(); }

void CEngrApp::DestroyMainWindow() {
  if (!m_pMainFrame && !m_pDocument) return;
  if (m_pDocument) m_pDocument->OnCloseDocument();
  // The views go with the window, before the document they show.
  if (m_pMainFrame) m_pMainFrame->SetDocument(nullptr);
  if (m_pOperatorPanel) m_pOperatorPanel->setParent(nullptr, m_pOperatorPanel->windowFlags());
  m_pMainFrame.reset();
  m_pDocument.reset();
  SetMainWindow(nullptr);
}

void CEngrApp::StopLaserMonitor() {
  m_LaserMonitor.RequestStop();
  const std::string text = uires::FindString(uires::IDS_SHUTTING_DOWN) ? uires::FindString(uires::IDS_SHUTTING_DOWN) : "";
  const DWORD handle = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, INFO_TEXT, text.c_str());
  HDWGUI_ShowHDWInfo(handle, INFO_TEXT, text.c_str());
  // Pumping while waiting: the monitor's last laser-values notice is queued to this thread.
  while (m_LaserMonitorThread.IsRunning() && !m_LaserMonitorThread.HasEnded()) {
    DispatchWaitingMessages();
    winsys::Sleep(kExitPumpStepMs);
    // On virtual time the sleep returns at once; the real thread still needs real time.
    m_LaserMonitor.m_Done.Wait(std::chrono::milliseconds(1));
  }
  m_LaserMonitorThread.Stop();
  Guarded("ExitInstance", [this] { ReleaseComponent(); });
  HDWGUI_HideHDWInfo(handle);
}

int CEngrApp::ExitInstance() {
  DestroyMainWindow();
  winsys::WriteProfileInt("Settings", "RecoverFromPowerFailure", 0);
  StopLaserMonitor();
  ORVLYXIO_ClearLyxio();
  CARDTarn_DeleteCardObjects();
  OnIdle(1);
  HDWGUI_DeleteAllHDWInfo();
  HDWSETUP_CleanUpDLL();
  ORVERROR_CleanUpDLL();
  ORVERROR_EnableWriteToTRView(0);
  return 0;
}
