#pragma once

// The pattern and graph dialogs: choosing pattern files and search folders,
// the graph editor, graph files and the extension tests.

#include "orv/export.h"
#include "orv/pickwin_records.h"
#include "orv/wintypes.h"
#include "patternio/patternio.h"
#include "pickwin/graph_window.h"

// Extension ids: the index into the extension table and into the check and
// offer arrays of ADDFILESPARAMS.
enum EXTENSIONID : int {
  EXT_MST = 0, EXT_SEP, EXT_GRT, EXT_D08, EXT_D16, EXT_G08, EXT_C08, EXT_C15, EXT_C24, EXT_X24,
  EXT_PUB, EXT_TIF, EXT_LYR, EXT_JOB,
  EXT_BMP, EXT_ASC, EXT_CLP, EXT_DCX, EXT_DIB, EXT_GEM, EXT_GIF, EXT_G3, EXT_G4, EXT_ICO,
  EXT_JPG, EXT_MSP, EXT_PCD, EXT_PCX, EXT_PSD, EXT_RLE, EXT_TGA, EXT_WMF, EXT_WPG, EXT_XWD,
};
constexpr int EXTENSION_COUNT = 34;
constexpr int EXTENSION_SEARCHED = 33;  // XWD is reached by no search

enum EXTKIND : int {
  EXTKIND_ORV = 0,      // the system's own formats, ids 0..13
  EXTKIND_FOREIGN = 1,  // ids 14..32
  EXTKIND_ALL = 2,      // ids 0..32
  EXTKIND_TIF_LYR = 3,  // ids 11..12
};

// Upper-case extensions without the dot, zero-padded.
ORV_EXPORT extern const char g_aszExtension[EXTENSION_COUNT][4];

constexpr DWORD ERR_GRAPH_FILE = 65;

struct MSG;

ORV_EXPORT void ORVDLG_InitDLL(int unused);
ORV_EXPORT BOOL ORVDLG_PreTranslateMessage(MSG* message);
ORV_EXPORT void ORVDLG_OnIdle();

// Runs Choose pattern modally on the record: IDOK (1) or IDCANCEL (2); -1 when
// it cannot run (no record, no QApplication). Cancel leaves the record as it was.
ORV_EXPORT int ORVDLG_GetAddFilesDialog(ADDFILESPARAMS* record);

ORV_EXPORT int ORVDLG_GetExtensionID(const char* name);
ORV_EXPORT BOOL ORVDLG_IsUseableExtension(const char* name, int kind);
ORV_EXPORT BOOL ORVDLG_IsORVExtension(const char* name);
ORV_EXPORT BOOL ORVDLG_IsEngravable(const char* name);
ORV_EXPORT BOOL ORVDLG_IsOnlineUpdateForFileAvailable(const char* name);
// *pbFlag is only ever set (to 1), for the previews that carry their own image.
ORV_EXPORT BOOL ORVDLG_IsPreviewForFileAvailable(const char* name, int* pbFlag);
// Opens the file read-only with the given parameter set.
ORV_EXPORT BOOL ORVDLG_IsGraphForFileAvailable(const char* path, PARAMETERSET set);
ORV_EXPORT BOOL ORVDLG_IsGraphForFileAvailableEx(HORV h);

// Reads count lines (clamped to 0..32767) of a graph file into graph; lines
// past the end give 0. 0 with error 65 when the file cannot be opened.
ORV_EXPORT BOOL ORVDLG_ReadGraphData(const char* path, BYTE* graph, int count);
// Writes graph[0..255] as 256 lines whatever count says; 0 with error 65 when
// the file cannot be written (an existing file is then left as it was).
ORV_EXPORT BOOL ORVDLG_WriteGraphData(const char* path, const BYTE* graph, int count);

ORV_EXPORT BOOL ORVDLG_GetRIFFilesDialog();
