// The machine dialogs: the laser history, the machine display, the exposing
// head tools and the power recovery.

#include <cstdint>

#include "dialog_tables.h"
#include "orv/wintypes.h"

namespace uires::tables {
namespace {

// DS_VISIBLE is left out on purpose of the shared set: a dialog that uses these bits alone is not
// marked visible in its template, and the exposing head tools add the bit themselves.
constexpr uint32_t kToolStyle = DS_POPUP | DS_CAPTION | DS_SYSMENU | DS_MODALFRAME;
// CS_NUMBER is not among these bits, so the template itself does not limit the field to digits.
constexpr uint32_t kNumEdit = CS_MULTILINE | CS_RIGHT;

// One wide chart on top, six narrow on/off charts below it, and a button that
// closes the window also where no window manager draws a title bar.
constexpr ControlTemplate NarrowChart(int id, int index) {
  // A pitch of 21 with a height of 19 leaves 2 units between charts. Index 0 starts at 184, just
  // below the wide chart that ends at 180; index 5 runs from 289 to 308 and clears the Close
  // button at 312. A seventh chart would overlap the button.
  return Ctl(id, K::StaticText, CS_HIDDEN, "Static", 7, 184 + 21 * index, 530, 19);
}

// The charts are created hidden, so their "Static" text does not appear unless code shows them.
// The Close button ends at 537, flush with the right edge of the charts.
constexpr ControlTemplate kHistoryControls[] = {
    Ctl(IDC_HISTORY_GRAPH1, K::StaticText, CS_HIDDEN, "Static", 7, 7, 530, 173),
    NarrowChart(IDC_HISTORY_GRAPH2, 0),
    NarrowChart(IDC_HISTORY_GRAPH3, 1),
    NarrowChart(IDC_HISTORY_GRAPH4, 2),
    NarrowChart(IDC_HISTORY_GRAPH5, 3),
    NarrowChart(IDC_HISTORY_GRAPH6, 4),
    NarrowChart(IDC_HISTORY_GRAPH7, 5),
    Ctl(IDCANCEL, K::PushButton, 0, "Close", 487, 312, 50, 14),
};

// Status lamps in two columns of five inside "Status information".
constexpr ControlTemplate StatusLamp(int id, ControlKind kind, const char* text, int column,
                                     int row) {
  // Column 0 spans 13 to 91 and any other value gives the second column, 96 to 154; both fit the
  // group box, which spans 7 to 157. Row 4 is the last that fits: it ends at 86, while the box
  // ends at 93.
  return Ctl(id, kind, 0, text, column == 0 ? 13 : 96, 20 + 14 * row, column == 0 ? 78 : 58, 10);
}
// The operating-hours digits sit on the black rectangle.
constexpr ControlTemplate HoursDigit(int id, int index) {
  // Six digits at a pitch of 9 span 71 to 124 and so stay within the rectangle, which runs from 68
  // to 128. Moving one means moving the other.
  return Ctl(id, K::StaticText, 0, "Static", 71 + 9 * index, 102, 8, 10);
}
// Laser lamps in a row of three inside their group.
constexpr ControlTemplate LaserLamp(int id, const char* text, int groupY, int index) {
  // groupY is the top of the surrounding group box, so the lamps follow when the box moves. Index
  // 2 spans 263 to 305, inside the box's right edge at 308.
  return Ctl(id, K::RadioButton, 0, text, 169 + 47 * index, groupY + 11, 42, 10);
}
// Both groups are 26 high, which leaves gaps of 3: "Laser Power" ends at 53, the resonator group
// runs from 56 to 82 and the water flow group starts at 85. Each constant places a box and its
// three lamps together.
constexpr int kResonatorY = 56, kWaterFlowY = 85;

// A lamp's place comes from its column and row, not from its position in this list; the ten status
// lamps each have a cell of their own. Most are PlainRadioButton, whose check state only code
// sets, while the laser lamps and the "Claw" lamp are RadioButton. The air pressure bar, 132 to
// 168, is as tall as the two suction buttons beside it. The hidden timer buttons lie under Confirm
// and OK in the same columns.
constexpr ControlTemplate kDisplayControls[] = {
    Ctl(IDC_TIMER_ON, K::PushButton, CS_HIDDEN, "Timer On", 162, 154, 70, 14),
    Ctl(IDC_TIMER_OFF, K::PushButton, CS_HIDDEN, "Timer Off", 238, 154, 70, 14),
    HoursDigit(IDC_OPERATING_HOURS_DIGIT1, 0),
    HoursDigit(IDC_OPERATING_HOURS_DIGIT2, 1),
    HoursDigit(IDC_OPERATING_HOURS_DIGIT3, 2),
    HoursDigit(IDC_OPERATING_HOURS_DIGIT4, 3),
    HoursDigit(IDC_OPERATING_HOURS_DIGIT5, 4),
    HoursDigit(IDC_OPERATING_HOURS_DIGIT6, 5),
    Ctl(IDC_SUCTION_BUTTONS_LABEL, K::StaticText, 0, "Suction", 7, 122, 50, 8),
    Ctl(IDC_SUCTION_ON, K::OwnerDrawButton, 0, "&On", 21, 132, 50, 16),
    Ctl(IDC_SUCTION_OFF, K::OwnerDrawButton, 0, "O&ff", 21, 152, 50, 16),
    Ctl(IDC_REPEAT_ADJUST_LABEL, K::StaticText, 0, "Rep. adjust.", 80, 122, 60, 8),
    Ctl(IDC_ENGRAVE_POSITION, K::OwnerDrawButton, 0, "&Engr. Pos.", 80, 132, 60, 16),
    Ctl(IDC_REPEAT_POSITION, K::OwnerDrawButton, 0, "&Rep. Pos.", 80, 152, 60, 16),
    Ctl(IDC_CONFIRM, K::OwnerDrawButton, 0, "Confirm", 162, 132, 70, 16),
    Ctl(IDOK, K::DefPushButton, 0, "OK", 238, 132, 70, 16),
    StatusLamp(IDC_DEVICE_READY, K::PlainRadioButton, "Device Ready", 0, 0),
    StatusLamp(IDC_SUCTION_LAMP, K::PlainRadioButton, "Suction", 1, 2),
    StatusLamp(IDC_COVER_HOOD, K::PlainRadioButton, "Cover hood", 1, 1),
    StatusLamp(IDC_REPEAT_LAMP, K::PlainRadioButton, "Repeat", 1, 3),
    StatusLamp(IDC_COMPRESSED_AIR, K::PlainRadioButton, "Compressed air", 0, 1),
    StatusLamp(IDC_TRANSMISSION_ERROR, K::PlainRadioButton, "Transmission Error", 0, 2),
    Ctl(IDC_OPERATING_HOURS_LABEL, K::StaticText, 0, "Operating hours", 7, 103, 58, 8),
    Ctl(IDC_AIR_PRESSURE_BAR, K::OwnerDrawButton, 0, "", 7, 132, 10, 36),
    Ctl(kNoId, K::BlackRectangle, 0, "", 68, 100, 60, 14),
    StatusLamp(IDC_MAIN_DRIVE, K::PlainRadioButton, "Main drive", 1, 0),
    Ctl(kNoId, K::GroupBox, 0, "Status information", 7, 7, 150, 86),
    StatusLamp(IDC_WATER_COOLING, K::PlainRadioButton, "Water Cooling", 0, 3),
    StatusLamp(IDC_LASER_SECURITY, K::PlainRadioButton, "Laser Security", 0, 4),
    Ctl(IDC_LASER1_POWER_BAR, K::Progress, CS_SMOOTH, "Progress1", 169, 18, 132, 8),
    Ctl(IDC_LASER2_POWER_BAR, K::Progress, CS_SMOOTH, "Progress1", 169, 29, 132, 8),
    Ctl(IDC_LASER3_POWER_BAR, K::Progress, CS_SMOOTH, "Progress1", 169, 40, 132, 8),
    Ctl(IDC_LASERS_GROUP, K::GroupBox, 0, "Laser Power", 162, 7, 146, 46),
    LaserLamp(IDC_RESONATOR1_LAMP, "Laser 1", kResonatorY, 0),
    LaserLamp(IDC_RESONATOR2_LAMP, "Laser 2", kResonatorY, 1),
    LaserLamp(IDC_RESONATOR3_LAMP, "Laser 3", kResonatorY, 2),
    Ctl(IDC_RESONATOR_GROUP, K::GroupBox, 0, "Resonator Problems", 162, kResonatorY, 146, 26),
    LaserLamp(IDC_WATER_FLOW1_LAMP, "Laser 1", kWaterFlowY, 0),
    LaserLamp(IDC_WATER_FLOW2_LAMP, "Laser 2", kWaterFlowY, 1),
    LaserLamp(IDC_WATER_FLOW3_LAMP, "Laser 3", kWaterFlowY, 2),
    Ctl(IDC_WATER_FLOW_GROUP, K::GroupBox, 0, "Water Flow", 162, kWaterFlowY, 146, 26),
    StatusLamp(IDC_POWER_LASER3_OR_CLAW, K::RadioButton, "Claw", 1, 4),
};

// The two edit fields and the step count share the column at 62, with their units at 115. The step
// count is a label that starts empty, so it shows nothing until code sets its text. OK is the only
// closing button in the template; there is no IDCANCEL control.
constexpr ControlTemplate kExposingHeadToolsControls[] = {
    Ctl(IDC_SHUTTER_OPEN, K::CheckBox, 0, "&Shutter open", 7, 7, 90, 10),
    Ctl(IDC_OPTICAL_SWITCH_ON, K::CheckBox, 0, "O&ptical switch on", 7, 20, 90, 10),
    Ctl(IDC_MOVE_POSITION, K::Edit, kNumEdit, "", 62, 38, 50, 12),
    Ctl(IDC_MINUTES_CELL5_OR_REPEAT, K::Edit, kNumEdit, "", 62, 56, 50, 12),
    Ctl(IDC_DISTANCE_STEPS, K::StaticText, 0, "", 62, 76, 50, 8),
    Ctl(IDOK, K::DefPushButton, 0, "&OK", 132, 7, 50, 14),
    Ctl(IDC_MOVE_TO, K::PushButton, 0, "&Move to", 7, 37, 50, 14),
    Ctl(IDC_CALIBRATE, K::PushButton, 0, "&Calibrate ", 7, 73, 50, 14),
    Ctl(kNoId, K::StaticText, 0, "mm", 115, 40, 16, 8),
    Ctl(kNoId, K::StaticText, 0, "&Repeat:", 7, 58, 50, 8),
    Ctl(kNoId, K::StaticText, 0, "mm", 115, 58, 16, 8),
    Ctl(kNoId, K::StaticText, 0, "Steps", 115, 76, 24, 8),
};

// This dialog has no buttons at all, so closing it is left to the title bar or to code. Unlike the
// fields above, the distance is not right-aligned, because kNumEdit is not used.
constexpr ControlTemplate kPowerRecoveryControls[] = {
    Ctl(IDC_RECOVERY_DISTANCE, K::Edit, CS_MULTILINE, "", 42, 9, 50, 12),
    Ctl(kNoId, K::StaticText, 0, "Distance", 7, 11, 32, 8),
    Ctl(kNoId, K::StaticText, 0, "mm", 96, 11, 18, 8),
};

}  // namespace

// Dialog takes the control count from the array's type, so a new entry needs no count to be
// updated. The extern declaration in dialog_tables.h gives these constants external linkage;
// without it a const at namespace scope would be private to this file and the dialog list could
// not link to it.
const DialogTemplate kHistoryDialog =
    Dialog(IDD_HISTORY, "IDD_HISTORY", "History", DS_POPUP | DS_VISIBLE | DS_CAPTION | DS_SYSMENU,
           544, 331, "Tahoma", 8, kHistoryControls);
// A title bar without text.
const DialogTemplate kDisplayDialog = Dialog(IDD_DISPLAY, "IDD_DISPLAY", "", kToolStyle, 315, 176,
                                             "Arial", 8, kDisplayControls);
// The width of 189 leaves a margin of 7 to the right of OK, which ends at 182.
const DialogTemplate kExposingHeadToolsDialog =
    Dialog(IDD_EXPOSING_HEAD_TOOLS, "IDD_EXPOSING_HEAD_TOOLS", "Exposing Head Tools",
           kToolStyle | DS_VISIBLE, 189, 102, "MS Sans Serif", 8, kExposingHeadToolsControls);
// DS_SETFOREGROUND is set only here among these dialogs.
const DialogTemplate kPowerRecoveryDialog =
    Dialog(IDD_POWER_RECOVERY, "IDD_POWER_RECOVERY", "Power recovery",
           kToolStyle | DS_SETFOREGROUND, 122, 31, "MS Sans Serif", 8, kPowerRecoveryControls);

}  // namespace uires::tables
