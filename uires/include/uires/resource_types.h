#pragma once

// The resource tables of the operator application as plain data (no Qt).
// Sizes and positions are in dialog units; the framework's dialog builder turns
// them into widgets.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace uires {

// ---- Dialog templates -------------------------------------------------------

enum class ControlKind : uint8_t {
  StaticText,      // LTEXT/CTEXT/RTEXT by the alignment styles
  Picture,         // static bitmap or icon
  EtchedFrame,     // static etched frame / line
  GroupBox,
  PushButton,
  DefPushButton,   // the default push button
  OwnerDrawButton, // drawn by the code
  CheckBox,        // auto check box
  RadioButton,     // auto radio button (lamps in some dialogs)
  Edit,
  ComboDropDown,   // editable combo
  ComboDropList,   // list-only combo
  ComboSimple,
  ListBox,
  ScrollBar,
  Slider,
  Progress,
  Spin,
  ListView,
  TreeView,
  Tab,
  Custom,          // a custom control class, created through the builder's factory
  PlainRadioButton,// radio button whose check state only the code sets (status lamps)
  BlackRectangle,  // static filled black rectangle
};

// Control styles (bits).
enum ControlStyle : uint32_t {
  CS_NONE = 0,
  CS_HIDDEN = 1u << 0,
  CS_DISABLED = 1u << 1,
  CS_CENTER = 1u << 2,
  CS_RIGHT = 1u << 3,
  CS_NOWRAP = 1u << 4,
  CS_READONLY = 1u << 5,
  CS_MULTILINE = 1u << 6,
  CS_NUMBER = 1u << 7,
  CS_PASSWORD = 1u << 8,
  CS_AUTOHSCROLL = 1u << 9,
  CS_VSCROLL = 1u << 10,
  CS_HSCROLL = 1u << 11,
  CS_SORT = 1u << 12,
  CS_BORDER = 1u << 13,
  CS_SUNKEN = 1u << 14,
  CS_TABSTOP = 1u << 15,
  CS_GROUP = 1u << 16,
  CS_OWNERDRAW = 1u << 17,   // owner-drawn variant of a list or combo
  CS_PUSHLIKE = 1u << 18,
  CS_VERTICAL = 1u << 19,
  CS_NOTIFY = 1u << 20,
  CS_BITMAP = 1u << 21,
  CS_ICON = 1u << 22,
  CS_WANTRETURN = 1u << 23,
  CS_UPPERCASE = 1u << 24,
  CS_SMOOTH = 1u << 25,      // progress bar drawn as one continuous bar
};

// Dialog styles (bits).
enum DialogStyle : uint32_t {
  DS_NONE = 0,
  DS_POPUP = 1u << 0,
  DS_CHILD = 1u << 1,
  DS_VISIBLE = 1u << 2,
  DS_CAPTION = 1u << 3,
  DS_SYSMENU = 1u << 4,
  DS_MODALFRAME = 1u << 5,
  DS_BORDER = 1u << 6,
  DS_THICKFRAME = 1u << 7,
  DS_DISABLED = 1u << 8,
  DS_CENTER = 1u << 9,
  DS_MINIMIZEBOX = 1u << 10,
  DS_MAXIMIZEBOX = 1u << 11,
  DS_TOOLWINDOW = 1u << 12,
  DS_SETFOREGROUND = 1u << 13,
  DS_3DLOOK = 1u << 14,
  DS_CONTEXTHELP = 1u << 15,
};

struct Rect {
  int16_t x, y, cx, cy;
};

constexpr int kNoId = -1;  // plain labels

struct ControlTemplate {
  int id;                     // kNoId for a plain label
  ControlKind kind;
  uint32_t styles;            // ControlStyle bits
  const char* text;           // "" when none; UTF-8
  Rect rect;                  // dialog units, chosen inside the dialog
  const char* className;      // for ControlKind::Custom, else nullptr
};

struct DialogTemplate {
  int id;
  const char* name;           // "IDD_..."
  const char* caption;        // "" when none
  uint32_t styles;            // DialogStyle bits
  int16_t cx, cy;             // dialog units
  const char* fontName;
  int fontSize;               // points
  const ControlTemplate* controls;
  size_t controlCount;
};

// Combo and list strings filled at dialog creation (dialog-init data).
struct DialogInitEntry {
  int dialogId;
  int controlId;
  const char* text;
};

// ---- Menus, accelerators, toolbar -------------------------------------------

enum MenuFlag : uint32_t {
  MF_NONE = 0,
  MF_POPUP = 1u << 0,
  MF_SEPARATOR = 1u << 1,
  MF_GRAYED = 1u << 2,
  MF_CHECKED = 1u << 3,
  MF_HELP = 1u << 4,
};

struct MenuItem {
  const char* text;           // with "&" mnemonic and "\t" accelerator text
  int id;                     // 0 for popups and separators
  uint32_t flags;             // MenuFlag bits
  const MenuItem* children;   // popups only
  size_t childCount;
};

struct MenuTemplate {
  int id;
  const MenuItem* items;      // the top-level popups
  size_t itemCount;
};

enum AccelModifier : uint32_t {
  ACC_NONE = 0,
  ACC_SHIFT = 1u << 0,
  ACC_CONTROL = 1u << 1,
  ACC_ALT = 1u << 2,
  ACC_VIRTKEY = 1u << 3,      // key is a virtual-key code, else a character
};

struct Accelerator {
  uint32_t key;               // VK_* code or ASCII character
  uint32_t modifiers;         // AccelModifier bits
  int commandId;
};

struct ToolbarTemplate {
  int id;
  int buttonWidth, buttonHeight;
  const int* commands;        // 0 is a separator
  size_t count;
};

// ---- Strings and bitmaps ----------------------------------------------------

struct StringEntry {
  int id;
  const char* text;           // command strings: "prompt\ntooltip"
};

// A device-independent bitmap in memory: rows bottom-up as in a DIB, each row
// padded to 4 bytes; palette entries as B, G, R, 0 for depths up to 8.
struct BitmapResource {
  int id;
  int width;
  int height;
  int bitsPerPixel;           // 1, 4, 8 or 24
  std::vector<uint8_t> palette;
  std::vector<uint8_t> pixels;
};

// ---- Virtual-key codes of the accelerator table ------------------------------

enum VirtualKey : uint32_t {
  VK_BACK = 0x08,
  VK_INSERT = 0x2D,
  VK_F1 = 0x70,
  VK_F2 = 0x71,
  VK_F3 = 0x72,
  VK_F4 = 0x73,
  VK_F5 = 0x74,
  VK_F6 = 0x75,
  VK_F7 = 0x76,
  VK_F8 = 0x77,
  VK_F9 = 0x78,
  VK_F10 = 0x79,
  VK_F11 = 0x7A,
  VK_F12 = 0x7B,
  // Letters and digits are their upper-case ASCII codes ('C', 'X', 'Z').
};

}  // namespace uires
