// Combo-box items added when a dialog is created, grouped by dialog.

#include "uires/uires.h"

namespace uires {
namespace {

// Entries of one dialog must stay next to each other, because DialogInit returns a single run; a
// later separate group would be missed. Their order here is the order of the items.
constexpr DialogInitEntry kDialogInit[] = {
    {IDD_SCREEN_FORM, IDC_CIRCUMFERENCE, ""},
    {IDD_ENGRAVE_PAGE, IDC_DRUM_TYPE, "Standard"},
    {IDD_ENGRAVE_PAGE, IDC_DRUM_TYPE, "Air"},
    {IDD_DATA_FORM, IDC_ENGRAVE_MODE, "Cylindrical"},
    {IDD_DATA_FORM, IDC_ENGRAVE_MODE, "Spiral"},
    {IDD_DATA_FORM, IDC_ENGRAVE_MODE, "Combined"},
    {IDD_DATA_FORM, IDC_ENGRAVE_MODE, "Cyl. negativ"},
    {IDD_DATA_FORM, IDC_ENGRAVE_MODE, "Spiral negativ"},
    {IDD_DATA_FORM, IDC_ENGRAVE_MODE, "Comb. negativ"},
};

}  // namespace

std::span<const DialogInitEntry> DialogInit(int dialogId) {
  const DialogInitEntry* first = std::begin(kDialogInit);
  while (first != std::end(kDialogInit) && first->dialogId != dialogId) ++first;
  const DialogInitEntry* last = first;
  while (last != std::end(kDialogInit) && last->dialogId == dialogId) ++last;
  // For an id without entries both pointers have reached the end, which gives an empty span. For
  // IDD_ENGRAVE_PAGE the span holds "Standard" and "Air".
  return {first, last};
}

}  // namespace uires
