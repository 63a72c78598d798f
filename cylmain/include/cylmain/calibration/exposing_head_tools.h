#pragma once

// The exposing-head tools: shutter, optical switch, a lens move and the head
// calibration on a repeat, done by the tool library. While the dialog is up
// its repeat edit is the calibration circumference.

#include "cylmain/output/callback_context.h"
#include "orv/export.h"
#include "orv/wintypes.h"
#include "orvgui/uni_dialog.h"

class ORV_EXPORT CExposingHeadTools : public CUniDialog, public IHeadCalibrationTarget {
 public:
  explicit CExposingHeadTools(QWidget* parent = nullptr);
  ~CExposingHeadTools() override;

  // "OPHEAD"/"Distance" = steps; with show the steps field too. The progress
  // callback calls it when the tool library reports the calibration.
  void SetCalibrationSteps(DWORD steps, BOOL show) override;
  // What the dialog hands the tool library as the callback's context.
  void* CallbackContext();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void OnShutter();
  void OnOpticalSwitch();
  void OnMoveTo();
  void OnCalibrate();
  // Shutter closed and optical switch off; false when either failed (its
  // error pending).
  bool SwitchOff();
};
