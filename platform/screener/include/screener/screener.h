#pragma once

// Raster engine: resamples a grey row to the machine's pixels and screens it
// by raster type with a threshold tile, one row at a time. One engine is open
// at a time (the engraving run owns it from a file's preparation to its end).
//
// A pixel y of run row r lies at (r / dbResX, y / dbResY) mm; the raster is
// that plane turned by dbRasterAngle with square cells of 10 / dbRasterWidth
// mm (the width is in lines per centimetre). An output pixel is set when its
// grey exceeds the threshold of its place in the cell.

#include <cstdint>

#include "orv/export.h"
#include "orv/wintypes.h"

// Raster types 0 .. 8.
enum : WORD {
  ORVRST_TYPE_THRESHOLD = 0,  // one threshold for every pixel (wThreshold)
  ORVRST_TYPE_ROUND = 1,
  ORVRST_TYPE_SQUARE = 2,
  ORVRST_TYPE_LINE = 3,
  ORVRST_TYPE_RANDOM = 4,
  ORVRST_TYPE_ELLIPSE = 5,
  ORVRST_TYPE_CROSS = 6,
  ORVRST_TYPE_USER = 7,  // PGM tile (P2 or P5) named by szRasterPath
  ORVRST_TYPE_DIAMOND = 8,
  ORVRST_TYPE_LAST = 8,
};

constexpr DWORD ORVRST_MAX_ROW = 128150;        // bytes of an engine row buffer
constexpr DWORD ORVRST_MAX_TILE_SIDE = 256;     // of a user tile, in pixels
constexpr size_t ORVRST_PATH_SIZE = 260 + 256;  // folder plus a plain file name

// On-the-fly record handed to the engine by the engraving engine.
struct tagSONFLYDATA {
  DWORD dwInputPixels = 1;     // grey pixels of one source row (repeats x row pixels)
  DWORD dwInputOffset = 1;
  DWORD dwOutputPixels = 1;    // pixels of one rastered row
  double dbVerticalScale = 0.1;
  double dbRepeatWidth = 0.1;  // mm
  double dbDrop = 0.0;         // mm
  DWORD dwRowFactor = 1;
  DWORD dwBytePerPixel = 0;    // 1: output bytes 0/255, else bits MSB first
  DWORD dwRasterFlag = 0;
  DWORD dwReserved34 = 0;
  DWORD dwReserved38 = 0;
  DWORD dwColourFile = 0;      // 1 for file types above 6
  double dbZoom = 0.0;
  double dbSpindleAscent = 2.5;  // mm per turn
  double dbResX = 5.0;           // pixels per mm across the rows
  double dbResY = 5.0;           // pixels per mm along a row
  double dbRasterAngle = 30.0;   // degrees
  double dbRasterWidth = 27.0;   // lines per cm
  WORD wRasterType = 1;
  WORD wThreshold = 127;         // type 0 only
  WORD wValveCount = 1;
  WORD wReserved76 = 0;
  char szRasterPath[ORVRST_PATH_SIZE] = {};  // type 7: folder and tile file name
  double dbReserved80 = 1.0;
  BYTE bReserved88 = 0;
  BYTE bKeepGrey = 0;  // 1: the resampled grey is passed through unscreened
};
using SONFLYDATA = tagSONFLYDATA;

// Checks and takes the record; 1 when open. A refused record gives 0, records
// 2109 and leaves the engine closed. Nothing in the record is corrected.
ORV_EXPORT BOOL ORVRST_OpenRasterEngine(tagSONFLYDATA* record);

// Rasters one row: dwInputPixels grey bytes of src into dwOutputPixels
// outputs in dst. srcRow is the pattern row (unused by the periodic types),
// runRow the row's number within the run, which places it in the raster.
// *set = outputs set (keep-grey: nonzero). 0 and *set = 0 when not open or a
// buffer is too short.
ORV_EXPORT BOOL ORVRST_RasterOneRow(const BYTE* src, DWORD srcLen, BYTE* dst, DWORD dstSize,
                                    DWORD srcRow, DWORD runRow, DWORD* set);

// dst[i] = clamp(src[i] + uniform(-value, value)), src == dst allowed; the
// noise sequence restarts with each open. Overlap other than equal refused.
ORV_EXPORT BOOL ORVRST_DitherRowRandom(const BYTE* src, BYTE* dst, DWORD len, WORD value);

// Closes the engine; harmless when it is closed.
ORV_EXPORT void ORVRST_CloseRasterEngine();
