#pragma once

// The Output sheet's beam correction page: the X and Y offsets in mm of the
// Floor and Middle beams, kept in the setup's "ValveXYCorrectionMM".

#include <array>

#include "framework/property_sheet.h"
#include "orv/export.h"

class ORV_EXPORT CValveCorrection : public framework::PropertyPage {
 public:
  static constexpr double kMaxCorrectionMM = 20.0;

  CValveCorrection();

  void DoDataExchange(framework::DataExchange& dx) override;
  // Writes the values the controls gave: the sheet's OK and Apply.
  bool OnApply() override;

  const std::array<double, 4>& Corrections() const { return m_dbCorrection; }

 private:
  // Floor X, Floor Y, Middle X, Middle Y.
  std::array<double, 4> m_dbCorrection = {};
};

// 20.0 or more, and what is not a number, become 20.0.
ORV_EXPORT double ClampBeamCorrection(double mm);
