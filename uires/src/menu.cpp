// The main menu.

#include <iterator>

#include "uires/uires.h"

namespace uires {
namespace {

// Builds a leaf entry: the null child pointer and zero count set it apart from a popup. In the
// text, Windows menus take "&" as marking the access key and "\t" as starting the shortcut column;
// the shortcut is display text and binds no key by itself.
constexpr MenuItem Item(const char* text, int id, uint32_t flags = MF_NONE) {
  return {text, id, flags, nullptr, 0};
}
constexpr MenuItem kSeparator = {"", 0, MF_SEPARATOR, nullptr, 0};

// Taking the array by reference lets the compiler deduce N, so a submenu can grow without a count
// to update. The result points at the array, which therefore needs static storage. MF_POPUP is
// ORed in here, so passing MF_HELP gives MF_POPUP | MF_HELP.
template <size_t N>
constexpr MenuItem Popup(const char* text, const MenuItem (&items)[N], uint32_t flags = MF_NONE) {
  return {text, 0, MF_POPUP | flags, items, N};
}

constexpr MenuItem kFileItems[] = {
    Item("&New...", ID_PATTERN_NEW),
    Item("Load &...\tCtrl+F2", ID_PATTERN_ADD),
    Item("Sa&ve", ID_FILE_SAVE_SCREEN),
    kSeparator,
    Item("E&xit ", ID_APP_EXIT),
};

constexpr MenuItem kEditItems[] = {
    Item("&Copy\tCtrl+C", ID_EDIT_COPY),
};

constexpr MenuItem kOutputItems[] = {
    Item("&Output...\tCtrl+F3", ID_OUTPUT_START),
    kSeparator,
    Item("&Testoutput\tCtrl+F7", ID_OUTPUT_TEST),
    kSeparator,
    Item("&Multibeam", ID_OUTPUT_MULTIBEAM),
};

constexpr MenuItem kUtilitiesItems[] = {
    Item("Move &left...", ID_UTIL_MOVE_LEFT),
    Item("Move &right...", ID_UTIL_MOVE_RIGHT),
    Item("Move to &Home Position\tF2", ID_UTIL_GO_HOME),
    Item("Move to &Front Position\tF3", ID_UTIL_GO_FRONT),
    Item("set new Startposition", ID_UTIL_SET_STARTPOS),
    Item("Move to Startposition", ID_UTIL_GO_STARTPOS),
    Item("&Move to Repeat Change Position", ID_UTIL_REPEAT_POSITION),
    kSeparator,
    Item("Check &Encoder...", ID_UTIL_CHECK_ENCODER),
    Item("Check &FLC...", ID_UTIL_CHECK_FLC),
    // Enabled only by the application's command update.
    Item("&Speed Test...", ID_UTIL_SPEED_TEST, MF_GRAYED),
    Item("Ste&pper Motor Test...", ID_UTIL_STEPPER_TEST),
    kSeparator,
    Item("Special Ser&vices...", ID_UTIL_SPECIAL_SERVICES),
    Item("E&xposing head tools...", ID_UTIL_EXPOSING_HEAD_TOOLS),
};

constexpr MenuItem kViewItems[] = {
    Item("&Toolbar", ID_VIEW_TOOLBAR),
    Item("&Statusbar", ID_VIEW_STATUS_BAR),
    kSeparator,
    Item("&Graph...\tCtrl+F6", ID_VIEW_GRAPH),
    Item("Device Graph...", ID_VIEW_DEVICE_GRAPH),
    kSeparator,
    Item("&D&ata assistant\tCtrl+F8", ID_VIEW_DATA_ASSISTANT),
    kSeparator,
    Item("D&isplay...\tF4", ID_VIEW_DISPLAY),
    Item("Laser History", ID_VIEW_LASER_HISTORY),
};

constexpr MenuItem kHelpItems[] = {
    Item("&Help Topics", ID_HELP_FINDER),
    Item("&Using Help", ID_HELP_USING),
    kSeparator,
    Item("&About CYLMAIN...", ID_APP_ABOUT),
};

// Left-to-right order of the menu bar. The item arrays must be defined above it, because Popup
// needs their address and length at compile time.
constexpr MenuItem kPopups[] = {
    Popup("&File", kFileItems),
    Popup("&Edit", kEditItems),
    Popup("&Output", kOutputItems),
    Popup("&Utilities", kUtilitiesItems),
    Popup("&View", kViewItems),
    Popup("&Help", kHelpItems, MF_HELP),  // right-justified
};

constexpr MenuTemplate kMainMenu = {IDR_MAINFRAME, kPopups, std::size(kPopups)};

}  // namespace

// Refers to a static constant, so the reference stays valid for the whole run and the caller frees
// nothing.
const MenuTemplate& MainMenu() { return kMainMenu; }

}  // namespace uires
