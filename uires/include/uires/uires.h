#pragma once

// The resource module of the operator application: every dialog template, the
// main menu, the accelerators, the toolbar, the string table, the dialog-init
// lists, the bitmaps and the icon, as constant tables.
//
// Every table lives for the whole process; pointers and spans stay valid.
// Rectangles are in dialog units; a combo box's rectangle is its closed field
// (the drop-down list opens below it).

#include <span>

#include "orv/export.h"
#include "uires/resource_ids.h"
#include "uires/resource_types.h"

using HINSTANCE = void*;

// The module instance kept when the library was loaded (its load address);
// the same non-null value on every call.
extern "C" ORV_EXPORT HINSTANCE ORVLYXRC_GetInstanceHandle();

namespace uires {

// nullptr for an id without a template.
ORV_EXPORT const DialogTemplate* FindDialog(int id);
// Every dialog template, in id order.
ORV_EXPORT std::span<const DialogTemplate* const> AllDialogs();

// The combo and list items filled when the dialog is created, in order;
// empty for a dialog without any.
ORV_EXPORT std::span<const DialogInitEntry> DialogInit(int dialogId);

// IDR_MAINFRAME: six popups, the last one right-justified (MF_HELP).
ORV_EXPORT const MenuTemplate& MainMenu();
// IDR_MAINFRAME, all virtual-key entries.
ORV_EXPORT std::span<const Accelerator> Accelerators();
// IDR_TOOLBAR: command ids in button order, 0 for a separator; button i
// (counting buttons only) is image i of bitmap IDR_TOOLBAR.
ORV_EXPORT const ToolbarTemplate& Toolbar();

// nullptr for an id without a string. Command strings are "prompt\ntooltip".
ORV_EXPORT const char* FindString(int id);
// The whole string table, in id order.
ORV_EXPORT std::span<const StringEntry> StringTable();

// A freshly drawn copy; width, height and bitsPerPixel 0 for an unknown id.
ORV_EXPORT BitmapResource LoadBitmap(int id);
// The application icon (icon group IDR_MAINFRAME); empty for any other id.
ORV_EXPORT BitmapResource LoadIcon(int id);

}  // namespace uires
