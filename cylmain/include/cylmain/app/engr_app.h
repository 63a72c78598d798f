#pragma once

// The operator application's application object: the members the engine and
// the laser monitor share with the GUI, the pane and help answers the other
// windows ask for, and the hooks the engine runs while it pumps.

#include <QEvent>
#include <QFont>
#include <atomic>
#include <memory>
#include <string>

#include "burnjob/engrave_records.h"
#include "cylmain/app/fan_stop_timer.h"
#include "cylmain/app/notify_registry.h"
#include "cylmain/app/pane_host.h"
#include "cylmain/lasers/laser_monitor.h"
#include "framework/application.h"
#include "orv/export.h"
#include "orv/hoststate.h"
#include "orv/wintypes.h"

class CEditHook;
class CEngrDoc;
class CINIData;
class QWidget;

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
  std::unique_ptr<QWidget> m_pOperatorPanel;
  int m_nEmulation = 0;
  // Last suction value of the Output page; the monitor thread logs it.
  std::atomic<WORD> m_wSuction{0};
  // An output is running; the monitor thread reads it.
  std::atomic<bool> m_bEngravingRunning{false};

 private:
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
