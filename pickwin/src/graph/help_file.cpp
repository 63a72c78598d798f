/*
 * Holds one shared path pointer without copying the text; null selects the built-in name.
 */
#include "help_file.h"

namespace pickwin {

namespace {
char g_ownHelpFile[] = "pickwin.hlp";
char* g_helpFile = g_ownHelpFile;
}  // namespace

char* HelpFilePath() { return g_helpFile; }
void SetHelpFilePath(char* path) { g_helpFile = path ? path : g_ownHelpFile; }

}  // namespace pickwin
