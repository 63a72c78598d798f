#pragma once

// The exposing engine: a multi-valve engine whose head carries 160 or 256
// channels and which lowers the speed when the pulse frequency would be too
// high. Here only as a base of the flexo engine.

#include "engines/multibeam/multibeam_the_files.h"

class ORV_EXPORT CWemTheFiles : public CMultibeamTheFiles {
 public:
  CWemTheFiles();
  ~CWemTheFiles() override;

  BOOL CheckPLLPulseFrequence(double circumferenceMM, DWORD pulses) override;
  BOOL FinishEngraving() override;
  virtual DWORD GetMaxDrumRpm();

  // The speed in m/s that keeps the pulse frequency within the limit, cut to
  // hundredths; the limit counts in whole kHz.
  static double ReducedSpeedMS(DWORD limitHz, double circumferenceMM, DWORD pulses);
};
