#pragma once

// The engine for heads with several valves side by side along the drum axis:
// it writes blocks (one drum revolution for every channel) instead of rows,
// and an advance object decides which pattern row each valve engraves.

#include <cstdint>
#include <memory>

#include "engines/eng_the_files.h"
#include "orv/export.h"
#include "orv/machine_records.h"
#include "orv/stopwatch.h"

class CAdvanceSpirBlockmove;
class CAdvanceSpirInterlaced;
class CAdvanceSpiralSingle;

namespace burnjob {

constexpr int kBondingEntries = 256;

// What the family of multi-valve engines shares per library: the channel map,
// the block stopwatch and the two horizontal resolutions of the advance.
struct MultibeamShared {
  uint32_t bonding[kBondingEntries] = {};
  CStopWatch blockWatch;  // never started before the first block with data
  double resXMultibeam = 0.0;
  double resXAdvance = 0.0;
};
ORV_EXPORT MultibeamShared& Family();

}  // namespace burnjob

class ORV_EXPORT CMultibeamTheFiles : public CEngTheFiles {
 public:
  CMultibeamTheFiles();
  ~CMultibeamTheFiles() override;

  // ---- Slots of the base ------------------------------------------------------
  BOOL CalcNextRowPosition() override;
  BOOL CheckPLLPulseFrequence(double circumferenceMM, DWORD pulses) override;
  DWORD GetValveCount() override;
  BOOL StoreOpenArea() override;
  BOOL IsBytePerPixel() override;
  // Packed bits carry one plane per valve, each a third of the rows.
  BOOL IsFileInThirds() override;
  double ResumeReachMM() override;
  double GetResXForMultibeam() override;
  double GetResXForAdvance() override;
  void SetRowZoom(BOOL on) override;
  BOOL RefreshCache(DWORD row) override;
  BOOL CheckValveCount() override;
  BOOL EngraveOneFile() override;
  void WrapRepeatRow() override;
  void AdvanceSpindle() override;
  BOOL ShotFokusringe(const void* record) override;
  BOOL InitHardwareCounter(WORD value, BOOL flag) override;
  BOOL SwitchScreenPressureOn() override;
  BOOL MoveToEngStartXPosition() override;
  BOOL FinishEngraving() override;

  // ---- Slots of the family -------------------------------------------------------
  // One pattern row per valve into the block buffer; *hasData: any valve has data.
  virtual BOOL PrepareBlock(BOOL* hasData);
  virtual void BlockHook();
  virtual BOOL CreateBondingTables();
  // 0 ends the block loop (*end set when the heat or sensor test failed); a
  // device that is not ready is reported and the run goes on into the pause.
  virtual BOOL CheckDevice(BOOL* end);
  virtual void ShowBlockCounters(DWORD n);
  virtual DWORD GetRowPadding();
  // Four pixels of each channel in turn, ready to be packed into bits.
  virtual BOOL ReorganizeMemoryC(const BYTE* src, BYTE* dst, DWORD channels, DWORD pixels);
  // Stretches a valve row to one drum revolution; *length in and out.
  virtual BOOL FitRowToTurn(const BYTE* src, BYTE* dst, DWORD dstSize, DWORD* length);
  virtual void GetZoomParameters(DWORD* length, double* factor);
  virtual void ShiftRowByStartY(BYTE* row);
  virtual BOOL CreateFullPatternRow(BYTE* dst, DWORD length, BOOL inRange);
  virtual DWORD AdvanceHelper();
  virtual double GetScreenStartPos();
  virtual HORV GetFileHandle();
  virtual DWORD GetBlockPixels();
  // The file's words can be made in the engine's bit mode: 0 with 2109 when not.
  virtual BOOL CheckBitMode();

  // ---- Set-up of a file ------------------------------------------------------------
  void InitMultibeam();
  BOOL CreateAdvance();
  BOOL SetXResolutions(HORV h);
  BOOL RequestMemory();
  BOOL FreeBuffers();
  BOOL TurnOffValves();
  BOOL LoadValveCorrections();
  // The scratch row of rotations and zoom; 0 with 5 recorded when it cannot be made.
  BOOL CreateHelpBuffer();
  void FreeHelpBuffer();
  // A three-plane file with the polarity set would engrave nothing: 0 with 2135.
  BOOL CheckPlanePolarity();
  // One warning per file when the valve setup does not fit the file's kind.
  void WarnValveSetup();
  DWORD GetValveStartOffset() const { return ValveStartOffset; }
  DWORD GetChannels() const { return m_dwChannels; }
  void SetResolutionsPending(BOOL pending) { m_bResolutionsPending = pending; }
  BOOL ResolutionsDue() const { return GetPass() == 0 && m_bResolutionsPending == 1 ? TRUE : FALSE; }

  // ---- Blocks -------------------------------------------------------------------------
  void ApplyValveCorrectionY(BYTE* row);
  void RotateBlock(DWORD bank, BOOL hasData);
  void ByteSwapBlock(DWORD bank, DWORD channels, DWORD pixels);
  BOOL SprayBlock();
  void SetBlockPosition(SBLOCKDATA* block, DWORD bank);
  BOOL AdvanceMove();
  BOOL FinishPendingAdvance(BOOL end);
  BOOL IsBankFreeAndHeadStill();
  DWORD GetCardType();

  // ---- The file run ---------------------------------------------------------------------
  // The power-failure resume distance from the registry, once (the flag is cleared).
  void ReadRecoverDistance();
  // Blocks until the end flag or a failure; 0 when the loop failed.
  BOOL BlockLoop(double loadSeconds);
  // Protocol, open area, end-offset move and buffers freed; 1 without a pending error.
  BOOL EndOfFile();

  CAdvanceSpiralSingle* GetAdvance() const { return m_pCAdvance; }

 protected:
  friend class CAdvanceSpirBlockmove;
  friend class CAdvanceSpirInterlaced;
  friend class CAdvanceSpiralSingle;

  // The byte length of a block of this engine's format.
  DWORD BlockByteLength();
  // The record's file of the current file index; 2107 when it holds none.
  BOOL SelectCurrentFile();
  void LogOverlapOnce();
  // One SprayBlock of a wait for the card; when nothing moved it pumps and
  // sleeps 1 ms, and after about 20 revolutions without a block taken it
  // records 2108 and returns 0.
  struct SprayWatch {
    double lastProgress;  // seconds
  };
  BOOL SprayRound(SprayWatch* watch);
  void ResumeCheck();
  void CountBlocksInBuffer();

  BYTE m_b8BitSingleBeamMode = 0;
  DWORD m_dwBitMode = 0;
  CBuffer* m_pCBufferBlock = nullptr;
  BYTE* m_pbBlock = nullptr;
  CBuffer* m_pCBufferReorg = nullptr;
  BYTE* m_pbReorg = nullptr;
  CBuffer** m_ppCBufferBank = nullptr;
  DWORD* m_pdwBankFilled = nullptr;
  DWORD* m_pdwBankHasData = nullptr;
  double* m_pdbValveCorrX = nullptr;
  double* m_pdbValveCorrY = nullptr;
  DWORD ValveCount = 0;
  DWORD ValveStartOffset = 0;
  double ValveDistanceMM = 0.0;
  DWORD RowsBetweenTwoValves = 0;
  CBuffer* m_pCbufferHelp = nullptr;
  BYTE* m_pbHelp = nullptr;
  BOOL m_bZoomRows = 0;
  BOOL m_bAdvancePending = 0;
  BOOL m_bResolutionsPending = 1;
  SBLOCKDATA m_sLastBlock = NewBlockData();
  DWORD m_dwEmptyBlocks = 0;
  BOOL m_bShutterOpen = 1;
  double m_dbNow = 0.0;
  double m_dbEmptySince = 0.0;
  CAdvanceSpiralSingle* m_pCAdvance = nullptr;
  DWORD m_dwAdvanceMode = 0;
  DWORD m_dwPrevAdvanceMode = 0;
  DWORD m_dwChannels = 4;
  double ValveDistanceMeasuredMM = 0.0;
  DWORD* m_pdwBankSteps = nullptr;
  DWORD m_dwActValve = 0;
  BYTE m_bMoved = 0;
  DWORD m_dwPendingSteps = 0;

  // The setup's valve count or offset was NaN or negative.
  BOOL m_bValveSetupBad = 0;
  // Once-per-file log lines, cleared by RequestMemory.
  BOOL m_bOverlapLogged = 0;
  BOOL m_bRowBeyondFileLogged = 0;
  // Bank buffers allocated (RowsBetweenTwoValves + 1 when the memory is there).
  DWORD m_dwBanks = 0;
};
