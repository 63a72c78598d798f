#pragma once

// The operator application's application object: the members the engine and
// the laser monitor share with the GUI, the pane and help answers the other
// windows ask for, and the hooks the engine runs while it pumps.

#include <QEvent>
#include <QFont>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "burnjob/engrave_records.h"
#include "cylmain/app/command_line_info.h"
#include "cylmain/app/fan_stop_timer.h"
#include "cylmain/app/notify_registry.h"
#include "cylmain/app/pane_host.h"
#include "cylmain/component/component_holder.h"
#include "cylmain/lasers/laser_monitor.h"
#include "framework/application.h"
#include "orv/export.h"
#include "orv/hoststate.h"
#include "orv/wintypes.h"

class CDispVesk;
class CEditHook;
class CEngrDoc;
class CINIData;
class CMainFrame;
class QWidget;

namespace framework {
class UiresResources;
}

// Sent to the main window and all its descendants when the laser values
// changed (the engine at the start of each file, the laser monitor).
constexpr int WM_LASERVALUES = 0x400 + 1000;
ORV_EXPORT QEvent::Type LaserValuesEventType();

class ORV_EXPORT CEngrApp : public framework::Application {
 public:
  CEngrApp();
  ~CEngrApp() override;

  // The application object when it is a CEngrApp, else nullptr.
  static CEngrApp* Current();

  // ---- own virtual operations
  // Offered to the service library, which may ask; it answers 2 to anything.
  virtual int GetInterfaceLevel(int what) const;
  // Help file and language name for a HDWSETUP_GetLanguage number.
  virtual std::string GetHelpFileName(int language) const;
  virtual std::string GetLanguageName(int language) const;

  // ---- start-up and exit
  // The words after the program's name.
  void SetCommandLine(std::vector<std::string> arguments) { m_Arguments = std::move(arguments); }
  // Brings every library up, makes the main window and the document, starts
  // the laser monitor; FALSE when the software or the hardware failed.
  virtual BOOL InitInstance();
  // Stops the monitor and cleans the libraries up; call once after
  // InitInstance, whatever it returned.
  virtual int ExitInstance();
  // The main window with its document and views goes (after the loop ends or
  // a start-up failed); ExitInstance does it when nobody did.
  void DestroyMainWindow();
  // Help requests: there is no help viewer here, so each one says so in
  // one message naming the help file.
  virtual void WinHelp(DWORD data, UINT command);

  // The modal power-recovery question; returns the distance text entered.
  // Tests replace it.
  using PowerRecoveryPrompt = std::function<std::string()>;
  void SetPowerRecoveryPrompt(PowerRecoveryPrompt prompt) { m_PowerRecoveryPrompt = std::move(prompt); }
  // The monitor thread's options at start-up (tests give their own line).
  void SetLaserMonitorOptions(LaserMonitorOptions options) { m_MonitorOptions = std::move(options); }
  // Stores the distance after a power failure: a number other than 0 is
  // written, other text is refused with a message; FALSE when nothing was written.
  BOOL StorePowerRecoveryDistance(const std::string& text);

  CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
  CEngrDoc* Document() const { return m_pDocument.get(); }
  CDispVesk* OperatorPanel() const { return m_pOperatorPanel.get(); }
  // The outside component from start-up to exit (tests give it a factory).
  CComponentHolder& Component() { return m_Component; }
  const CLyxCommandLineInfo& CommandLine() const { return m_CmdInfo; }
  // The 230 bytes of the About box.
  static std::vector<char> AboutRecord();

  // ---- the framework hooks the engine forwards to
  virtual BOOL PreTranslateMessage(void* message);
  bool OnIdle(int count) override;

  // ---- operations of the other windows
  // 0 without a registered pane host.
  int ShowGraphPane(bool show);
  int ShowDataPane(bool show);
  std::string GetDefaultPath() const;
  void SetFullScreenState(int state) { m_nFullScreenState = state; }
  int FullScreenState() const { return m_nFullScreenState; }
  BOOL IsCommandEnabled(int commandId) const;
  BOOL IsDisplayAllowed() const;
  // An output runs, paused or not.
  bool IsRunGoingOn() const;
  // The guard of every command, whatever window gives it: during a run the
  // head moves, the machine's services, the job changes and a second Output
  // are refused with 2140 naming the command.
  bool AllowsCommand(int commandId) const;

  // The splitter frame registers itself for its life (nullptr unregisters).
  void SetPaneHost(IPaneHost* host) { m_pPaneHost = host; }
  IPaneHost* PaneHost() const { return m_pPaneHost; }
  // The one document registers itself for its life.
  void SetActiveDocument(CEngrDoc* document) { m_pActiveDocument = document; }
  CEngrDoc* GetActiveDocument() const { return m_pActiveDocument; }

  CNotifyRegistry& Notifications() { return m_Notifications; }

  // Full path of the help file of the setup language (handed to the dialogs).
  char* HelpFilePath() { return m_szHelpFilePath; }

  // Queues the laser-values notice to the GUI thread; callable from any thread.
  static void PostLaserValues();

  // ---- members shared with the engine and the laser monitor thread
  SENGRAVEINIT& InitBlock() { return m_InitBlock; }
  SHostState& HostState() { return m_HostState; }
  CLaserMonitorBlock& LaserMonitor() { return m_LaserMonitor; }
  // Started and stopped by the application's start-up and exit.
  CLaserMonitorThread& LaserMonitorThread() { return m_LaserMonitorThread; }
  // Started by the Output command; the sheet's end and the automatic power off arm it.
  CFanStopTimer& FanStopTimer() { return m_FanStopTimer; }

  QFont m_Font;
  std::unique_ptr<CINIData> m_pFullScreen;  // "STARTUP"/"FullScreen"
  std::unique_ptr<CINIData> m_pSpecial;     // "DEBUG"/"Special"
  std::unique_ptr<CEditHook> m_pEditHook;
  std::unique_ptr<CDispVesk> m_pOperatorPanel;
  int m_nEmulation = 0;
  // Last suction value of the Output page; the monitor thread logs it.
  std::atomic<WORD> m_wSuction{0};
  // An output is running; the monitor thread reads it.
  std::atomic<bool> m_bEngravingRunning{false};

 private:
  void RegisterCommands();
  BOOL SoftwareStep();
  BOOL HardwareStep();
  void OpenFirstDocument();
  void TrimMenu();
  void RestoreWindowPosition();
  void LogLaserSetPoints();
  void StartLaserMonitor();
  void StopLaserMonitor();
  void AskPowerRecovery();
  void CreateOperatorPanel();
  void CreateComponent();
  void ReleaseComponent();
  void OnAppAbout();
  void OnViewDisplay();
  void OnViewLaserHistory();
  void OnPanelCommand(int controlId);
  // F5 to F8 work while the modal panel has the focus.
  void SharePanelKeys(QWidget& window);

  std::vector<std::string> m_Arguments;
  CLyxCommandLineInfo m_CmdInfo;
  std::unique_ptr<framework::UiresResources> m_pResources;
  std::unique_ptr<CMainFrame> m_pMainFrame;
  std::unique_ptr<CEngrDoc> m_pDocument;
  PowerRecoveryPrompt m_PowerRecoveryPrompt;
  LaserMonitorOptions m_MonitorOptions;
  CComponentHolder m_Component;
  IPaneHost* m_pPaneHost = nullptr;
  CEngrDoc* m_pActiveDocument = nullptr;
  int m_nFullScreenState = 1;
  SENGRAVEINIT m_InitBlock;
  SHostState m_HostState;
  SHostHooks m_Hooks;
  CNotifyRegistry m_Notifications;
  CLaserMonitorBlock m_LaserMonitor;
  CLaserMonitorThread m_LaserMonitorThread;
  CFanStopTimer m_FanStopTimer;
  char m_szHelpFilePath[260] = {};
};
