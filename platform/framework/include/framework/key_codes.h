#pragma once

// Accelerator keys as the resource tables give them (virtual-key codes or
// characters with modifier bits) in Qt's terms.

#include <QKeySequence>

#include "orv/export.h"
#include "uires/resource_types.h"

namespace framework {

// The key combination of an accelerator; empty for a key without a Qt form.
ORV_EXPORT QKeySequence AcceleratorKey(const uires::Accelerator& accelerator);

}  // namespace framework
