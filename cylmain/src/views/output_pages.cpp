#include "views/output_pages.h"

#include "cylmain/calibration/calibration_mode.h"
#include "cylmain/calibration/valve_correction.h"
#include "uires/resource_ids.h"

// HOOK: the engrave page is a plain template page until its class is there;
// its line below then makes its class.
COutputPages::COutputPages(CScreenView*)
    : m_pEngrave(std::make_unique<framework::PropertyPage>(uires::IDD_ENGRAVE_PAGE)),
      m_pCalibration(std::make_unique<CCalibrationMode>()),
      m_pValveCorrection(std::make_unique<CValveCorrection>()) {}

COutputPages::~COutputPages() = default;

void COutputPages::AddTo(framework::PropertySheet& sheet, bool calibration) {
  if (m_pEngrave) sheet.AddPage(m_pEngrave.release());
  if (!calibration) return;
  if (m_pCalibration) sheet.AddPage(m_pCalibration.release());
  if (m_pValveCorrection) sheet.AddPage(m_pValveCorrection.release());
}
