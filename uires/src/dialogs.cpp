// The list of every dialog template and the lookup by id.

#include "dialog_tables.h"
#include "uires/uires.h"

namespace uires {
namespace {

// In id order.
constexpr const DialogTemplate* kAllDialogs[] = {
    &tables::kHistoryDialog,       &tables::kScreenForm,
    &tables::kPreviewForm,         &tables::kGraphForm,
    &tables::kEngravePage,         &tables::kDisplayDialog,
    &tables::kExposingHeadToolsDialog, &tables::kCalibrationPage,
    &tables::kBeamCorrectionPage,  &tables::kDataForm,
    &tables::kPowerRecoveryDialog,
};

}  // namespace

const DialogTemplate* FindDialog(int id) {
  for (const DialogTemplate* dialog : kAllDialogs) {
    if (dialog->id == id) return dialog;
  }
  return nullptr;
}

std::span<const DialogTemplate* const> AllDialogs() { return kAllDialogs; }

}  // namespace uires
