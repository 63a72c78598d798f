#pragma once

// The pattern chooser and the graph window of the dialog library, as the
// document calls them. Tests put scripted dialogs in their place.

#include "orv/export.h"
#include "orv/pickwin_records.h"
#include "orv/wintypes.h"

struct SPatternDialogs {
  int (*pfnGetAddFilesDialog)(ADDFILESPARAMS* params);
  int (*pfnShowGraph)(GRAPHPARAMS* record, int mode);
  void (*pfnDeleteGraph)(GRAPHPARAMS* record);
  BOOL (*pfnIsGraphVisible)(GRAPHPARAMS* record);
};

ORV_EXPORT const SPatternDialogs& PatternDialogs();
// nullptr restores the library's. The table must outlive its installation.
ORV_EXPORT void SetPatternDialogs(const SPatternDialogs* dialogs);
