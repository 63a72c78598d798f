#pragma once

// The head calibration values of section "OPHEAD" as the other windows read
// them. While the exposing-head tools dialog is open, its repeat edit is the
// calibration circumference.

#include <QWidget>

#include "orv/export.h"

// "OPHEAD"/"Distance" as a whole number (default 100).
ORV_EXPORT long GetCalibrationSteps();
// In mm: the registered repeat edit's text (in the setup's measure system),
// else "OPHEAD"/"Circumference" (default 640), which is stored in mm.
ORV_EXPORT double GetCalibrationCircumference();
// The tools dialog registers its repeat edit while it exists (nullptr ends it).
ORV_EXPORT void SetCalibrationRepeatEdit(QWidget* edit);
// Ends the registration only when that edit is the registered one.
ORV_EXPORT void UnsetCalibrationRepeatEdit(QWidget* edit);
