/*
 * Hands out the table of graph dialog functions in use: the library's own until SetPatternDialogs
 * puts another in its place, and again after a null argument.
 */
#include "cylmain/job/pattern_dialogs.h"

#include "pickwin/graph_window.h"
#include "pickwin/pickwin.h"

namespace {

const SPatternDialogs kLibrary = {&ORVDLG_GetAddFilesDialog, &ORVDLG_ShowGraph, &ORVDLG_DeleteGraph,
                                  &ORVDLG_IsGraphVisible};
const SPatternDialogs* g_dialogs = &kLibrary;

}  // namespace

const SPatternDialogs& PatternDialogs() { return *g_dialogs; }
void SetPatternDialogs(const SPatternDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &kLibrary; }
