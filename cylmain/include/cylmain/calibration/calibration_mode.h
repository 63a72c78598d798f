#pragma once

// The Output sheet's calibration page: passes and their change distance,
// the lasers in use and the lens calibration steps.

#include <memory>

#include "cylmain/calibration/exposing_head_tools.h"
#include "cylmain/calibration/laser_selection.h"
#include "framework/property_sheet.h"
#include "orv/export.h"
#include "orv/wintypes.h"

class CEngrApp;

class ORV_EXPORT CCalibrationMode : public framework::PropertyPage {
 public:
  CCalibrationMode();
  ~CCalibrationMode() override;

  bool OnInitDialog() override;
  void DoDataExchange(framework::DataExchange& dx) override;
  // Writes the values the controls gave: the sheet's OK and Apply.
  bool OnApply() override;

  BYTE Repetitions() const { return m_bRepetitions; }
  SValveRun ValveRun() const { return {m_nValveCount, m_nFirstValve}; }

 private:
  void LoadSettings();
  void OnLaserClicked();

  BYTE m_bRepetitions = 1;
  double m_dbChangeDistance = 0.0;
  int m_nValveCount = 0;
  int m_nFirstValve = 0;
  DWORD m_dwFocusDistanceSteps = 0;
  CEngrApp* m_pApp = nullptr;
  int m_bContour = 0;
  int m_bMiddle = 0;
  int m_bFloor = 0;
  // Never shown: it stores the steps as the tools dialog does.
  std::unique_ptr<CExposingHeadTools> m_pTools;
};
