/*
 * Turns an accelerator table entry into a Qt key sequence. The entry's flags decide how its key
 * number is read: as a virtual key, matched by range and then by table, or as a character code.
 * Both paths fill one integer key and one set of modifier bits, and a key still 0 at the end gives
 * an empty sequence.
 */
#include "framework/key_codes.h"

namespace framework {

namespace {

int VirtualKeyToQt(uint32_t vk) {
  // For example 0x74 is 4 past 0x70 and gives Qt::Key_F1 + 4, which is F5.
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + static_cast<int>(vk - 0x70);  // F1..F24
  // Qt's codes for capitals and digits equal their ASCII values, so these pass unchanged.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<int>(vk);
  if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + static_cast<int>(vk - 0x60);  // numpad digits
  switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x13: return Qt::Key_Pause;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    case 0x6A: return Qt::Key_Asterisk;
    case 0x6B: return Qt::Key_Plus;
    case 0x6D: return Qt::Key_Minus;
    case 0x6E: return Qt::Key_Period;
    case 0x6F: return Qt::Key_Slash;
    default: return 0;
  }
}

}  // namespace

QKeySequence AcceleratorKey(const uires::Accelerator& accelerator) {
  int key = 0;
  int modifiers = 0;
  if (accelerator.modifiers & uires::ACC_VIRTKEY) {
    key = VirtualKeyToQt(accelerator.key);
    // Shift and Ctrl flags count only for virtual keys; the Alt flag further down counts for
    // characters too.
    if (accelerator.modifiers & uires::ACC_SHIFT) modifiers |= Qt::ShiftModifier;
    if (accelerator.modifiers & uires::ACC_CONTROL) modifiers |= Qt::ControlModifier;
  } else if (accelerator.key >= 1 && accelerator.key <= 26) {
    // A control character ("^C") is that letter with Ctrl.
    key = static_cast<int>('A' + accelerator.key - 1);
    modifiers |= Qt::ControlModifier;
  } else if (accelerator.key > 0x20 && accelerator.key < 0x7F) {
    uint32_t c = accelerator.key;
    // Qt names letter keys by their capitals: 'a' (97) becomes 65, Qt::Key_A. No Shift is added,
    // so 'a' and 'A' give the same sequence.
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    key = static_cast<int>(c);
  }
  if (key == 0) return {};
  if (accelerator.modifiers & uires::ACC_ALT) modifiers |= Qt::AltModifier;
  return QKeySequence(key | modifiers);
}

}  // namespace framework
