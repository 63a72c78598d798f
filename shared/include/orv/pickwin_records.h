#pragma once

// Records the operator application hands to the pattern and graph dialogs.
// Field order is the interface's; pointers are native, so only records without
// a pointer keep their exact byte layout.

#include <cstddef>

#include "orv/wintypes.h"

using HWND = struct HWND__*;
class QDialog;
struct GRAPHPARAMS;

constexpr int ADDFILES_EXTENSIONS = 33;    // check and offer slots, one per searchable extension
constexpr int ADDFILES_MAX_CHOSEN = 25;    // entries the caller's pChosen array holds
constexpr int ADDFILES_SEARCH_PATHS = 20;  // folder slots
constexpr int ADDFILES_PATH_SIZE = 260;

// One chosen file: folder (with trailing separator) + name is the full path.
struct ADDFILEENTRY {
  char szDirectory[260];
  char szName[256];
};
static_assert(sizeof(ADDFILEENTRY) == 516);

// Called from both dialogs' initialisation with the dialog, its id (2329 or
// 2339) and dwCallbackData; the result is not used.
using ADDFILESCALLBACK = int (*)(QDialog* dialog, WORD dialogId, uintptr_t callbackData);

struct ADDFILESPARAMS {
  HWND hwndParent;
  uintptr_t dwCallbackData;
  char* pszHelpFile;
  char* pszDefaultPath;
  int anChecked[ADDFILES_EXTENSIONS];
  int anOffered[ADDFILES_EXTENSIONS];
  int nPreselected;
  ADDFILEENTRY* pPreselected;
  int nChosen;  // left unchanged when nothing is chosen
  ADDFILEENTRY* pChosen;
  ADDFILESCALLBACK pfnInitDialog;
  char aszSearchPath[ADDFILES_SEARCH_PATHS][ADDFILES_PATH_SIZE];
};

// Actions of the graph callback; 3 is never sent.
enum GRAPHACTION : int {
  GRAPH_ACTION_OK = 0,
  GRAPH_ACTION_CANCEL = 1,
  GRAPH_ACTION_ONLINE = 2,
  GRAPH_ACTION_APPLY = 4,
};

enum GRAPHMODE : int {
  GRAPHMODE_PATTERN = 0,
  GRAPHMODE_FILE = 1,
  GRAPHMODE_HIDE = 2,
};

// One palette entry as the callback sees it (red, green, blue, flags).
struct GRAPHCOLOR {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
constexpr int GRAPH_PALETTE_ENTRIES = 256;

// palette: GRAPH_PALETTE_ENTRIES entries, valid only during the call, null
// except for GRAPH_ACTION_ONLINE. The result is not used.
using GRAPHCALLBACK = int (*)(int action, GRAPHPARAMS* record, const GRAPHCOLOR* palette);

struct GRAPHPARAMS {
  BYTE byGraph[256];
  char szFileName[272];
  double dRasterWidth;
  double dRasterAngle;
  double dResolutionX;
  double dResolutionY;
  WORD wThresholdPercent;
  WORD wRasterType;  // 0: two-level, the curve follows the threshold
  BYTE byUnused564[15];
  char szRasterFile[77];
  DWORD dwReserved1;
  DWORD dwReserved2;
  int nSetupResolution;
  BYTE byUnused668[4];
  WORD wDebugSpecial;
  BYTE byUnused674[2];
  void* pSheetWnd;  // the editor's window object; null = none
  HWND hwndParent;
  GRAPHCALLBACK pfnCallback;
  void* pCallbackContext;
  char* pszHelpFile;
  char* pszSavedHelpFile;
  DWORD hPattern;  // HORV; 0 for the device graph
};
static_assert(offsetof(GRAPHPARAMS, szFileName) == 256);
static_assert(offsetof(GRAPHPARAMS, dRasterWidth) == 528);
static_assert(offsetof(GRAPHPARAMS, wThresholdPercent) == 560);
static_assert(offsetof(GRAPHPARAMS, szRasterFile) == 579);
static_assert(offsetof(GRAPHPARAMS, wDebugSpecial) == 672);
