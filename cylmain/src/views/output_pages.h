#pragma once

// The pages of the Output sheet, made when the sheet is and handed to it
// only when the output may go ahead; the ones never handed over end here.

#include <memory>

#include "framework/property_sheet.h"

class CScreenView;

class COutputPages {
 public:
  explicit COutputPages(CScreenView* view);
  ~COutputPages();
  COutputPages(const COutputPages&) = delete;
  COutputPages& operator=(const COutputPages&) = delete;

  // The engrave page, and in calibration mode the calibration and the
  // valve-correction page; the sheet owns them from then on.
  void AddTo(framework::PropertySheet& sheet, bool calibration);

 private:
  std::unique_ptr<framework::PropertyPage> m_pEngrave;
  std::unique_ptr<framework::PropertyPage> m_pCalibration;
  std::unique_ptr<framework::PropertyPage> m_pValveCorrection;
};
