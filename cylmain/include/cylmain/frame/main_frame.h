#pragma once

// The main window of the operator application: toolbar, status bar, the
// 5-second machine status check, the output and machine commands, saving,
// dropped files, command help, the question before closing, and the title.

#include <QString>
#include <string>
#include <vector>

#include "cylmain/frame/shaded_frame.h"
#include "orv/export.h"
#include "orv/wintypes.h"
#include "winsys/gdi.h"

class CEngrDoc;
class CAlertLine;
class CToolBarEx;
class QStatusBar;

constexpr int TIMER_SYSTEM_STATUS = 2001;
constexpr uint32_t kSystemStatusPeriodMs = 5000;

// The engine calls of the status timer; tests give their own.
struct SSystemStatusCalls {
  BOOL (*checkForPause)();
  BOOL (*isEngraving)();
  BOOL (*pauseEngraving)();
  BOOL (*enableContinue)();
};
ORV_EXPORT const SSystemStatusCalls& EngineStatusCalls();

class ORV_EXPORT CMainFrame : public CShadedFrame {
 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Menu, accelerators, toolbar, status bar and the status timer from the
  // resources of the given id; FALSE when a part cannot be made.
  BOOL LoadFrame(int resourceId);

  // String 61219, with "(singlebeam)" in the 8-bit single-beam mode.
  static QString MainTitle();

  void OnTimer(int id) override;
  // The status timer's one round.
  void OnSystemStatusTimer();
  void SetStatusCalls(const SSystemStatusCalls* calls) { statusCalls_ = calls ? calls : &EngineStatusCalls(); }
  void OnOutputStart();
  void OnGoStartPosition();
  void OnSaveScreen();
  // Only the first name counts; 85 when the document refuses it, one box
  // naming the file when the job holds it already.
  void OnDropFiles(const std::vector<std::string>& names);
  // The help id for F1 and Shift+F1 when the command gave none.
  DWORD CommandHelpId() const;

  CToolBarEx* ToolBarEx() const { return toolBar_; }
  QStatusBar* StatusBarWindow() const { return statusBar_; }
  // The failures in force, in the status bar.
  CAlertLine* AlertLine() const { return alertLine_; }
  bool StatusMessageShown() const { return m_bStatusMessageShown != 0; }
  // Lets the status timer show message 4914 again.
  void ClearStatusMessageShown() { m_bStatusMessageShown = 0; }

 protected:
  QString GetTitleSuffix() const override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RegisterCommands();
  CEngrDoc* CurrentDocument() const;
  // The document's screen views start the output; its graph views copy.
  void EngraveInScreenViews();
  void CopyGraphPicture();
  bool HasGraphPicture() const;
  // Asks the question of a changed job; false when the operator cancelled.
  bool AskSaveChanges();
  // One function of the service library with the main window and the
  // application; its pending error is shown when it fails.
  BOOL RunService(BOOL (*service)(HWND, DWORD, void*, const char*));

  BYTE m_bFrameBytes[2] = {0, 0};
  BYTE m_bStatusMessageShown = 0;
  const SSystemStatusCalls* statusCalls_ = &EngineStatusCalls();
  CToolBarEx* toolBar_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  CAlertLine* alertLine_ = nullptr;
};
