#include "views/output_pages.h"

#include "uires/resource_ids.h"

// HOOK: the engrave page and the two calibration pages are plain template
// pages until their classes are there; each line below then makes its class.
COutputPages::COutputPages(CScreenView*)
    : m_pEngrave(std::make_unique<framework::PropertyPage>(uires::IDD_ENGRAVE_PAGE)),
      m_pCalibration(std::make_unique<framework::PropertyPage>(uires::IDD_CALIBRATION_PAGE)),
      m_pValveCorrection(std::make_unique<framework::PropertyPage>(uires::IDD_BEAM_CORRECTION_PAGE)) {}

COutputPages::~COutputPages() = default;

void COutputPages::AddTo(framework::PropertySheet& sheet, bool calibration) {
  if (m_pEngrave) sheet.AddPage(m_pEngrave.release());
  if (!calibration) return;
  if (m_pCalibration) sheet.AddPage(m_pCalibration.release());
  if (m_pValveCorrection) sheet.AddPage(m_pValveCorrection.release());
}
