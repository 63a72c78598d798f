/*
 * Builds the engrave, calibration and valve-correction pages up front and releases each into the
 * sheet on request, so that a page has one owner at a time.
 */
#include "views/output_pages.h"

#include "cylmain/calibration/calibration_mode.h"
#include "cylmain/calibration/valve_correction.h"
#include "cylmain/output/engrave_dlg.h"
#include "cylmain/views/screen_view.h"

COutputPages::COutputPages(CScreenView* view)
    : m_pEngrave(std::make_unique<CEngraveDlg>(view ? view->Document() : nullptr)),
      m_pCalibration(std::make_unique<CCalibrationMode>()),
      m_pValveCorrection(std::make_unique<CValveCorrection>()) {}

COutputPages::~COutputPages() = default;

void COutputPages::AddTo(framework::PropertySheet& sheet, bool calibration) {
  // release() leaves the pointer null, so a repeated call does not add a page twice.
  if (m_pEngrave) sheet.AddPage(m_pEngrave.release());
  if (!calibration) return;
  if (m_pCalibration) sheet.AddPage(m_pCalibration.release());
  if (m_pValveCorrection) sheet.AddPage(m_pValveCorrection.release());
}
