// The main accelerator table.

#include "uires/uires.h"

namespace uires {
namespace {

// ACC_VIRTKEY is part of all four combinations, so every key in the table is read as a virtual-key
// code. That is why the letters below must be upper case: 'C' is the code 0x43, the same as its
// ASCII value.
constexpr uint32_t kCtrl = ACC_VIRTKEY | ACC_CONTROL;
constexpr uint32_t kShift = ACC_VIRTKEY | ACC_SHIFT;
constexpr uint32_t kAlt = ACC_VIRTKEY | ACC_ALT;
constexpr uint32_t kPlain = ACC_VIRTKEY;

// Several keys may share a command: Ctrl+C and Ctrl+Insert both copy, Alt+Backspace and Ctrl+Z
// both undo. The suction and position entries send the ids of buttons on the machine display, so
// renumbering those controls changes the keys too.
constexpr Accelerator kAccelerators[] = {
    {'C', kCtrl, ID_EDIT_COPY},
    {VK_BACK, kAlt, ID_EDIT_UNDO},
    {VK_F1, kPlain, ID_HELP},
    {VK_F1, kShift, ID_CONTEXT_HELP},
    {VK_F10, kPlain, ID_KEY_F10},
    {VK_F11, kPlain, ID_KEY_F11},
    {VK_F12, kPlain, ID_KEY_F12},
    {VK_F2, kPlain, ID_UTIL_GO_HOME},
    {VK_F2, kCtrl, ID_PATTERN_ADD},
    {VK_F2, kShift, ID_UTIL_TOOLS},
    {VK_F3, kPlain, ID_UTIL_GO_FRONT},
    {VK_F3, kCtrl, ID_OUTPUT_START},
    {VK_F4, kPlain, ID_VIEW_DISPLAY},
    {VK_F5, kPlain, IDC_SUCTION_OFF},
    {VK_F6, kPlain, IDC_SUCTION_ON},
    {VK_F6, kCtrl, ID_VIEW_GRAPH},
    {VK_F7, kPlain, IDC_REPEAT_POSITION},
    {VK_F7, kCtrl, ID_OUTPUT_TEST},
    {VK_F8, kPlain, IDC_ENGRAVE_POSITION},
    {VK_F8, kCtrl, ID_VIEW_DATA_ASSISTANT},
    {VK_INSERT, kCtrl, ID_EDIT_COPY},
    {VK_INSERT, kShift, ID_EDIT_PASTE},
    {'X', kCtrl, ID_EDIT_CUT},
    {'Z', kCtrl, ID_EDIT_UNDO},
};

}  // namespace

std::span<const Accelerator> Accelerators() { return kAccelerators; }

}  // namespace uires
