#pragma once

// The engine base class: what every engine class shares for one run, and its
// virtual operations in slot order. Exported so that engines outside the
// library (tests) can derive from it.

#include <cstdint>
#include <memory>

#include "burnjob/engrave_records.h"
#include "orv/export.h"
#include "orv/machine_records.h"
#include "orv/wintypes.h"
#include "patternio/patternio.h"
#include "patternio/row_buffer.h"
#include "screener/screener.h"

class CEasyReport;

// The read-cache record of the engine.
struct SCACHEINFO {
  DWORD dwCacheSize = 0;      // as the pattern library granted it
  DWORD bShutterClose = 0;    // close the shutter while the cache refills
  DWORD dwNoCacheSize = 0;    // a cache size equal to this means no cache
  DWORD dwSpare = 0;
};
static_assert(sizeof(SCACHEINFO) == 16);

class ORV_EXPORT CEngTheFiles {
 public:
  CEngTheFiles();
  CEngTheFiles(const CEngTheFiles&) = delete;
  CEngTheFiles& operator=(const CEngTheFiles&) = delete;

  // ---- Virtual operations, in slot order --------------------------------
  virtual BOOL CalcNextRowPosition();
  virtual WORD DonOneRow();
  virtual WORD GetRowState();
  virtual void NormalizeRowOffset();
  virtual BOOL CreateRow();
  virtual BOOL ReadPatternRow(CBuffer* buffer, DWORD* length);
  virtual BOOL CheckPLLPulseFrequence(double circumferenceMM, DWORD pulses);
  virtual DWORD GetValveCount();
  virtual BOOL StoreOpenArea();
  virtual BOOL StoreSpeed();
  virtual BOOL IsBytePerPixel();
  virtual double GetResXForMultibeam();
  virtual double GetResXForAdvance();
  virtual void SetRowZoom(BOOL on);
  virtual BOOL IsMoveNeeded(DWORD steps, double seconds);
  virtual DWORD GetLimitValue();
  virtual BOOL EnableReadCache();
  virtual BOOL RefreshCache(DWORD row);
  virtual void SetShutterCloseOnRefresh(BOOL close);
  virtual BOOL IsCacheRefreshNeeded();
  virtual BOOL IsRowInCache(DWORD row);
  virtual BOOL ApplyVerticalZoom();
  virtual DWORD MapDeviceGraph(BYTE* row, DWORD length);
  virtual BOOL LoadImage(HORV h);
  virtual int GetLoadRotationAngle();
  virtual BOOL CheckExtraSensors();
  virtual ~CEngTheFiles();
  virtual BOOL CheckValveCount();
  virtual BOOL EngraveOneFile();
  virtual void ShowProgress(int mode, double step, int threshold);
  virtual void WrapRepeatRow();
  virtual void AdvanceSpindle();
  virtual BOOL ShotFokusringe(const void* record);
  virtual BOOL SpareHook();
  virtual BOOL InitHardwareCounter(WORD value, BOOL flag);
  virtual BOOL SwitchScreenPressureOn();
  virtual BOOL MoveToFileStartXPosition();
  virtual BOOL MoveToEngStartXPosition();
  virtual BOOL IncrementEngraveCount();
  virtual BOOL StoreResolutions();
  virtual void CalcPLLPulses();
  virtual void CalcPLLPulsesAgain();
  virtual BOOL SetFokus(double focusUM);
  virtual BOOL FinishEngraving();
  virtual BOOL SetPauseMode(BOOL pause);
  virtual BOOL Expose();
  virtual BOOL KeepCalibSteps(BOOL save);
  virtual void NextPass();
  virtual void EndPasses();
  virtual BOOL IsThreePlaneFile();
  // The file's rows hold three planes one after the other, so one pattern
  // period is a third of them (multi-valve engines with packed bits); a
  // single-beam engine engraves the whole file.
  virtual BOOL IsFileInThirds();
  virtual DWORD GetScreenAirFlag();
  virtual DWORD SetScreenAirFlag(DWORD flag);
  // Rows the read cache holds (the flexo engine keeps two valve gaps more).
  virtual DWORD GetReadCacheRows();
  // The furthest head position in mm the job's files can reach, counted as
  // a power-failure resume counts it; infinity where the engine cannot tell.
  virtual double ResumeReachMM();

  // ---- Steps around one file (shared by every engine class) -----------------
  // The machine kind for the preparation: 0 plotter, 1 engraver/exposer.
  BOOL CheckMaschinenType(WORD* kind);
  // Everything before the machine preparation: file values, start move, drum
  // command, pulses, focus and start-up; on failure the file is ended.
  BOOL PrepareEngraving();
  // The file values and the raster record of the current file; 0 (with the
  // error recorded) for a file that cannot be engraved, before any row is read.
  BOOL SetLokalVariablen();
  // Ends a file: shutter closed, raster engine closed, cache off, image freed; 1.
  BOOL GravurBeenden();
  // Brings the current speed into the drum's range; 1 when it can be used.
  BOOL AdjustSpeed(double circumferenceMM, DWORD pulses);

  // ---- Row creation outside the slots -------------------------------------
  BOOL CalcNextRowInit();
  void NormalizeRowPosition(double* position);
  DWORD GetRowLength(DWORD row);
  void WrapOffsetToTurn();
  BOOL IsGreyFile() const;
  void CheckDeviceGraph();

  // ---- The run's helpers ----------------------------------------------------
  // Pumps messages and waits while paused; 0 when an error is pending.
  BOOL CheckKeyboard();
  BOOL InitProgress();
  // 0 ends the file (heat or sensor test failed, *done set); a device that is
  // not ready is reported and the run goes on into the pause.
  BOOL CheckDeviceDuringRun(BOOL* done);
  // A device error goes to the operator application, which pauses the run;
  // without a callback the run pauses here.
  void ReportDeviceError(DWORD code);
  BOOL CheckDeviceFull();
  BOOL StopRun();
  // 0 when a power-failure resume distance was never reached: the job ended
  // before it, so nothing was engraved. The error names both, and the resume
  // stays asked for, as the operator set it.
  BOOL CheckResumeReached();
  // 0 when a power-failure resume distance is asked for that lies beyond the
  // job's reach: refused before anything moves, naming the distance and the
  // reach; the resume stays asked for.
  BOOL RefuseUnreachableResume();
  // 0 when the head stands on a limit switch or sensor, or when the start
  // lies beyond its travel: refused before anything moves, telling the
  // operator to move the head home first.
  BOOL RefuseHeadOffTravel();
  // 0 when the head reached a limit switch or sensor on the named move
  // before the engraving: the run ends there (after the start move, before
  // drum, PLL and shutter were touched).
  BOOL HeadStillInTravel(const char* move);
  // The resume distance the registry asks for, or 0 when none is; the flag
  // is left as it is.
  static double AskedRecoverDistanceMM();
  // The protocol of the run, collected in the engine's report; each returns
  // 1 at once when the run prints none.
  BOOL ProtocolHeader();
  BOOL ProtocolEntry();
  BOOL ProtocolPrint();
  // Made on first use.
  CEasyReport& GetReport();

  DWORD GetInfoHandle();
  void HideInfo();
  void CloseInfo();

  HORV GetCurrentFile() const { return m_hCurrentFile; }
  int GetPass() const { return m_nPass; }
  void SetPass(int pass) { m_nPass = pass; }
  int GetFile() const { return m_nFile; }
  // Also tells the callback which file is now engraved.
  void SetFile(int file);
  DWORD_PTR GetCallbackContext() const { return m_lCallbackContext; }
  void SetCallbackContext(DWORD_PTR context) { m_lCallbackContext = context; }
  void SetRowBuffers(CBuffer* first, CBuffer* second);
  CBuffer* GetRowBuffer1() const { return m_pRowBuffer1; }
  CBuffer* GetRowBuffer2() const { return m_pRowBuffer2; }

  double GetHeadPosMM() const { return m_dbHeadPosMM; }
  DWORD GetRowsDone() const { return m_dwRowsDone; }
  DWORD GetRowsTotal() const { return m_dwRowsTotal; }
  double GetTotalWidthMM() const { return m_dbTotalWidthMM; }

 protected:
  // Logs and records that an operation of the row pipeline is not there.
  BOOL NotBuilt(const char* operation);
  BOOL HeadMove(double mm);
  // The head-move step of the single-beam row loop: the steps stay counted,
  // the head does not move (the multi-valve engines move it themselves).
  BOOL RowMove(DWORD steps);
  // The minimum vertical resolution from the setup; 0 there means 24.0,
  // which is written back.
  void ReadMinimumVres();
  void LogFileStatistics();

  DWORD m_hInfo = 0;
  BOOL m_bInfoShown = 0;
  BOOL m_bNoRowMove = 0;
  BOOL m_bRowStateVariant = 0;
  BOOL m_bGraphIdentity = 0;
  SBLOCKDATA m_BlockData = NewBlockData();
  std::unique_ptr<CEasyReport> m_pReport;
  BOOL m_bPrintProtocol = 0;
  DWORD dwEmptyRowBeforeRaster = 0;
  DWORD dwEmptyRowAfterRaster = 0;
  DWORD dwEmptyRowSEP = 0;
  DWORD dwSEPRowWithWrongRowlenInfo = 0;
  double m_dbFileStartSec = 0.0;
  double m_dbFileEndSec = 0.0;
  CBuffer* m_pRowBuffer1 = nullptr;
  CBuffer* m_pRowBuffer2 = nullptr;
  BYTE* m_pRow1 = nullptr;
  BYTE* m_pRow2 = nullptr;
  SCACHEINFO m_CacheInfo;
  double m_dbStartPosX = 0.0;
  DWORD m_dwMaxPulseFrequency = 0;
  char m_strText[256] = {};
  HORV m_hCurrentFile = 0;
  int m_nPass = 0;
  int m_nFile = 0;
  double m_dbHeadPosMM = 0.0;
  double m_dbHeadPosFollowMM = 0.0;
  DWORD_PTR m_lCallbackContext = 0;
  DWORD m_dwRowsDone = 0;
  DWORD m_dwRowsTotal = 0;
  double m_dbTotalWidthMM = 0.0;
  DWORD m_dwRowsDoneKept = 0;

  // File values and row loop state that the run's steps read.
  DWORD m_dwPixelX = 0;
  DWORD m_dwRowPixels = 0;
  DWORD m_dwPulsesPerTurn = 0;
  DWORD m_dwPlotHeightPulses = 0;
  WORD m_wRepeats = 0;
  double m_dbResX = 0.0;
  double m_dbResY = 0.0;
  double m_dbSpindleRest = 0.0;
  DWORD m_dwRowSteps = 0;
  DWORD m_dwTotalSteps = 0;
  DWORD m_dwRowCounter = 0;
  DWORD m_dwRowsToEngrave = 0;
  uint64_t m_qwSetPixels = 0;

  // Row creation: the file values it reads and its window of source rows
  // (entries 0, 1 before the current row 2, entries 3 .. 6 after it).
  WORD m_wFileType = 0;
  WORD m_wRowsCompressed = 0;
  WORD m_wEngMode = 0;
  WORD m_wRowPixels = 0;
  DWORD m_dwModeFlagA = 0;
  DWORD m_dwModeFlagB = 0;
  DWORD m_dwPixelY = 0;
  DWORD m_dwRowShift = 0;
  double m_dbEngBegin = 0.0;
  double m_dbEngWidth = 0.0;
  double m_dbRepeatWidth = 0.0;
  double m_dbRepeatHeight = 0.0;
  double m_dbHeight = 0.0;
  double m_dbFileResX = 0.0;
  double m_dbFileResY = 0.0;
  double m_dbRowStep = 0.0;
  double m_dbRowPosition = 0.0;
  DWORD m_adwRow[7] = {};
  DWORD m_adwRowLen[7] = {};
  DWORD m_dwRepeatOffset = 0;

  // The rest of the file values.
  DWORD m_dwLaserPower = 0;
  double m_dbPulseExtension = 0.0;
  double m_dbFocus = 0.0;
  double m_dbStartX = 0.0;
  double m_dbStartY = 0.0;
  double m_dbWidth = 0.0;
  double m_dbDrop = 0.0;
  char m_szRemark[1024] = {};
  char m_szLongRemark[1024] = {};
  double m_dbMinimumVresForMax = 0.0;
  tagSONFLYDATA m_OnFlyData;  // the raster engine's record
  DWORD m_dwRowsDoneAtFileStart = 0;

  DWORD m_dwBlocksLoaded = 0;
  DWORD m_dwBlocksDone = 0;
  DWORD m_dwScreenAir = 0;
  double m_dbRecoverDistanceMM = 0.0;
  double m_dbResumeFurthestMM = 0.0;  // the head position a resume got to
};
