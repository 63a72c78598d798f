#pragma once

// The pattern file library: one flat handle interface over every pattern
// format. A caller names a file, receives an HORV and opens, reads, writes and
// closes the file through it.

#include <cstddef>
#include <cstdint>

#include "orv/export.h"
#include "orv/wintypes.h"
#include "patternio/row_buffer.h"

// ---- Types shared with the callers -------------------------------------------

// A handle: the 16-bit number under which the file object is kept, passed as an
// opaque 32-bit value (only the low 16 bits are looked up). 0 is no handle.
using HORV = DWORD;

// Index of the extension table, plus the foreign types; -1 is unknown.
enum FILETYPE : int32_t {
  FT_UNKNOWN = -1,
  FT_SEP = 0,
  FT_GRT = 1,
  FT_C08 = 2,
  FT_C15 = 3,
  FT_C24 = 4,
  FT_MST = 5,
  FT_X24 = 6,
  FT_D08 = 7,
  FT_D16 = 8,
  FT_G08 = 9,
  FT_G16 = 10,
  FT_LYR = 11,
  FT_PUB = 12,       // ".PUB" has four rows, 12 .. 15; a name alone ends on 15
  FT_PUB_LAST = 15,
  FT_FOREIGN_1BIT = 17,
  FT_FOREIGN_8BIT = 18,
  FT_FOREIGN_16BIT = 19,
  FT_FOREIGN_24BIT = 20,
  FT_FOREIGN_OTHER = 21,
};

// Pixel layout of a raw-format file.
enum PUBTYPE : int32_t {
  PUB_16BIT = 0,
  PUB_GREY8 = 1,
  PUB_PAL8 = 2,
  PUB_1BIT = 3,
  PUB_32BIT = 4,
};

// How ReadRow delivers a row.
enum ROWTYPE : int32_t {
  ROW_TRANSLATED = 0,
  ROW_RAW = 1,
  ROW_INVERTED = 2,
};

enum UNITTYPE : int32_t {
  UNIT_METRIC = 0,
  UNIT_INCH = 1,
};

// Which parameter group a header is copied to or from. The library's own
// header reads that need no group pass 4.
enum PARAMETERSET : int32_t {
  PARSET_ENGRAVER = 0,
  PARSET_SCANNER = 1,
  PARSET_PLOTTER = 2,
  PARSET_ENGRAVER_B = 3,
  PARSET_NONE = 4,
};

// Storage type of a parameter.
enum PARTYPE : int32_t {
  PT_WORD = 1,
  PT_DWORD = 2,
  PT_DOUBLE = 4,
  PT_STRING = 8,
};

// Index 0 .. 100 of a parameter of the engraving parameter set.
enum KGVINDEX : int32_t {
  KGV_RESERVED_0 = 0,
  KGV_FILENAME = 1,
  KGV_PIXEL_X = 2,
  KGV_PIXEL_Y = 3,
  KGV_DROP = 4,
  KGV_RES_X = 5,
  KGV_RES_Y = 6,
  KGV_WIDTH = 7,
  KGV_HEIGHT = 8,
  KGV_DROP_MM = 9,
  KGV_ROWS_COMPRESSED = 10,
  KGV_OPEN_AREA = 11,
  KGV_REMARK = 12,
  KGV_COLOUR_COUNT = 13,
  KGV_RESERVED_14 = 14,
  KGV_RESERVED_15 = 15,
  KGV_ENG_REPEAT_WIDTH = 16,
  KGV_ENG_REPEAT_HEIGHT = 17,
  KGV_ENG_DROP = 18,
  KGV_ENG_REPEATS = 19,
  KGV_ENG_RES_X = 20,
  KGV_ENG_RES_Y = 21,
  KGV_ENG_BEGIN = 22,
  KGV_ENG_WIDTH = 23,
  KGV_ENG_MODE = 24,
  KGV_ENG_SPEED = 25,
  KGV_ENG_FOCUS = 26,
  KGV_ENG_LASER_POWER = 27,
  KGV_ENG_PULSE_EXTENSION = 28,
  KGV_ENG_TIME = 29,
  KGV_ENG_VALID = 30,
  KGV_ENG_COUNT = 31,
  KGV_RESERVED_32 = 32,
  KGV_RESERVED_33 = 33,
  KGV_PLOT_REPEAT_WIDTH = 34,
  KGV_PLOT_REPEAT_HEIGHT = 35,
  KGV_PLOT_DROP = 36,
  KGV_PLOT_RES_X = 37,
  KGV_PLOT_RES_Y = 38,
  KGV_PLOT_WIDTH = 39,
  KGV_PLOT_HEIGHT = 40,
  KGV_PLOT_BEGIN = 41,
  KGV_PLOT_MODE = 42,
  KGV_PLOT_START_DELTA_X = 43,
  KGV_PLOT_START_DELTA_Y = 44,
  KGV_PLOT_POWER = 45,
  KGV_PLOT_SPEED = 46,
  KGV_PLOT_FOCUS = 47,
  KGV_PLOT_TIME = 48,
  KGV_PLOT_VALID = 49,
  KGV_PLOT_COUNT = 50,
  KGV_RESERVED_51 = 51,
  KGV_RESERVED_52 = 52,
  KGV_SCAN_MODE = 53,
  KGV_SCAN_REPEAT_WIDTH = 54,
  KGV_SCAN_REPEAT_HEIGHT = 55,
  KGV_SCAN_DROP = 56,
  KGV_SCAN_RES_X = 57,
  KGV_SCAN_RES_Y = 58,
  KGV_SCAN_START_DELTA_X = 59,
  KGV_SCAN_START_DELTA_Y = 60,
  KGV_SCAN_SWITCH = 61,
  KGV_SCAN_LENGTH_1 = 62,
  KGV_SCAN_LENGTH_2 = 63,
  KGV_SCAN_LENGTH_3 = 64,
  KGV_SCAN_FOCUS = 65,
  KGV_SCAN_SPEED = 66,
  KGV_SCAN_FACTOR = 67,
  KGV_SCAN_TIME = 68,
  KGV_RESERVED_69 = 69,
  KGV_RESERVED_70 = 70,
  KGV_RASTER_TYPE = 71,
  KGV_RASTER_THRESHOLD = 72,
  KGV_RASTER_WIDTH = 73,
  KGV_RASTER_ANGLE = 74,
  KGV_RASTERGRAPH = 75,
  KGV_RASTER_FILENAME = 76,
  KGV_RESERVED_77 = 77,
  KGV_RESERVED_78 = 78,
  KGV_CIRCUMFERENCE = 79,
  KGV_PLOT_CIRCUMFERENCE = 80,
  KGV_MACHINE_LENGTH = 81,
  KGV_DRUM_RPM_MIN = 82,
  KGV_DRUM_RPM_MAX = 83,
  KGV_RESERVED_84 = 84,
  KGV_RESERVED_85 = 85,
  KGV_START_X = 86,
  KGV_START_Y = 87,
  KGV_POSITION_88 = 88,
  KGV_POSITION_89 = 89,
  KGV_RESERVED_90 = 90,
  KGV_RESERVED_91 = 91,
  KGV_LONG_REMARK = 92,
  KGV_POWER_FACTOR = 93,
  KGV_ZOOM = 94,
  KGV_THICKNESS = 95,
  KGV_OFFSET_Y = 96,
  KGV_ENDLESS = 97,
  KGV_END_OFFSET_X = 98,
  KGV_THICKNESS_OFF = 99,
  KGV_RESERVED_100 = 100,
};
constexpr int KGV_COUNT = 101;

// One palette entry.
struct Srgb {
  BYTE red = 0;
  BYTE green = 0;
  BYTE blue = 0;
};
static_assert(sizeof(Srgb) == 3);

// A file to create and, when closing, the parameter set to write back. It
// crosses the libraries by address, so its layout is fixed.
struct CREATEPARAMS {
  char szPath[260] = {};
  DWORD dwRows = 0;
  DWORD dwPixels = 0;
  DWORD dwPad268 = 0;
  double dResX = 0.0;
  double dResY = 0.0;
  WORD wFlags = 0;
  WORD wPad290 = 0;
  PUBTYPE ePubType = PUB_GREY8;
  PARAMETERSET eParameterSet = PARSET_SCANNER;
};
static_assert(offsetof(CREATEPARAMS, szPath) == 0);
static_assert(offsetof(CREATEPARAMS, dwRows) == 260);
static_assert(offsetof(CREATEPARAMS, dwPixels) == 264);
static_assert(offsetof(CREATEPARAMS, dResX) == 272);
static_assert(offsetof(CREATEPARAMS, dResY) == 280);
static_assert(offsetof(CREATEPARAMS, wFlags) == 288);
static_assert(offsetof(CREATEPARAMS, ePubType) == 292);
static_assert(offsetof(CREATEPARAMS, eParameterSet) == 296);
static_assert(sizeof(CREATEPARAMS) >= 300);

// Codes the library records (ORVERROR_SetLastDebugError).
constexpr DWORD ERR_OUT_OF_MEMORY = 5;
constexpr DWORD ERR_FILE_LOCKED = 87;
constexpr DWORD ERR_FILE_OPEN = 1020;
constexpr DWORD ERR_FILE_READ = 1021;
constexpr DWORD ERR_FILE_WRITE = 1022;
constexpr DWORD ERR_FILE_SEEK = 1023;
constexpr DWORD ERR_FILE_CLOSE = 1024;
constexpr DWORD ERR_BAD_SEPARATION_HEADER = 1028;
constexpr DWORD ERR_BAD_START_POSITION = 4792;
constexpr DWORD ERR_IMAGE_LIBRARY = 4793;
// A parameter text whose number its storage type cannot hold (the error
// library's "value out of range").
constexpr DWORD ERR_PARAMETER_TEXT = 2109;

// ---- Handles and files ----------------------------------------------------------
ORV_EXPORT HORV ORVFILE_GetHandle(const char* name);
ORV_EXPORT int ORVFILE_DeleteHandle(HORV h);
ORV_EXPORT int ORVFILE_CompareHandle(HORV a, HORV b);
ORV_EXPORT FILETYPE ORVFILE_GetFiletype(HORV h);
// Throws the open (1020) or header-read (1021) failure as a uint32_t.
ORV_EXPORT FILETYPE ORVFILE_GetFiletypeEx(const char* name, PARAMETERSET set);
ORV_EXPORT int ORVFILE_CreateORV(HORV h, const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType);
ORV_EXPORT HORV ORVFILE_CreateORVEx(const char* name, const DWORD& rows, const DWORD& pixels, WORD flags,
                                    PUBTYPE pubType);
ORV_EXPORT HORV ORVFILE_CreateORVStruct(CREATEPARAMS* params);
ORV_EXPORT int ORVFILE_OpenORV(HORV h, int readOnly);
ORV_EXPORT int ORVFILE_OpenORVEx(HORV h, int readOnly, PARAMETERSET set);
ORV_EXPORT int ORVFILE_CloseORV(HORV h);
ORV_EXPORT int ORVFILE_CloseORVEx(HORV h);
ORV_EXPORT int ORVFILE_CloseORVStruct(HORV h, CREATEPARAMS* params);
ORV_EXPORT int ORVFILE_TempClose(HORV h);
ORV_EXPORT int ORVFILE_TempOpen(HORV h);
ORV_EXPORT int ORVFILE_IsValid(HORV h);

// ---- Foreign images -------------------------------------------------------------
ORV_EXPORT int ORVFILE_LoadImage(HORV h, int angle, bool a, bool b);
ORV_EXPORT int ORVFILE_FreeImage(HORV h);
ORV_EXPORT int ORVFILE_GetLeadToolsErrorInformation(int result);

// ---- Header ---------------------------------------------------------------------
ORV_EXPORT int ORVFILE_ReadHeader(HORV h, PARAMETERSET set);
ORV_EXPORT int ORVFILE_ReadHeaderEx(HORV h, PARAMETERSET set);
ORV_EXPORT int ORVFILE_WriteHeader(HORV h);
ORV_EXPORT int ORVFILE_WriteHeaderEx(HORV h);
ORV_EXPORT int ORVFILE_ReadRowlenInfo(HORV h);
ORV_EXPORT int ORVFILE_WriteRowlenInfo(HORV h);
ORV_EXPORT int ORVFILE_HeaderToKGV(HORV h, PARAMETERSET set);
ORV_EXPORT int ORVFILE_KGVToHeader(HORV h, PARAMETERSET set);

// ---- Rows -------------------------------------------------------------------------
ORV_EXPORT DWORD ORVFILE_GetRowlen(HORV h, DWORD row);
ORV_EXPORT DWORD ORVFILE_GetRowpos(HORV h, DWORD row);
ORV_EXPORT int ORVFILE_ReadRow(HORV h, DWORD row, CBuffer& buffer, DWORD& length);
ORV_EXPORT int ORVFILE_ReadRowEx(HORV h, DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType);
ORV_EXPORT int ORVFILE_ReadRowMax(HORV h, DWORD row, CBuffer& buffer, DWORD& length, DWORD max);
ORV_EXPORT int ORVFILE_WriteRow(HORV h, DWORD row, CBuffer& buffer, DWORD length);
ORV_EXPORT int ORVFILE_ReadFullInformationRow(HORV h, DWORD row, CBuffer& buffer, DWORD& length);
ORV_EXPORT int ORVFILE_WriteFullInformationRow(HORV h, DWORD row, CBuffer& buffer, DWORD& length);
ORV_EXPORT void ORVFILE_UseMask(HORV h, WORD mask);
ORV_EXPORT int ORVFILE_MaskRow(HORV h, char* row, DWORD a, DWORD b);
ORV_EXPORT DWORD ORVFILE_GetRealPatternLength(HORV h);

// ---- Screens (separations) ------------------------------------------------------
ORV_EXPORT WORD ORVFILE_GetSchablonenanzahl(HORV h);
ORV_EXPORT void ORVFILE_SetSchablonenindex(HORV h, WORD index);
ORV_EXPORT void ORVFILE_SetSchablonenindexEx(HORV h, DWORD index);
ORV_EXPORT WORD ORVFILE_GetSchablonenindex(HORV h);
ORV_EXPORT DWORD ORVFILE_GetSchablonenindexEx(HORV h);
// Never null; the text is valid until the next call.
ORV_EXPORT const char* ORVFILE_GetScreenName(HORV h, int screen);

// ---- Overview, palette and graph tables -----------------------------------------
ORV_EXPORT CBuffer* ORVFILE_GetOverviewBuffer(HORV h);
ORV_EXPORT CBuffer* ORVFILE_GetOverviewBufferEx(HORV h, DWORD* width, DWORD* height);
ORV_EXPORT int ORVFILE_GenerateOverview(HORV h);
ORV_EXPORT Srgb ORVFILE_GetPalettenEintrag(HORV h, WORD index);
ORV_EXPORT void ORVFILE_SetPalettenEintrag(HORV h, WORD index, const Srgb& entry);
ORV_EXPORT int ORVFILE_Recalculate2LVGraph(HORV h, WORD level, BYTE* table);
ORV_EXPORT int ORVFILE_SetGraphValues(HORV h);
ORV_EXPORT int ORVFILE_GenerateGraphTranslationTable(HORV h);
ORV_EXPORT WORD ORVFILE_GetPubFileType(HORV h);
// Throws the open (1020) or header-read (1021) failure as a uint32_t.
ORV_EXPORT WORD ORVFILE_GetPubFileTypeEx(const char* name);

// ---- Caches -------------------------------------------------------------------------
// size is in bytes.
ORV_EXPORT DWORD ORVFILE_EnableReadCache(HORV h, DWORD size, int flag);
ORV_EXPORT DWORD ORVFILE_EnableWriteCache(HORV h, DWORD size, int flag);
ORV_EXPORT int ORVFILE_RefreshCache(HORV h);
ORV_EXPORT int ORVFILE_RefreshCache(HORV h, DWORD row);
ORV_EXPORT DWORD ORVFILE_GetActReadCachePos(HORV h);
ORV_EXPORT DWORD ORVFILE_GetFirstRowNrInCache(HORV h);
ORV_EXPORT DWORD ORVFILE_GetLastRowNrInCache(HORV h);

// ---- Framework hooks ----------------------------------------------------------------
struct MSG;
ORV_EXPORT int ORVFILE_PreTranslateMessage(MSG* message);
ORV_EXPORT void ORVFILE_OnIdle();

// The engraving parameter exports.
#include "patternio/parameter_api.h"
