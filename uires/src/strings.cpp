// The string table. Command strings carry the status-bar prompt and the
// tooltip, separated by "\n".

#include <algorithm>

#include "uires/uires.h"

namespace uires {
namespace {

// In id order (the lookup relies on it).
constexpr StringEntry kStrings[] = {
    {IDR_MAINFRAME, "Veldmark Vornatic\nREV 0.00\nLYX Document"},
    {ID_PATTERN_DELETE, "Delete pattern"},
    {ID_PATTERN_NEW, "Choose a new pattern set\nNew pattern"},
    {IDS_OLE_INIT_FAILED,
     "OLE-Initialisierugn fehlgeschlagen, \u00DCberpr\u00FCfen Sie die Versionsnummern der "
     "OLE-Bibliotheken."},
    {ID_SHOW_GRAPH, "Show graph\nGraph"},
    {ID_SETTINGS, "Shows the settings-dialog\nSettings"},
    {ID_COLORS, "Colors"},
    {ID_MEASUREMENT, "Measurement"},
    {ID_LANGUAGE_GERMAN, "German"},
    {ID_LANGUAGE_ENGLISH, "English"},
    {ID_LANGUAGE_FRENCH, "French"},
    {ID_LANGUAGE_ITALIAN, "Italian"},
    {ID_OUTPUT_START, "Start the output process\nStart Output"},
    {ID_OUTPUT_TEST, "Testscreen"},
    {ID_VIEW_DATA_ASSISTANT, "The Data Assistant is shown\nView Data Assistant"},
    {ID_VIEW_PREVIEW, "The Picture Preview is shown\nPreview"},
    {ID_VIEW_GRAPH_ASSISTANT, "Graph Assisten"},
    {ID_MODE_BASIC, "Basic"},
    {ID_MODE_ADVANCED, "Advanced"},
    {ID_MODE_EXPERT, "Expert"},
    {ID_MODE_SERVICE, "Service"},
    {ID_VIEW_DISPLAY, "The machine display is shown\nView Display"},
    {ID_PATTERN_ADD, "Add a pattern to the current selection\nAdd pattern"},
    {ID_STANDARD_PATH, "Standard Pfad"},
    {ID_VIEW_GRAPH, "The Graph dialog is shown\nView Rastergraph"},
    {ID_HELP_HISTORY, "History"},
    {ID_SAVE_SCREEN, "Save Screen"},
    {ID_FILE_SAVE_SCREEN, "Save Screen"},
    {ID_VIEW_ONLINE_FULLZOOM, "Online: Change between Full-view and Zoom-view\nOnline Full/Zoom"},
    {ID_OUTPUT_MULTIBEAM, "Works with more than one beams"},
    {ID_VIEW_DEVICE_GRAPH, "Shows the Device dependend Graph"},
    {ID_MACHINE_CONNECT, "Establishes a connection to the machine\nConnect to machine"},
    {ID_MACHINE_DISCONNECT, "Shutdown the conection to the machine\nDisconnect machine"},
    {ID_VIEW_LASER_HISTORY, "Show Power History"},
    {ID_UTIL_GO_STARTPOS, "Move to engraving start position"},
    {AFX_IDS_APP_TITLE, "LYX Windows Application"},
    {AFX_IDS_IDLEMESSAGE, "."},
    {AFX_IDS_HELPMODEMESSAGE, "Select an object on which to get Help"},
    {ID_FILE_NEW, "Ein neuer JOB kann angelegt werden."},
    {ID_FILE_OPEN, "Laden eines JOB's"},
    {ID_FILE_CLOSE, "Close the active document"},
    {ID_FILE_SAVE, "Save the active document"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name"},
    {ID_FILE_MRU_FILE1, "Open this document"},
    {ID_FILE_MRU_FILE2, "Open this document"},
    {ID_FILE_MRU_FILE3, "Open this document"},
    {ID_FILE_MRU_FILE4, "Open this document"},
    {ID_EDIT_CLEAR, "Erase the selection"},
    {ID_EDIT_CLEAR_ALL, "Erase everything"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard"},
    {ID_EDIT_FIND, "Find the specified text"},
    {ID_EDIT_PASTE, "Insert Clipboard contents"},
    {ID_EDIT_REPEAT, "Repeat the last action"},
    {ID_EDIT_REPLACE, "Replace specific text with different text"},
    {ID_EDIT_SELECT_ALL, "Select the entire document"},
    {ID_EDIT_UNDO, "Undo the last action"},
    {ID_EDIT_REDO, "Redo the previously undone action"},
    {ID_APP_ABOUT, "Information about Output\nAbout"},
    {ID_HELP_INDEX, "Index"},
    {ID_HELP_FINDER, "List help topics\nHelp topics"},
    {ID_HELP_USING, "Using Help"},
    {ID_CONTEXT_HELP, "Gives you help for a special topic\nHelp"},
    {ID_HELP, "Display help for current task or command"},
    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},
    {ID_INDICATOR_KANA, "CONFIGURATION"},
    {ID_VIEW_TOOLBAR, "Toolbar"},
    {ID_VIEW_STATUS_BAR, "Status Bar"},
    {IDS_MAIN_TITLE, "QUN"},
    {IDS_OUTPUT, "Output"},
    {IDS_COMPANY_NAME, "Veldmark"},
    {IDS_WAIT_READY, "Wait for ready state"},
    {IDS_TESTOUTPUT, "Testoutput"},
    {IDS_SERVICE_MODE, "SERVICE MODE"},
    {IDS_DIAMETER, "Diameter"},
    {IDS_HISTORY_LASER, "Laser %d[W]"},
    {IDS_HISTORY_SETTING, "Setting %d[%%]"},
    {IDS_HISTORY_TEMPERATURE, "Temperature [1/100 \u00B0]"},
    {IDS_HISTORY_RESONATOR, "Resonator %d"},
    {IDS_HISTORY_FLOW, "Flow"},
    {IDS_SHUTTING_DOWN, "shutting down....."},
    {IDS_MISSED_REVOLUTIONS, "missed %d revolutions !"},
    {IDS_HISTORY_SUCTION, "Suction"},
};

// Turns a misplaced entry into a compile error instead of a failed lookup at run time. A new
// string goes where the numeric value of its id falls, whatever its name suggests. Equal
// neighbours pass this test, because the comparison is a strict "less than"; for such a pair
// FindString would return the first.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }),
              "the string table must stay in id order");

}  // namespace

// Returns nullptr for an id that is not in the table, so callers must test the result. The text
// comes back raw: splitting prompt from tooltip at "\n" is left to the caller, and some entries
// have no tooltip part. Format strings are not filled in either. With printf rules and the value
// 50, "Setting %d[%%]" becomes "Setting 50[%]".
const char* FindString(int id) {
  // Binary search for the first entry whose id is not less than the wanted one. For an absent id
  // this is the next larger entry: among ids 10, 20 and 30, a search for 25 stops at 30. An
  // unsorted table would make it miss entries that exist.
  const StringEntry* found =
      std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                       [](const StringEntry& entry, int key) { return entry.id < key; });
  // The end test must come first, since an id above the last one yields the end position, which
  // may not be dereferenced. The second test rejects the larger neighbour found for an id that
  // falls in a gap.
  if (found == std::end(kStrings) || found->id != id) return nullptr;
  // Points into the static table, so it stays valid for the whole run and must not be freed.
  return found->text;
}

// A view of the static array and not a copy. Entries come in ascending id order, and the span
// takes its length from the array, so it follows the table as it grows.
std::span<const StringEntry> StringTable() { return kStrings; }

}  // namespace uires
