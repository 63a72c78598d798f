#pragma once

// The graph page and the relief-depth dialog as templates.

#include "uires/resource_types.h"

namespace pickwin {

const uires::DialogTemplate& GraphEditorPageTemplate();
const uires::DialogTemplate& DeepnessTemplate();

}  // namespace pickwin
