/*
 * Edits four correction values in mm on a property page and keeps them in a custom setup array.
 * Values are limited on loading and again after each exchange, so OnApply stores limited ones.
 */
#include "cylmain/calibration/valve_correction.h"

#include <cmath>
#include <limits>

#include "rigsetup/rigsetup.h"
#include "uires/resource_ids.h"

using namespace uires;

namespace {

constexpr const char* kArray = "ValveXYCorrectionMM";
constexpr int kEdits[4] = {IDC_FLOOR_X, IDC_DISTORTION_OR_FLOOR_Y, IDC_MIDDLE_X, IDC_MIDDLE_Y};

}  // namespace

double ClampBeamCorrection(double mm) {
  // NaN needs its own test because NaN >= limit is false. There is no lower limit here: -5 stays
  // -5.
  return std::isnan(mm) || mm >= CValveCorrection::kMaxCorrectionMM ? CValveCorrection::kMaxCorrectionMM : mm;
}

CValveCorrection::CValveCorrection() : framework::PropertyPage(IDD_BEAM_CORRECTION_PAGE) {}

void CValveCorrection::DoDataExchange(framework::DataExchange& dx) {
  if (!dx.Saving()) {
    for (int i = 0; i < 4; ++i) {
      // A stored NaN becomes the maximum, compares unequal to itself and so is written back.
      const double stored = HDWSETUP_GetCustomArray(kArray, i);
      m_dbCorrection[i] = ClampBeamCorrection(stored);
      // A value out of range is set right where it is kept, too.
      if (!(m_dbCorrection[i] == stored)) HDWSETUP_SetCustomArray(kArray, i, m_dbCorrection[i]);
    }
  }
  for (int i = 0; i < 4; ++i)
    dx.Double(kEdits[i], m_dbCorrection[i], -std::numeric_limits<double>::max(),
              std::numeric_limits<double>::max(), "%.3lf");
  for (double& value : m_dbCorrection) value = ClampBeamCorrection(value);
}

bool CValveCorrection::OnApply() {
  for (int i = 0; i < 4; ++i) HDWSETUP_SetCustomArray(kArray, i, m_dbCorrection[i]);
  return framework::PropertyPage::OnApply();
}
