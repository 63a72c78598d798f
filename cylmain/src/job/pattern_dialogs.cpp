#include "cylmain/job/pattern_dialogs.h"

#include "faultbook/faultbook.h"
#include "pickwin/graph_window.h"

namespace {

// The dialog library does not offer the chooser yet: it answers Cancel.
int NoChooser(ADDFILESPARAMS*) {
  ORVERROR_WriteToLOGFile("Choose pattern dialog not available\n");
  return IDCANCEL;
}

const SPatternDialogs kLibrary = {&NoChooser, &ORVDLG_ShowGraph, &ORVDLG_DeleteGraph, &ORVDLG_IsGraphVisible};
const SPatternDialogs* g_dialogs = &kLibrary;

}  // namespace

const SPatternDialogs& PatternDialogs() { return *g_dialogs; }
void SetPatternDialogs(const SPatternDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &kLibrary; }
