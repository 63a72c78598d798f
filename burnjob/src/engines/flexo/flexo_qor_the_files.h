#pragma once

// The engine of the flexo machine (groups 5 and 6): three-plane files become
// one 16-bit word per pixel in the configured bit mode (or one doubled byte in
// 8-bit single-beam mode), every other file is packed into bits.

#include "engines/flexo/bit_modes.h"
#include "engines/flexo/flexo_wem_the_files.h"
#include "engines/flexo/plane_words.h"
#include "orv/stopwatch.h"

class ORV_EXPORT CFlexoQORTheFiles : public CFlexoWEMTheFiles {
 public:
  CFlexoQORTheFiles();
  ~CFlexoQORTheFiles() override;

  BOOL ApplyVerticalZoom() override;
  void ShowProgress(int mode, double step, int threshold) override;
  BOOL SwitchScreenPressureOn() override;
  BOOL FinishEngraving() override;
  BOOL SetPauseMode(BOOL pause) override;
  BOOL IsThreePlaneFile() override;
  DWORD GetReadCacheRows() override;
  BOOL ReorganizeMemoryC(const BYTE* src, BYTE* dst, DWORD channels, DWORD pixels) override;
  double GetScreenStartPos() override;
  BOOL CheckBitMode() override;

 protected:
  BYTE m_bTablesBuilt = 0;
  burnjob::PlaneWordTables m_words;  // the bit mode's fields by channel
  double m_dbReorgTotal = 0.0;
  double m_dbReorgMin = 100.0;
  double m_dbReorgMax = 0.0;
  DWORD m_dwReorgCount = 0;
  CStopWatch m_swReorg;
};
