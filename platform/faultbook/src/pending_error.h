#pragma once

#include "orv/wintypes.h"

namespace faultbook {

// The pending error's code when there is one that its recorder has not shown
// already; markShown marks it so.
bool PendingErrorToShow(DWORD* code, bool markShown);

}  // namespace faultbook
