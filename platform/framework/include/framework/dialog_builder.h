#pragma once

// Turns a dialog template into widgets on a host widget. Kept from the
// Windows dialog manager where Qt differs:
// - positions and sizes in dialog units of the dialog's font;
// - every control carries its id and is found by it; tab order is template
//   order; a label's mnemonic moves the focus to the next control;
// - radio buttons are lamps: never mutually exclusive; an auto radio is set
//   by a click and never cleared by one; a plain radio ignores clicks;
// - only the default push button is default;
// - a group box (and a tab control) is a sibling frame below the controls
//   drawn over it and takes no clicks;
// - static texts wrap unless "no wrap";
// - combo and list contents from the dialog-init lists.

#include "framework/control_factory.h"
#include "framework/dialog_items.h"
#include "framework/dialog_units.h"
#include "framework/resource_source.h"
#include "orv/export.h"
#include "uires/resource_types.h"

class QLineEdit;
class QWidget;

namespace framework {

struct BuildOptions {
  const ControlFactory* factory = nullptr;   // nullptr: ControlFactory::Global()
  const ResourceSource* resources = nullptr; // nullptr: Resources()
};

class ORV_EXPORT DialogBuilder {
 public:
  explicit DialogBuilder(BuildOptions options = {});

  // Builds the controls onto host (font, client size, caption) and registers
  // them in items. Returns the dialog units used.
  DialogUnits Build(const uires::DialogTemplate& dialog, QWidget* host, DialogItems& items) const;

 private:
  QWidget* MakeControl(const uires::DialogTemplate& dialog, const uires::ControlTemplate& control,
                       QWidget* host) const;
  BuildOptions options_;
};

// The template's styles on a one-line edit (read-only, password, alignment,
// digits only, upper case), for edits of the code's own classes too.
ORV_EXPORT void ApplyEditStyles(QLineEdit* edit, const uires::ControlTemplate& control);

}  // namespace framework
