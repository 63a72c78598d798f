#pragma once

// Hardware setup values: numbered doubles (0 means not set), text entries and
// custom arrays, kept in <data folder>/setup.ini. Values missing from the file
// come from the shipped default list, which HDWSETUP_InitDefaultList (and the
// first save into a new file) writes out. A number ends where a note after
// ';' or '#' begins. A value that is no number or lies outside its entry's
// range is refused: the log names it and the default holds. A value that
// cannot be saved holds in memory until the program ends.

#include <string>
#include <vector>

#include "orv/export.h"
#include "orv/wintypes.h"

constexpr int LANGUAGE_ENGLISH = 0;
constexpr int LANGUAGE_GERMAN = 1;
constexpr int LANGUAGE_FRENCH = 2;
constexpr int LANGUAGE_ITALIAN = 3;
constexpr int LANGUAGE_SPANISH = 4;

// Resolution unit reported by HDWSETUP_GetResolution.
constexpr int RESOLUTION_PIXEL_PER_MM = 0;
constexpr int RESOLUTION_DPI = 1;
constexpr int RESOLUTION_MICROMETRE = 3;

// Ids shared by several libraries; each library names its own further ids.
constexpr int SETUP_DRUM_RPM_MIN = 0;
constexpr int SETUP_VALVE_COUNT = 8;
constexpr int SETUP_START_POSITION_MM = 10;
constexpr int SETUP_MAX_SCREEN_LENGTH_MM = 18;
constexpr int SETUP_CIRCUMFERENCE_MAX_MM = 19;
constexpr int SETUP_CIRCUMFERENCE_MIN_MM = 20;
constexpr int SETUP_FIXROL_RPM_MAX = 21;
constexpr int SETUP_DRUM_RPM_MAX = 22;
constexpr int SETUP_VALVE_START_OFFSET = 25;
constexpr int SETUP_WRITE_FOREIGN_FILE = 29;
constexpr int SETUP_PASS_COUNT = 34;
constexpr int SETUP_PASS_OFFSET_MM = 35;
constexpr int SETUP_DRIVE_SPEED_MAX = 46;
constexpr int SETUP_SPINDLE_ASCENT_1 = 47;
constexpr int SETUP_SPINDLE_ASCENT_2 = 48;
constexpr int SETUP_SPINDLE_ASCENT_3 = 49;
constexpr int SETUP_CURRENT_REPEAT_MM = 71;
constexpr int SETUP_DRUM_SPEED_DELAYS = 72;
constexpr int SETUP_WRITE_PATTERN_HEADER = 80;
constexpr int SETUP_REFERENCE_AFTER_ENGRAVE = 107;
constexpr int SETUP_PRINT_PROTOCOL = 110;
constexpr int SETUP_SMALL_CIRC_MIN_START_MM = 112;
constexpr int SETUP_VERT_ZOOM_PERCENT = 114;
constexpr int SETUP_MAT_THICKNESS_MM = 115;
constexpr int SETUP_TOP_MARGIN_MM = 116;
constexpr int SETUP_REFERENCE_FIRST = 117;
constexpr int SETUP_EMULATION = 119;
constexpr int SETUP_REPEAT_OUTPUT = 120;
constexpr int SETUP_SCREEN_AIR = 122;

ORV_EXPORT double HDWSETUP_GetSetupValue(int id);
ORV_EXPORT BOOL HDWSETUP_SetSetupValue(int id, double value);
// Text entries (id 72: 13 comma-separated delays). The buffer is always terminated.
ORV_EXPORT BOOL HDWSETUP_GetSetupValueEx(int id, char* buffer, int size);
ORV_EXPORT BOOL HDWSETUP_SetSetupValueEx(int id, const char* text);
// Display text of an entry in the operator's words, e.g. "Setup 22: highest
// drum rpm"; "Setup <id>" alone for an id without a description.
ORV_EXPORT BOOL HDWSETUP_GetSetupEntry(int id, char* buffer, int size);

ORV_EXPORT double HDWSETUP_GetCustomArray(const char* name, int index);
ORV_EXPORT BOOL HDWSETUP_SetCustomArray(const char* name, int index, double value);

ORV_EXPORT BOOL HDWSETUP_GetDefaultPath(char* buffer, int size);  // with trailing "/"
ORV_EXPORT BOOL HDWSETUP_GetDevice(char* buffer, int size);
ORV_EXPORT BOOL HDWSETUP_GetVersionInfo(char* buffer, int size);

ORV_EXPORT int HDWSETUP_GetLanguage();
ORV_EXPORT int HDWSETUP_GetOperatorMode();
ORV_EXPORT BOOL HDWSETUP_IsCalibrationModeOn();
ORV_EXPORT BOOL HDWSETUP_IsMeasureMM();
ORV_EXPORT BOOL HDWSETUP_IsDrumSpeedMPS();
ORV_EXPORT int HDWSETUP_GetResolution();
ORV_EXPORT double HDWSETUP_GetExternalRotationAngle();
ORV_EXPORT double HDWSETUP_GetExposingSMFrequence(int index);
// One unit label of a form: a = 0 a resolution label, a = 1 a length label
// (b = 0) or a speed label (b = 1).
struct SMEASUREITEM {
  DWORD controlId;
  DWORD a;
  DWORD b;
};
static_assert(sizeof(SMEASUREITEM) == 12);

// Writes the label of the current unit system into each control: resolution
// "p/mm", "dpi" or "µm", length "mm" or "inch", speed "m/s" or "cm/s".
// Through the replacer the GUI installs (headless nothing is written); a
// control the window lacks is skipped. FALSE for a null table or count < 0.
ORV_EXPORT BOOL HDWSETUP_ReplaceMeasureItemText(void* window, const SMEASUREITEM* items, int count);

// Fills the setup file up from the shipped list. A file that cannot be read
// as it was written (not text, entries of the list missing) is first kept
// beside it under a name of its own; the log and TakeStartupNotice say which
// values now come from the list. They also name each refused value with the
// one in force instead (the file keeps it as written), and a file that
// cannot be read at all; and they say when the machine runs in emulation then.
ORV_EXPORT void HDWSETUP_InitDefaultList();
ORV_EXPORT void HDWSETUP_CleanUpDLL();

namespace rigsetup {

// General settings kept beside the numbered values (section [General]).
ORV_EXPORT void SetDevice(const std::string& name);
ORV_EXPORT void SetLanguage(int language);
ORV_EXPORT void SetOperatorMode(int mode);
ORV_EXPORT void SetMeasureMM(bool mm);
ORV_EXPORT void SetDrumSpeedMPS(bool mps);
ORV_EXPORT void SetResolutionUnit(int unit);
ORV_EXPORT void SetCalibrationMode(bool on);
ORV_EXPORT void SetDefaultPath(const std::string& folder);
ORV_EXPORT void SetExternalRotationAngle(double degrees);

// What the operator is to be told at start-up about the setup file ("" when
// nothing); each notice is handed out once.
ORV_EXPORT std::string TakeStartupNotice();
// The entries whose values could not be saved since the last call, in the
// operator's words ("Setup 117: reference first").
ORV_EXPORT std::vector<std::string> TakeUnsavedValues();

// The shipped default of an id (0 when the list has none).
ORV_EXPORT double DefaultValue(int id);
// Drops the in-memory state so that the next call reads the file again
// (tests that change the data folder).
ORV_EXPORT void Reset();
ORV_EXPORT std::string SetupFilePath();

// Sets the text of one control of the window; false when it has no such control.
using MeasureTextReplacer = bool (*)(void* window, DWORD controlId, const char* label);
// nullptr removes it.
ORV_EXPORT void SetMeasureTextReplacer(MeasureTextReplacer replacer);
ORV_EXPORT MeasureTextReplacer CurrentMeasureTextReplacer();

}  // namespace rigsetup
