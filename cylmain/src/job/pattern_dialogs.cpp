#include "cylmain/job/pattern_dialogs.h"

#include "faultbook/faultbook.h"

namespace {

// The dialog library does not offer the chooser and the graph window yet:
// the chooser answers Cancel and the graph window never opens.
int NoChooser(ADDFILESPARAMS*) {
  ORVERROR_WriteToLOGFile("Choose pattern dialog not available\n");
  return IDCANCEL;
}
int NoGraph(GRAPHPARAMS*, int) { return 0; }
void NoDelete(GRAPHPARAMS*) {}
BOOL NotVisible(GRAPHPARAMS*) { return FALSE; }

const SPatternDialogs kLibrary = {&NoChooser, &NoGraph, &NoDelete, &NotVisible};
const SPatternDialogs* g_dialogs = &kLibrary;

}  // namespace

const SPatternDialogs& PatternDialogs() { return *g_dialogs; }
void SetPatternDialogs(const SPatternDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &kLibrary; }
