#pragma once

// The 704-byte engraving parameter block that stands behind the rows of a raw
// pattern and travels in foreign image files too. Its fields serve two
// columns of parameters: the engraver's, and on a plotter machine the
// plotter's; a field only one column uses is left alone by the other.

#include <cstddef>
#include <cstdint>

#include "orv/export.h"
#include "orv/wintypes.h"

class CKGVParameter;

struct ORV_EXPORT SPubParams {
  static constexpr DWORD kSize = 704;
  static constexpr int kGraphEntries = 256;
  static constexpr size_t kRasterNameBytes = 22;

  double dRepeatWidth = 0;        // 0
  double dRepeatHeight = 0;       // 8
  double dDrop = 0;               // 16
  double dResX = 0;               // 24
  double dResY = 0;               // 32
  int32_t nValid = 0;             // 40
  DWORD dwRepeats = 0;            // 44, engraver only
  DWORD dwCount = 0;              // 48
  double dCircumference = 0;      // 56, engraver only
  double dPlotCircumference = 0;  // 64, plotter only
  double dWidth = 0;              // 72
  double dHeight = 0;             // 80, plotter only
  double dBegin = 0;              // 88
  double dStartDeltaX = 0;        // 96, plotter only
  double dStartDeltaY = 0;        // 104, plotter only
  double dSpeed = 0;              // 112
  double dFocus = 0;              // 120
  double dPower = 0;              // 128
  double dPulseExtension = 0;     // 136, engraver only
  WORD wMode = 0;                 // 144
  WORD wRasterType = 0;           // 146
  WORD wRasterThreshold = 0;      // 148
  double dRasterWidth = 0;        // 152
  double dRasterAngle = 0;        // 160
  char szRasterName[kRasterNameBytes] = {};  // 168
  WORD awGraph[kGraphEntries] = {};          // 190

  // The block as read: its reserved bytes (and those behind an unchanged
  // raster name) are written back as they came; 0 for a block never read.
  BYTE abKept[kSize] = {};
  // The bytes of it the file held: a field behind them was not read and
  // keeps the value its parameter has without a block.
  DWORD dwReadBytes = kSize;

  // Numbers that are no finite double read as 0; the name is kept within its
  // field. A block cut short gives the fields it holds whole.
  void Decode(const BYTE* bytes, DWORD length = kSize);
  void Encode(BYTE* bytes) const;
  bool Holds(size_t offset, size_t size) const;
};

enum class PubColumn { Engraver, Plotter };

// Every parameter of the column from its field, valid, without conversion;
// the raster fields and the raster graph belong to both columns.
ORV_EXPORT void PubParamsToKGV(const SPubParams& block, CKGVParameter& kgv, PubColumn column);
// Every field of the column from its parameter, through the getter of the
// field's type; the block is whole from then on.
ORV_EXPORT void KGVToPubParams(const CKGVParameter& kgv, SPubParams& block, PubColumn column);
