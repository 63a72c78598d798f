#pragma once

// The pattern file library: one flat handle interface over every pattern
// format. A caller names a file, receives an HORV and opens, reads, writes and
// closes the file through it.
//
// Results: int exports give 1 for success and 0 for failure, with the error
// recorded (ORVERROR_GetLastError); an unknown handle gives 0 (DeleteHandle 1)
// and records nothing. The exports are not thread-safe: one thread calls them.
//
// Read-only rule: a file is opened read-only when the caller asks, when its
// mode bits give no write permission (also for root), when a read-write open
// is refused, or when its folder is read-only. Every write export of such a
// file returns 1 without writing anything.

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

// How ReadRow delivers a row: through the file's graph translation table, as
// stored, or inverted and then translated. Tagged files know no inverted
// rows: ROW_INVERTED logs "Wrong RowType!" and translates with the table of
// the last row read (levels after a raw row, the graph after a translated one).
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

// Index 0 .. 100 of a parameter of the engraving parameter set. Lengths are in
// mm, resolutions in pixels per mm, speeds in m/s, focus in micrometres, times
// in minutes. The RESERVED entries are never written by the library.
enum KGVINDEX : int32_t {
  KGV_RESERVED_0 = 0,
  KGV_FILENAME = 1,          // the file's full path (text)
  KGV_PIXEL_X = 2,           // number of rows
  KGV_PIXEL_Y = 3,           // pixels per row
  KGV_DROP = 4,              // drop of the repeat, pixels
  KGV_RES_X = 5,             // along the rows
  KGV_RES_Y = 6,             // within a row
  KGV_WIDTH = 7,             // KGV_PIXEL_X in mm
  KGV_HEIGHT = 8,            // KGV_PIXEL_Y in mm
  KGV_DROP_MM = 9,
  KGV_ROWS_COMPRESSED = 10,  // 1: rows stored compressed
  KGV_OPEN_AREA = 11,        // percent
  KGV_REMARK = 12,           // text
  KGV_COLOUR_COUNT = 13,     // the header's colour or grey-level word
  KGV_RESERVED_14 = 14,
  KGV_RESERVED_15 = 15,
  // Engraver group 16 .. 31: the repeat on the screen and how it is engraved.
  KGV_ENG_REPEAT_WIDTH = 16,
  KGV_ENG_REPEAT_HEIGHT = 17,
  KGV_ENG_DROP = 18,
  KGV_ENG_REPEATS = 19,      // repeats per circumference
  KGV_ENG_RES_X = 20,
  KGV_ENG_RES_Y = 21,
  KGV_ENG_BEGIN = 22,
  KGV_ENG_WIDTH = 23,
  KGV_ENG_MODE = 24,         // 0 .. 5
  KGV_ENG_SPEED = 25,
  KGV_ENG_FOCUS = 26,
  KGV_ENG_LASER_POWER = 27,
  KGV_ENG_PULSE_EXTENSION = 28,
  KGV_ENG_TIME = 29,         // estimated
  KGV_ENG_VALID = 30,        // 1: the header's engraver block was complete
  KGV_ENG_COUNT = 31,        // engravings done
  KGV_RESERVED_32 = 32,
  KGV_RESERVED_33 = 33,
  // Plotter group 34 .. 50, the same for plotting.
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
  KGV_PLOT_VALID = 49,       // 1: the header's plotter block was complete
  KGV_PLOT_COUNT = 50,       // plots done
  KGV_RESERVED_51 = 51,
  KGV_RESERVED_52 = 52,
  // Scanner group 53 .. 68, the same for scanning.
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
  KGV_RASTER_TYPE = 71,      // 0 two-level, 7 user-defined
  KGV_RASTER_THRESHOLD = 72, // two-level threshold 0 .. 255
  KGV_RASTER_WIDTH = 73,     // lines per cm
  KGV_RASTER_ANGLE = 74,     // degrees
  KGV_RASTERGRAPH = 75,      // only its valid flag: the raster graph is set
  KGV_RASTER_FILENAME = 76,  // threshold tile of a user-defined raster (text)
  KGV_RESERVED_77 = 77,
  KGV_RESERVED_78 = 78,
  KGV_CIRCUMFERENCE = 79,    // of the screen on the drum
  KGV_PLOT_CIRCUMFERENCE = 80,
  KGV_MACHINE_LENGTH = 81,
  KGV_DRUM_RPM_MIN = 82,     // revolutions per minute
  KGV_DRUM_RPM_MAX = 83,
  KGV_RESERVED_84 = 84,
  KGV_RESERVED_85 = 85,
  KGV_START_X = 86,          // start position on the drum
  KGV_START_Y = 87,
  KGV_POSITION_88 = 88,      // position group, no meaning of its own yet
  KGV_POSITION_89 = 89,
  KGV_RESERVED_90 = 90,
  KGV_RESERVED_91 = 91,
  KGV_LONG_REMARK = 92,      // text
  KGV_POWER_FACTOR = 93,     // percent
  KGV_ZOOM = 94,             // vertical zoom, percent
  KGV_THICKNESS = 95,        // material thickness
  KGV_OFFSET_Y = 96,         // top margin
  KGV_ENDLESS = 97,          // 1: the pattern is engraved endlessly
  KGV_END_OFFSET_X = 98,     // gap after the file
  KGV_THICKNESS_OFF = 99,    // 1: the thickness is not used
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
// crosses the libraries by address, so its layout is fixed. wFlags bit 0:
// rows stored compressed (separation files); ePubType only for raw files;
// resolutions of 0.0 leave the file's own.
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

// The resolutions, in pixels per mm, that a separation header (of a .SEP
// file and of the separation block of a grey file) may hold.
constexpr double ORV_SEP_RES_MIN = 5.0;
constexpr double ORV_SEP_RES_MAX = 150.0;

// ---- Handles and files ----------------------------------------------------------
// Makes the file object the name's extension selects; the file is not touched.
ORV_EXPORT HORV ORVFILE_GetHandle(const char* name);
// Closes and forgets the file; 0 when rows still waiting could not be written,
// and 0 with ERR_FILE_WRITE when a new pattern lacking rows the disk did not
// take was removed (the handle is gone all the same).
ORV_EXPORT int ORVFILE_DeleteHandle(HORV h);
// 1 when both names are equal, compared upper-cased.
ORV_EXPORT int ORVFILE_CompareHandle(HORV a, HORV b);
ORV_EXPORT FILETYPE ORVFILE_GetFiletype(HORV h);
// Throws the open (1020) or header-read (1021) failure as a uint32_t.
ORV_EXPORT FILETYPE ORVFILE_GetFiletypeEx(const char* name, PARAMETERSET set);
// Creates the file with an empty header and closes it again. flags bit 0: rows
// stored compressed (separation files); pubType is for raw files only. A file
// the read-only rule protects is not replaced (87), nor is anything but a
// regular file. Separation, colour and raw files can be created; multi-part
// files cannot (0, nothing recorded), layer files and foreign images cannot
// (0 with 1020), and a tagged file answers 1 without making anything.
ORV_EXPORT int ORVFILE_CreateORV(HORV h, const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType);
// Create, then a fresh handle on the file, opened and its header read; 0 on
// failure (a file already created stays).
ORV_EXPORT HORV ORVFILE_CreateORVEx(const char* name, const DWORD& rows, const DWORD& pixels, WORD flags,
                                    PUBTYPE pubType);
ORV_EXPORT HORV ORVFILE_CreateORVStruct(CREATEPARAMS* params);
// Opens regular files only, read-only by request or by the read-only rule;
// the open never waits.
ORV_EXPORT int ORVFILE_OpenORV(HORV h, int readOnly);
// Open, header and row table read, header copied into the set's group.
ORV_EXPORT int ORVFILE_OpenORVEx(HORV h, int readOnly, PARAMETERSET set);
// Closes; the handle stays and the file may be opened again.
ORV_EXPORT int ORVFILE_CloseORV(HORV h);
// CloseORVStruct with a record of construction values (eParameterSet 1).
ORV_EXPORT int ORVFILE_CloseORVEx(HORV h);
// Writes waiting rows, the parameters (params->eParameterSet) and the header
// back, then deletes the handle. On a failure before the delete the handle
// and the file stay as they were, so the caller can report and try again.
ORV_EXPORT int ORVFILE_CloseORVStruct(HORV h, CREATEPARAMS* params);
// Closes for a while and keeps the position; TempOpen reopens the same name
// in the same mode at that position.
ORV_EXPORT int ORVFILE_TempClose(HORV h);
ORV_EXPORT int ORVFILE_TempOpen(HORV h);
// 1 when the object has its overview buffer and parameter set.
ORV_EXPORT int ORVFILE_IsValid(HORV h);

// ---- Foreign images -------------------------------------------------------------
// Foreign images only; the other classes return 1 and do nothing. Loads the
// whole picture once and turns it by the external rotation angle, or, with
// rotate set and rotationAngle not 0, by rotationAngle (kept for later loads);
// with grayscale a picture of more than 1 bit that is not grey becomes 8-bit
// grey; then it is mirrored and flipped as the setup values 27 and 26 say.
// Each step is done once per loaded picture. 0 with 4793 and the imaging
// library's text when it fails (a damaged picture, a size the file cannot hold).
ORV_EXPORT int ORVFILE_LoadImage(HORV h, int rotationAngle, bool grayscale, bool rotate);
ORV_EXPORT int ORVFILE_FreeImage(HORV h);
ORV_EXPORT int ORVFILE_GetLeadToolsErrorInformation(int result);

// ---- Header ---------------------------------------------------------------------
// The write exports (WriteHeader, WriteHeaderEx, WriteRowlenInfo, WriteRow,
// WriteFullInformationRow) return 1 without writing for a read-only file.
ORV_EXPORT int ORVFILE_ReadHeader(HORV h, PARAMETERSET set);
// ReadHeader, then the row-length table of the formats that have one.
ORV_EXPORT int ORVFILE_ReadHeaderEx(HORV h, PARAMETERSET set);
ORV_EXPORT int ORVFILE_WriteHeader(HORV h);
// The row-length table, then the header.
ORV_EXPORT int ORVFILE_WriteHeaderEx(HORV h);
ORV_EXPORT int ORVFILE_ReadRowlenInfo(HORV h);
ORV_EXPORT int ORVFILE_WriteRowlenInfo(HORV h);
// Header fields into the set's parameter group, and back into the header in
// memory (written by WriteHeader). Plotter fields the set holds no valid
// values for keep what the header has.
ORV_EXPORT int ORVFILE_HeaderToKGV(HORV h, PARAMETERSET set);
ORV_EXPORT int ORVFILE_KGVToHeader(HORV h, PARAMETERSET set);
// Keeps the parameters as they are now as the ones the file holds (a caller
// calls it right after HeaderToKGV). 0 for an unknown handle.
ORV_EXPORT int ORVFILE_KeepParametersAsRead(HORV h);
// KGVToHeader in which every parameter not marked in changed (KGV_COUNT
// flags) that the file held valid goes in as the file held it, so a save
// changes what the caller changed and not what it derived or clamped. The
// set is as before afterwards. Without kept parameters: KGVToHeader.
ORV_EXPORT int ORVFILE_KGVToHeaderChanged(HORV h, PARAMETERSET set, const BYTE* changed);

// ---- Rows -------------------------------------------------------------------------
// Stored length in bytes and file position of a row.
ORV_EXPORT DWORD ORVFILE_GetRowlen(HORV h, DWORD row);
ORV_EXPORT DWORD ORVFILE_GetRowpos(HORV h, DWORD row);
// The buffer's size (GetSize) must hold the row's stored length, else 0 with
// nothing read; length receives the bytes delivered. ReadRow asks for
// ROW_TRANSLATED (a format without a graph table gives the stored bytes).
ORV_EXPORT int ORVFILE_ReadRow(HORV h, DWORD row, CBuffer& buffer, DWORD& length);
ORV_EXPORT int ORVFILE_ReadRowEx(HORV h, DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType);
// Does nothing and returns 1, without looking the handle up.
ORV_EXPORT int ORVFILE_ReadRowMax(HORV h, DWORD row, CBuffer& buffer, DWORD& length, DWORD max);
// length bytes of the buffer as the row; separation rows go in row order.
ORV_EXPORT int ORVFILE_WriteRow(HORV h, DWORD row, CBuffer& buffer, DWORD length);
// Both do nothing and return 1.
ORV_EXPORT int ORVFILE_ReadFullInformationRow(HORV h, DWORD row, CBuffer& buffer, DWORD& length);
ORV_EXPORT int ORVFILE_WriteFullInformationRow(HORV h, DWORD row, CBuffer& buffer, DWORD& length);
// The mask switch and mask of the tagged format; the others return 1 unchanged.
ORV_EXPORT void ORVFILE_UseMask(HORV h, WORD mask);
// Masks the first rowBytes pixels of the translated row rowNumber with the
// design that masks the selected screen (its row scaled by the designs' X
// resolutions): a pixel whose design value has none of the mask colour's bits
// becomes 255, one whose masked value is neither 0 nor 1 becomes 0, and 1
// leaves the pixel. 1 also when no design masks the screen; 0 when the design
// row cannot be read.
ORV_EXPORT int ORVFILE_MaskRow(HORV h, char* row, DWORD rowNumber, DWORD rowBytes);
// Bytes of pattern data.
ORV_EXPORT DWORD ORVFILE_GetRealPatternLength(HORV h);

// ---- Screens (separations) ------------------------------------------------------
// Screens in the file, at most 32.
ORV_EXPORT WORD ORVFILE_GetSchablonenanzahl(HORV h);
ORV_EXPORT void ORVFILE_SetSchablonenindex(HORV h, WORD index);
ORV_EXPORT void ORVFILE_SetSchablonenindexEx(HORV h, DWORD index);
ORV_EXPORT WORD ORVFILE_GetSchablonenindex(HORV h);
ORV_EXPORT DWORD ORVFILE_GetSchablonenindexEx(HORV h);
// Never null; the text is valid until the next call.
ORV_EXPORT const char* ORVFILE_GetScreenName(HORV h, int screen);

// ---- Overview, palette and graph tables -----------------------------------------
// The 150 x 150 overview. It belongs to the file object: valid until the handle
// is deleted, its pixels replaced by the next header read or GenerateOverview.
ORV_EXPORT CBuffer* ORVFILE_GetOverviewBuffer(HORV h);
// Opens a closed file read-only (an open one keeps its mode) and leaves it
// open, reads the header and gives the overview; width and height receive the
// pattern's size in pixels (rows, pixels per row). Null when the open fails
// or the class keeps no overview.
ORV_EXPORT CBuffer* ORVFILE_GetOverviewBufferEx(HORV h, DWORD* width, DWORD* height);
// Draws the overview from the rows.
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
// Sizes are in bytes; the flag is not used. The read cache holds a window of
// size bytes of consecutive rows that wraps from the last row to row 0; size 0
// switches it off. Returns the size in effect, 0 when there is no cache (the
// class has none, or size cannot hold the longest row).
// Layer files differ: size counts rows, not bytes, kept as a ring of the rows
// last read of a pattern repeated endlessly (a row just read is not read from
// the file again); no cache for a file of fewer rows than size. The answer is
// 0 with or without a cache, and 1 when the cache could not be made
// (out of memory, recorded).
ORV_EXPORT DWORD ORVFILE_EnableReadCache(HORV h, DWORD size, int flag);
// Rows written in order are collected and written in blocks of about size
// bytes (1: about 64000 bytes); size 0, or the size already set, drops the
// cache after writing what waits. Set it before the first WriteRow. Returns
// size, 0 for a class without one.
ORV_EXPORT DWORD ORVFILE_EnableWriteCache(HORV h, DWORD size, int flag);
// Refills the read window from where reading stands, or from the row.
ORV_EXPORT int ORVFILE_RefreshCache(HORV h);
ORV_EXPORT int ORVFILE_RefreshCache(HORV h, DWORD row);
ORV_EXPORT DWORD ORVFILE_GetActReadCachePos(HORV h);
ORV_EXPORT DWORD ORVFILE_GetFirstRowNrInCache(HORV h);
ORV_EXPORT DWORD ORVFILE_GetLastRowNrInCache(HORV h);

// ---- Framework hooks ----------------------------------------------------------------
// The library handles no messages: PreTranslateMessage gives 0, OnIdle has
// nothing to do.
struct MSG;
ORV_EXPORT int ORVFILE_PreTranslateMessage(MSG* message);
ORV_EXPORT void ORVFILE_OnIdle();

// The engraving parameter exports.
#include "patternio/parameter_api.h"
