#pragma once

// The glazing engine: rows zoomed to the engraving resolution and kept at one
// repeat height (not stretched to a full turn), turned by the start Y, the
// plot height checked against the circumference, the head moved to the file's
// start X. Here only as a base of the flexo engine.

#include "engines/exposing/wem_the_files.h"

class ORV_EXPORT CGlazoTheFiles : public CWemTheFiles {
 public:
  CGlazoTheFiles();
  ~CGlazoTheFiles() override;

  BOOL MoveToFileStartXPosition() override;
  void CalcPLLPulses() override;
  void CalcPLLPulsesAgain() override;
  BOOL FinishEngraving() override;
  BOOL FitRowToTurn(const BYTE* src, BYTE* dst, DWORD dstSize, DWORD* length) override;
  void GetZoomParameters(DWORD* length, double* factor) override;
  void ShiftRowByStartY(BYTE* row) override;
  DWORD GetMaxDrumRpm() override;
};
