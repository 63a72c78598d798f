#pragma once

// What saves cut off by a crash left in the folders the program owns: the
// data folder and its protocols. A pattern folder may be shared with other
// computers, whose saves this one cannot see; a picture there is tidied at
// its next save.

#include "orv/export.h"

// Each removed file is logged.
ORV_EXPORT void RemoveStartupLeftovers();
