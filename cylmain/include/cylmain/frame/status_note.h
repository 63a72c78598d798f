#pragma once

// A note to the operator in the main window's status bar.

#include <string>

#include "orv/export.h"

// Shown for a while; an empty text clears the note shown before.
ORV_EXPORT void ShowStatusNote(const std::string& text);
