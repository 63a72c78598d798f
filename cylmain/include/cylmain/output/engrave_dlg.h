#pragma once

// The page of the Output sheet from which an output runs: it waits for the
// pattern data, runs the engine (repeating when asked), shows the engine's
// progress, supervises the lasers and the suction on a timer and passes
// Pause, Continue and Cancel on to the engine.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "cylmain/output/callback_context.h"
#include "cylmain/output/output_seams.h"
#include "cylmain/settings/ini_data.h"
#include "framework/property_sheet.h"
#include "framework/timers.h"
#include "orv/export.h"
#include "orv/stopwatch.h"
#include "orv/wintypes.h"

class CEngrDoc;
class CLEDGroup;
class CLedButton;
class CProgress;
class CProgressCtrlX;
struct SDataPacket;

// Values the Output pages share for the program's life.
struct ORV_EXPORT SOutputGlobals {
  CStopWatch runWatch;         // restarted by OK and by Continue
  bool captionUpper = false;   // the test output's caption toggle
  bool suctionWarned = false;  // 4940 shown until the condition clears
  bool laserWarned = false;    // 4941 shown until the alarm clears
};
ORV_EXPORT SOutputGlobals& OutputGlobals();

namespace engrave {

constexpr int kTimerNormal = 1300;
constexpr uint32_t kTimerNormalMs = 1000;
constexpr int kTimerTest = 1200;
constexpr uint32_t kTimerTestMs = 400;
constexpr int kWaitRounds = 10801;
constexpr uint64_t kStaleMs = 10000;

// Which of the three lasers the valves use (count and start offset).
ORV_EXPORT std::array<bool, 3> ActiveLasers(int valveCount, int startOffset);

struct LaserVerdict {
  int ledState;  // 0 off, 1 good, 2 warning, 3 error
  bool alarm;
};
// One active laser: the data word's alarm bits and, when controlled, the
// actual value against the set-point; with set-point 0 the LED keeps
// previousState.
ORV_EXPORT LaserVerdict JudgeLaser(const SDataPacket& packet, int laser, bool controlled, double errorFactor,
                                   double warningFactor, int previousState);

// The laser's control value as a bar position 0..100.
ORV_EXPORT int ControlBarPosition(int16_t control);

// The remaining time (minutes) left after done of total rows.
ORV_EXPORT double RemainingMinutes(DWORD done, DWORD total, double jobMinutes);
struct TimeParts {
  int hours, minutes, seconds;
};
ORV_EXPORT TimeParts SplitMinutes(double minutes);
// The 7-cell remaining display ("h:mm:00") and the 5-cell finish ("hh:mm")
// of now plus the parts.
ORV_EXPORT std::string RemainingText(const TimeParts& parts);
ORV_EXPORT std::string FinishText(const TimeParts& parts, std::time_t now);

}  // namespace engrave

class ORV_EXPORT CEngraveDlg : public framework::PropertyPage, public framework::TimerHost, public IEngraveProgress {
 public:
  // document nullptr: the application's active document.
  explicit CEngraveDlg(CEngrDoc* document = nullptr);
  ~CEngraveDlg() override;

  // Tests hand in their own; both must outlive the page.
  void SetEngine(IOutputEngine* engine) { m_pEngine = engine ? engine : &LibraryEngine(); }
  void SetPowerControl(PowerControl* power) { m_pPower = power ? power : &SystemPowerOff(); }

  bool OnInitDialog() override;
  void DoDataExchange(framework::DataExchange& dx) override;
  bool OnSetActive() override;
  void OnOK() override;
  void OnCancel() override;
  // In a pause the machine stands already: Escape and the close ask first.
  bool OnQueryCancel() override;
  void OnTimer(int id) override;

  void OnPause();
  void OnContinue();
  void OnDisplay();
  void OnReferenceAfterEngrave();
  void OnStartPositionDone();

  // ---- the engine's progress codes
  void ShowCurrentFile(int index) override;
  void SetHeadPosition(double mm) override;
  void ShowRowsDone(DWORD done) override;
  void SetRowsTotal(DWORD total) override;
  void OnEngineMessage(DWORD code) override;
  void EnablePauseButton(BOOL enable) override;
  void EnableContinueButton(BOOL enable) override;

  void SetRunActive(BOOL active) { m_bRunActive = active; }
  BOOL IsRunActive() const { return m_bRunActive; }
  BOOL IsCancelled() const { return m_bCancelled; }
  bool IsPaused() const { return m_bPaused; }
  double RemainingTime() const { return m_dbRemainingTime; }
  CProgress* DrumProgress() const { return m_pDrumProgress; }
  bool IsLaserDataStale() const { return m_bLaserDataStale != 0; }
  int FileCount() const { return m_nFileCount; }
  const char* RemainingDisplay() const;
  const char* FinishDisplay() const;

 private:
  struct SFileTime {
    char szPath[264];
    double dbMinutes;
  };

  CEngrDoc* Document() const;
  void BuildFileTable();
  double MinStartValue() const;
  void ShowTimes(double minutes);
  void RefreshLasers(const SDataPacket& packet, bool* alarm);
  void SuperviseSuction();
  void OnAlarmState(bool alarm);
  bool WaitForPatternData();
  void RunLoop(CEngraveSetup& setup);
  void AutoPowerOff();
  void SwitchLaserPower(BOOL on);
  void ShowPendingError();
  // A failed run's error; the operator's own stop as a notice of what it is.
  void ShowRunEnd();
  void SetSheetOkEnabled(bool enable);
  void HideForTestOutput();
  void HideLaserGroup();
  void SavePosition();

  CEngrDoc* m_pDoc;
  IOutputEngine* m_pEngine;
  PowerControl* m_pPower;
  std::vector<SFileTime> m_FileTable;
  WORD m_nFileCount = 0;
  WORD m_nCurrentFile = 0;
  std::unique_ptr<CLEDGroup> m_pHours;
  std::unique_ptr<CLEDGroup> m_pMinutes;
  BOOL m_bRunActive = 0;
  BOOL m_bCancelled = 0;
  bool m_bPaused = false;
  bool m_bStopAsked = false;  // Cancel during this run
  bool m_bStopBySessionEnd = false;  // that Cancel came from a session end
  double m_dbRemainingTime = 0.0;
  std::time_t m_StartTime = 0;
  CProgress* m_pDrumProgress = nullptr;
  CINIData m_Center{"Settings", "Center", "1"};
  BYTE m_bInPause = 0;
  BYTE m_bInContinue = 0;
  BYTE m_bInCancel = 0;
  BYTE m_bInOK = 0;
  BYTE m_bStatusMessageShown = 0;
  double m_dbStartPosition = 0.0;
  int m_nReferenceFirst = 0;
  int m_nDrumType = 0;
  bool m_bTestOutput = false;
  std::array<BYTE, 3> m_bLaserControlled{1, 1, 1};
  std::array<CProgressCtrlX*, 3> m_pLaserBars{};
  CProgressCtrlX* m_pMissedBar = nullptr;
  CProgressCtrlX* m_pBufferBar = nullptr;
  std::array<CLedButton*, 3> m_pLaserLeds{};
  CLedButton* m_pSuctionLed = nullptr;
  BYTE m_bLaserDataStale = 0;
  double m_dbWarningFactor = 0.9;
  double m_dbErrorFactor = 0.8;
  double m_dbSuctionStartTime = 30.0;
};
