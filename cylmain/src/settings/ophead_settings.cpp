/*
 * Reads the calibration steps and circumference from the settings, but takes the circumference
 * from the registered edit field while one exists.
 */
#include "cylmain/settings/ophead_settings.h"

#include <QPointer>
#include <cstdlib>

#include "cylmain/settings/ini_data.h"
#include "framework/dialog_items.h"
#include "rigsetup/rigsetup.h"
#include "winaid/winaid.h"

namespace {
// GUI thread only, like the dialog that registers it.
QPointer<QWidget> g_repeatEdit;
}  // namespace

long GetCalibrationSteps() {
  CINIData distance("OPHEAD", "Distance", "100");
  // Otherwise the destructor would write the value just read back to the profile.
  distance.SetAutoSave(false);
  return std::atol(distance.GetString().c_str());
}

double GetCalibrationCircumference() {
  if (g_repeatEdit) {
    const double repeat = HELPER_atof(framework::ControlText(g_repeatEdit).toStdString().c_str());
    // The result is in mm: 25 entered in inches gives 635.
    return HDWSETUP_IsMeasureMM() ? repeat : repeat * 25.4;
  }
  CINIData circumference("OPHEAD", "Circumference", "640");
  circumference.SetAutoSave(false);
  return HELPER_atof(circumference.GetString().c_str());
}

void SetCalibrationRepeatEdit(QWidget* edit) { g_repeatEdit = edit; }

void UnsetCalibrationRepeatEdit(QWidget* edit) {
  // An edit that has already been replaced by another must not unregister its successor.
  if (g_repeatEdit == edit) g_repeatEdit = nullptr;
}
