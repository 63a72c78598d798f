#pragma once

#include "orv/wintypes.h"

namespace burnjob {

// USERACTION_PAUSE, _CONTINUE or _STOP; anything else does nothing.
void UserAction(WORD action);

}  // namespace burnjob
