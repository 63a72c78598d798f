#pragma once

// Advance objects: how the head of a multi-valve engine moves along the drum
// and which pattern row each valve engraves in the current block. The engine
// always uses the spiral single advance, which keeps an interlaced one for
// its start and end moves.

#include "orv/export.h"
#include "orv/wintypes.h"
#include "patternio/patternio.h"
#include "patternio/row_buffer.h"

class CMultibeamTheFiles;

class ORV_EXPORT CAdvanceSpirBlockmove {
 public:
  explicit CAdvanceSpirBlockmove(CMultibeamTheFiles* engine);
  CAdvanceSpirBlockmove(const CAdvanceSpirBlockmove&) = delete;
  CAdvanceSpirBlockmove& operator=(const CAdvanceSpirBlockmove&) = delete;

  // ---- Slots, in order ----------------------------------------------------------
  virtual BOOL IsValid();
  virtual ~CAdvanceSpirBlockmove();
  virtual void AdvanceSpindle();
  virtual BOOL CalcNextRowPosition();
  virtual BOOL CreateFullPatternRow(BYTE* dst, DWORD length, BOOL inRange);
  virtual double GetResXForMultibeam(HORV h);
  virtual double GetResXForAdvance();
  virtual BOOL MoveToEngStartXPosition(double* start);
  virtual BOOL StepEnd(BOOL end);
  virtual double GetValveRowIndex(DWORD valve);
  virtual BOOL CycleEnd(BOOL* end);
  virtual BOOL CheckGravEndAdvance(BOOL* end);
  virtual DWORD GetFileRow();

  // ---- Reading a valve's row ------------------------------------------------------
  // The row into the converted row buffer; *length its bytes. 0 for a row
  // stored as empty or a row that could not be read.
  BOOL ReadOneRow(DWORD row, DWORD* length);
  BOOL ZoomRow(BYTE* src, BYTE* dst, DWORD dstSize, DWORD* length);
  BOOL RepeatRow(const BYTE* src, BYTE* dst, DWORD dstSize, DWORD* length, BOOL grey);

 protected:
  // The rows of a fastbits step did not fit their buffer: 4002, logged.
  BOOL RowTooLong(const char* step, DWORD wanted, DWORD available);

  CMultibeamTheFiles* m_pEngine;
  CBuffer* m_pBuffer = nullptr;
  BOOL m_bFirstResXMultibeam = 1;
  BOOL m_bFirstResXAdvance = 1;
};

class ORV_EXPORT CAdvanceSpirInterlaced : public CAdvanceSpirBlockmove {
 public:
  explicit CAdvanceSpirInterlaced(CMultibeamTheFiles* engine);
  ~CAdvanceSpirInterlaced() override;
  BOOL MoveToEngStartXPosition(double* start) override;
  double GetValveRowIndex(DWORD valve) override;
  virtual BOOL MoveToEndPosition();

 protected:
  DWORD* m_pbRowPartOutOfRange = nullptr;
  CBuffer* m_pInterlacedBuffer = nullptr;
};

class ORV_EXPORT CAdvanceSpiralSingle : public CAdvanceSpirBlockmove {
 public:
  explicit CAdvanceSpiralSingle(CMultibeamTheFiles* engine);
  ~CAdvanceSpiralSingle() override;
  BOOL CalcNextRowPosition() override;
  BOOL MoveToEngStartXPosition(double* start) override;
  BOOL StepEnd(BOOL end) override;
  BOOL CycleEnd(BOOL* end) override;
  BOOL CheckGravEndAdvance(BOOL* end) override;
  CAdvanceSpirInterlaced* GetInterlaced() const { return m_pInterlaced; }

 protected:
  CAdvanceSpirInterlaced* m_pInterlaced = nullptr;
};
