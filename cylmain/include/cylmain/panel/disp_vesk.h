#pragma once

// The machine display: status lamps, operating hours, suction, the three
// laser powers with their resonator and water-flow lamps, and the buttons
// for suction, the engraving and repeat positions and the message
// confirmation. One object for the program's life; its window is up while
// it runs modally.

#include <array>
#include <memory>

#include "framework/timers.h"
#include "orvgui/uni_dialog.h"
#include "orv/wintypes.h"
#include "orv/export.h"

class CAirPreassureBar;
class CDispVeskButton;
class CLEDGroup;
class CProgressCtrlX;

class ORV_EXPORT CDispVesk : public CUniDialog, public framework::TimerHost {
 public:
  static constexpr int kTimerId = 500;
  static constexpr uint32_t kPeriodMs = 1000;

  explicit CDispVesk(QWidget* parent = nullptr);
  ~CDispVesk() override;

  // The buttons' handlers; the application forwards 358, 354, 423 and 361 here.
  void OnSuctionOn();
  void OnSuctionOff();
  void OnEngravePosition();
  void OnRepeatPosition();
  void OnConfirm();
  void OnTimer(int id) override;

  CDispVeskButton* Button(int id) const;
  CAirPreassureBar* SuctionBar() const;
  // laser 1 to 3
  CProgressCtrlX* LaserBar(int laser) const;
  CLEDGroup* OperatingHours() const { return m_pHours.get(); }
  bool IsLaserDataStale() const { return m_bLaserDataStale != 0; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void RegisterCommands();
  void Poll();
  void ShowClawLamp();
  void ShowLaserBars();
  void SetLaserBarColours(bool stale);
  // The machine's position calls of both buttons; false after the pending error was shown.
  bool MoveToPosition(bool repeatPosition, bool checkCircumference);
  bool MoveAllowed(int commandId) const;

  std::unique_ptr<CLEDGroup> m_pHours;
  BYTE m_bLaserDataStale = 0;
};
