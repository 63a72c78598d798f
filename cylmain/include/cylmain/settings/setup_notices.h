#pragma once

// What the operator is told about the data folder's setup and profile files:
// a setup file found damaged at start-up, and values that could not be saved.

#include "orv/export.h"

// The setup library's start-up notice as a warning, when it has one.
ORV_EXPORT void ShowSetupFileNotice();
// One warning naming the setup and profile values not saved since the last
// call (each value once); nothing when every save went through.
ORV_EXPORT void ReportUnsavedValues();
