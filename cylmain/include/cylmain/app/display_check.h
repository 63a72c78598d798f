#pragma once

// Qt's window system aborts the program when it finds no display; the
// program looks first and says what is missing in its own words.

#include <string>

#include "orv/export.h"

// What the operator reads when the X display Qt would open is not there (no
// DISPLAY, or no X server answering it), "" when it is or another platform
// is chosen (QT_QPA_PLATFORM, -platform, a Wayland session). `program` is
// the name the program was started by, for the ways to run without one.
ORV_EXPORT std::string MissingDisplay(int argc, char** argv);
