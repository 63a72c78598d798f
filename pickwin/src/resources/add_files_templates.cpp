// The Choose pattern and Pattern path dialogs.

#include <iterator>

#include "resources/pickwin_module.h"
#include "resources/resource_ids.h"
#include "orv/wintypes.h"

namespace pickwin {

namespace {

using uires::ControlKind;
using namespace uires;  // style bits

// Both list boxes of files, the folder lists and the extension list share these bits. The found
// files add CS_SORT; the chosen files do not, because their order is the order of adding, which
// also reaches the caller's record.
constexpr uint32_t kList = CS_VSCROLL | CS_BORDER | CS_NOTIFY | CS_TABSTOP;
constexpr uint32_t kButton = CS_TABSTOP;
// A folder path is kept on one line, as the field is 12 units high and has no room for a second.
constexpr uint32_t kPathText = CS_SUNKEN | CS_NOWRAP;

constexpr ControlTemplate kAddFilesControls[] = {
    {kNoId, ControlKind::StaticText, CS_NONE, "E&xtensions:", {7, 7, 52, 8}, nullptr},
    {IDC_EXTENSION_LIST, ControlKind::Custom, kList | CS_OWNERDRAW, "", {7, 17, 52, 147}, "CCheckList"},
    {kNoId, ControlKind::StaticText, CS_NONE, "&Name begins with:", {66, 7, 110, 8}, nullptr},
    {IDC_NAME_FILTER, ControlKind::Edit, CS_AUTOHSCROLL | CS_BORDER | CS_TABSTOP, "", {66, 17, 110, 12}, nullptr},
    {kNoId, ControlKind::StaticText, CS_NONE, "&Found files:", {66, 33, 110, 8}, nullptr},
    {IDC_FOUND_FILES, ControlKind::ListBox, kList | CS_SORT, "", {66, 43, 110, 121}, nullptr},
    {IDC_FOUND_PATH, ControlKind::StaticText, kPathText, "", {66, 167, 110, 12}, nullptr},
    {IDC_ADD_FILE, ControlKind::PushButton, kButton, "&Add >>", {183, 43, 64, 14}, nullptr},
    {IDC_REPLACE_FILE, ControlKind::PushButton, kButton, "&Replace", {183, 61, 64, 14}, nullptr},
    {IDC_REMOVE_FILE, ControlKind::PushButton, kButton, "<< Re&move", {183, 79, 64, 14}, nullptr},
    {IDC_REMOVE_ALL_FILES, ControlKind::PushButton, kButton, "<< R&emove All", {183, 97, 64, 14}, nullptr},
    {kNoId, ControlKind::StaticText, CS_NONE, "C&hosen files:", {254, 33, 110, 8}, nullptr},
    {IDC_CHOSEN_FILES, ControlKind::ListBox, kList, "", {254, 43, 110, 121}, nullptr},
    {IDC_CHOSEN_PATH, ControlKind::StaticText, kPathText, "", {254, 167, 110, 12}, nullptr},
    {kNoId, ControlKind::StaticText, CS_NONE, "Preview:", {371, 7, 100, 8}, nullptr},
    {IDC_PREVIEW, ControlKind::Custom, CS_SUNKEN, "", {371, 17, 100, 94}, "CBitmapStatic"},
    {IDC_GENERATE_OVERVIEW, ControlKind::PushButton, kButton, "&Generate overview", {371, 115, 100, 14}, nullptr},
    {kNoId, ControlKind::StaticText, CS_NONE, "Search folders:", {7, 183, 100, 8}, nullptr},
    {IDC_PATH_LIST, ControlKind::ListBox, kList, "", {7, 193, 357, 44}, nullptr},
    {IDC_SEARCH_PATHS, ControlKind::PushButton, kButton, "&Search files in...", {371, 193, 100, 14}, nullptr},
    {IDOK, ControlKind::DefPushButton, kButton, "&OK", {371, 223, 48, 14}, nullptr},
    {IDCANCEL, ControlKind::PushButton, kButton, "&Cancel", {423, 223, 48, 14}, nullptr},
};

// The size follows from the controls plus a margin of 7: the right column ends at 371 + 100 = 471,
// giving 478, and the folder list ends at 193 + 44 = 237, giving 244. std::size keeps the count in
// step with the array when a control is added.
constexpr DialogTemplate kAddFiles = {IDD_ADD_FILES, "IDD_ADD_FILES", "Choose pattern",
                                      DS_POPUP | DS_CAPTION | DS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP,
                                      478, 244, "MS Sans Serif", 8, kAddFilesControls,
                                      std::size(kAddFilesControls)};

// IDC_PATH_LIST is also used on the Choose pattern dialog, so a control has to be looked up within
// its own dialog and not by id alone.
constexpr ControlTemplate kSeekPathControls[] = {
    {kNoId, ControlKind::StaticText, CS_NONE, "&File path", {7, 7, 200, 8}, nullptr},
    {IDC_PATH_EDIT, ControlKind::Edit, CS_AUTOHSCROLL | CS_BORDER | CS_TABSTOP, "", {7, 17, 200, 12}, nullptr},
    {IDC_ADD_PATH, ControlKind::PushButton, kButton, "&Add...", {214, 16, 50, 14}, nullptr},
    {IDC_PATH_LIST, ControlKind::ListBox, kList, "", {7, 35, 200, 106}, nullptr},
    {IDC_REMOVE_PATH, ControlKind::PushButton, kButton, "&Remove", {214, 35, 50, 14}, nullptr},
    {IDOK, ControlKind::DefPushButton, kButton, "&OK", {214, 109, 50, 14}, nullptr},
    {IDCANCEL, ControlKind::PushButton, kButton, "&Cancel", {214, 127, 50, 14}, nullptr},
};

// The same margin of 7 applies: 214 + 50 + 7 = 271 wide and 127 + 14 + 7 = 148 high.
constexpr DialogTemplate kSeekPath = {IDD_SEEK_PATH, "IDD_SEEK_PATH", "Pattern path",
                                      DS_POPUP | DS_CAPTION | DS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP,
                                      271, 148, "MS Sans Serif", 8, kSeekPathControls,
                                      std::size(kSeekPathControls)};

}  // namespace

// Both templates have static storage, so the resource table can keep their addresses.
const DialogTemplate& AddFilesTemplate() { return kAddFiles; }
const DialogTemplate& SeekPathTemplate() { return kSeekPath; }

}  // namespace pickwin
