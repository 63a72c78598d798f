// The pages of the Output sheet: engraving, calibration and beam correction.

#include <cstdint>

#include "dialog_tables.h"

namespace uires::tables {
namespace {

// Shared by the three pages below, so a change here alters the frame of each of them; the
// engraving page adds DS_VISIBLE on top.
constexpr uint32_t kPageStyle = DS_POPUP | DS_CAPTION | DS_SYSMENU | DS_MODALFRAME;
// Local to this file through the unnamed namespace. The view forms define their own constant of
// the same name, so a change here does not reach them.
constexpr uint32_t kNumEdit = CS_MULTILINE | CS_RIGHT;

// The two LED time displays: seven hour cells and five minute cells, each
// placed by its position in the row.
constexpr int kCellY = 49, kCellW = 14, kCellH = 20, kCellStep = 15;
// Positions count from 1. Position 1 gives x = 14 and position 7 gives 14 + 15 * 6 = 104; a step
// of 15 with cells 14 wide leaves a gap of one unit.
constexpr ControlTemplate HoursCell(int id, int position) {
  return Ctl(id, K::StaticText, 0, "Static", 14 + kCellStep * (position - 1), kCellY, kCellW,
             kCellH);
}
// Same scheme, starting at 200: position 5 gives x = 260 and ends at 274, still inside the etched
// frame that runs from 7 to 312.
constexpr ControlTemplate MinutesCell(int id, int position) {
  return Ctl(id, K::StaticText, 0, "Static", 200 + kCellStep * (position - 1), kCellY, kCellW,
             kCellH);
}

// A cell's place comes from its position argument and not from its index here, which is why the
// hour cells may be listed out of order. An id means something only within its own dialog:
// IDC_REFERENCE_FIRST_OR_THICKNESS_LABEL is a hidden check box here but a text label on the data
// form. Each laser has an LED and a power bar on one line, 14 units below the previous one (LEDs
// at y = 92, 106, 120), so move the two together.
constexpr ControlTemplate kEngravePageControls[] = {
    Ctl(IDC_LASER1_LED, K::RadioButton, 0, "", 168, 92, 24, 12),
    Ctl(IDC_LASER2_LED, K::RadioButton, 0, "", 168, 106, 24, 12),
    Ctl(IDC_LASER3_LED, K::RadioButton, 0, "", 168, 120, 24, 12),
    Ctl(IDC_REFERENCE_FIRST_OR_THICKNESS_LABEL, K::CheckBox, CS_HIDDEN, "Reference first", 7, 96,
        120, 10),
    Ctl(IDC_REFERENCE_AFTER_ENGRAVE, K::CheckBox, CS_HIDDEN, "&Reference after engrave", 7, 108,
        120, 10),
    Ctl(IDC_DRUM_TYPE, K::ComboDropList, 0, "", 7, 134, 80, 12),
    Ctl(IDC_START_POSITION, K::Edit, kNumEdit, "", 66, 80, 60, 12),
    Ctl(IDC_AUTO_POWER_OFF, K::CheckBox, 0, "&Automatic Power Off", 7, 120, 120, 10),
    Ctl(IDC_GROUP_FRAME, K::EtchedFrame, 0, "", 7, 44, 305, 30),
    Ctl(IDC_FILE_NAME_LABEL, K::StaticText, 0, "File name", 7, 9, 40, 8),
    Ctl(IDC_START_POSITION_LABEL, K::StaticText, 0, "&Startposition:", 7, 82, 56, 8),
    Ctl(IDC_DRUM_PROGRESS, K::StaticText, CS_NOWRAP, "", 50, 24, 262, 14),
    Ctl(IDC_PAUSE, K::PushButton, 0, "&Pause", 160, 180, 46, 14),
    Ctl(IDC_CONTINUE, K::PushButton, 0, "&Continue", 212, 180, 46, 14),
    Ctl(IDC_DISPLAY, K::PushButton, 0, "&Display", 264, 180, 48, 14),
    HoursCell(IDC_HOURS_CELL1, 1),
    HoursCell(IDC_HOURS_CELL3, 3),
    HoursCell(IDC_HOURS_CELL2, 2),
    HoursCell(IDC_HOURS_CELL4, 4),
    HoursCell(IDC_HOURS_CELL5, 5),
    HoursCell(IDC_HOURS_CELL6, 6),
    MinutesCell(IDC_MINUTES_CELL1, 1),
    MinutesCell(IDC_MINUTES_CELL2, 2),
    MinutesCell(IDC_MINUTES_CELL3, 3),
    MinutesCell(IDC_MINUTES_CELL4, 4),
    MinutesCell(IDC_MINUTES_CELL5_OR_REPEAT, 5),
    HoursCell(IDC_HOURS_CELL7, 7),
    Ctl(IDC_CURRENT_FILE, K::StaticText, CS_SUNKEN, "", 50, 7, 262, 12),
    Ctl(kNoId, K::StaticText, 0, "Drum", 7, 27, 40, 8),
    Ctl(IDC_MISSED_PROGRESS, K::Progress, CS_SMOOTH, "Progress1", 44, 151, 106, 10),
    Ctl(IDC_LASER1_POWER_BAR, K::Progress, CS_SMOOTH, "Progress1", 196, 93, 108, 10),
    Ctl(IDC_LASER2_POWER_BAR, K::Progress, CS_SMOOTH, "Progress1", 196, 107, 108, 10),
    Ctl(IDC_LASER3_POWER_BAR, K::Progress, CS_SMOOTH, "Progress1", 196, 121, 108, 10),
    Ctl(IDC_LASERS_GROUP, K::GroupBox, 0, "Lasers", 160, 80, 152, 56),
    Ctl(IDC_MISSED_LABEL, K::StaticText, 0, "missed", 7, 152, 34, 8),
    Ctl(IDC_SUCTION_LABEL, K::StaticText, 0, "Suction", 7, 180, 34, 8),
    Ctl(IDC_SUCTION_LED, K::RadioButton, 0, "", 44, 178, 24, 12),
    Ctl(IDC_BUFFER_PROGRESS, K::Progress, CS_SMOOTH, "Progress1", 44, 165, 106, 10),
    Ctl(IDC_BUFFER_LABEL, K::StaticText, 0, "Buffer", 7, 166, 34, 8),
};

// Calibration: labels in one column, their fields in the next.
constexpr int kCalLabelX = 14, kCalLabelW = 118, kCalFieldX = 136, kCalFieldW = 44;

// The repetition field gives up 10 units to its spin button: the edit runs from 136 to 170 and the
// spin from 170 to 180, which is also the right edge of the full-width fields. Labels sit 2 units
// below the top of their 12-unit fields so that the 8-unit text is centred.
// IDC_STEPS_LABEL_OR_CONTOUR_Y is plain text here and an edit on the beam page, so code that looks
// it up must know which page it has.
constexpr ControlTemplate kCalibrationPageControls[] = {
    Ctl(IDC_REPETITION, K::Edit, kNumEdit, "", kCalFieldX, 20, kCalFieldW - 10, 12),
    Ctl(IDC_REPETITION_SPIN, K::Spin, 0, "Spin1", kCalFieldX + kCalFieldW - 10, 20, 10, 12),
    Ctl(IDC_CHANGE_DISTANCE, K::Edit, kNumEdit, "", kCalFieldX, 38, kCalFieldW, 12),
    Ctl(IDC_CONTOUR, K::CheckBox, 0, "Contour", 166, 102, 60, 10),
    Ctl(IDC_SLEEVE_OR_MIDDLE, K::CheckBox, 0, "Middle", 90, 102, 60, 10),
    Ctl(IDC_FLOOR, K::CheckBox, 0, "Floor", 14, 102, 60, 10),
    Ctl(IDC_FOCUS_DISTANCE, K::Edit, kNumEdit, "", kCalFieldX, 56, kCalFieldW, 12),
    Ctl(kNoId, K::StaticText, 0, "&Repitition", kCalLabelX, 22, kCalLabelW, 8),
    Ctl(kNoId, K::StaticText, 0, "&Change Distance (+/-)", kCalLabelX, 40, kCalLabelW, 8),
    Ctl(kNoId, K::GroupBox, 0, "Lasers", 7, 88, 262, 32),
    Ctl(kNoId, K::GroupBox, 0, "Calibration", 7, 7, 262, 74),
    Ctl(kNoId, K::StaticText, 0, "&Distance smallest focus (steps)", kCalLabelX, 58, kCalLabelW,
        8),
    Ctl(IDC_STEPS_LABEL_OR_CONTOUR_Y, K::StaticText, 0, "Steps", kCalFieldX + kCalFieldW + 4, 58,
        30, 8),
};

// Beam correction: a grid of X and Y per laser, headed by the unit.
constexpr int kBeamXCol = 60, kBeamYCol = 110, kBeamFieldW = 45;
// Top of a row counted from 0: rows 0, 1 and 2 start at 22, 40 and 58. Fields are 12 high, which
// leaves 6 units between rows, and the headings at y = 9 end at 17, above row 0.
constexpr int BeamRow(int row) { return 22 + 18 * row; }

// The contour fields start disabled, so they take no input until code enables them, while the
// other two rows can be edited at once. IDC_DISTORTION_OR_FLOOR_Y is the floor's Y field here and
// the distortion field on the data form.
constexpr ControlTemplate kBeamCorrectionPageControls[] = {
    Ctl(IDC_FLOOR_X, K::Edit, 0, "", kBeamXCol, BeamRow(0), kBeamFieldW, 12),
    Ctl(IDC_DISTORTION_OR_FLOOR_Y, K::Edit, 0, "", kBeamYCol, BeamRow(0), kBeamFieldW, 12),
    Ctl(IDC_MIDDLE_X, K::Edit, 0, "", kBeamXCol, BeamRow(1), kBeamFieldW, 12),
    Ctl(IDC_MIDDLE_Y, K::Edit, 0, "", kBeamYCol, BeamRow(1), kBeamFieldW, 12),
    Ctl(IDC_FLOOR_LABEL, K::StaticText, 0, "Floor", 7, BeamRow(0) + 2, 45, 8),
    Ctl(IDC_MIDDLE_LABEL, K::StaticText, 0, "Middle", 7, BeamRow(1) + 2, 45, 8),
    Ctl(IDC_X_LABEL, K::StaticText, 0, "   X ", kBeamXCol, 9, kBeamFieldW, 8),
    Ctl(IDC_Y_LABEL, K::StaticText, 0, "   Y ", kBeamYCol, 9, kBeamFieldW, 8),
    Ctl(IDC_MM_LABEL, K::StaticText, 0, "[mm]", 7, 9, 30, 8),
    Ctl(IDC_CONTOUR_X, K::Edit, CS_DISABLED, "", kBeamXCol, BeamRow(2), kBeamFieldW, 12),
    Ctl(IDC_STEPS_LABEL_OR_CONTOUR_Y, K::Edit, CS_DISABLED, "", kBeamYCol, BeamRow(2), kBeamFieldW,
        12),
    Ctl(IDC_CONTOUR_LABEL, K::StaticText, 0, "Contour", 7, BeamRow(2) + 2, 45, 8),
};

}  // namespace

// Outside the unnamed namespace, but a const at namespace scope still has internal linkage unless
// an extern declaration comes first, so other files depend on such a declaration. The size leaves
// a margin of 7 past the outermost controls: 312 + 7 = 319 across and 194 + 7 = 201 down.
const DialogTemplate kEngravePage =
    Dialog(IDD_ENGRAVE_PAGE, "IDD_ENGRAVE_PAGE", "Settings", kPageStyle | DS_VISIBLE, 319, 201,
           "MS Sans Serif", 8, kEngravePageControls);
// The group boxes end at x = 269, which leaves 7 units on the right, the same as on the left.
// Widen them and the page together.
const DialogTemplate kCalibrationPage =
    Dialog(IDD_CALIBRATION_PAGE, "IDD_CALIBRATION_PAGE", "Calibration", kPageStyle, 276, 145,
           "MS Sans Serif", 8, kCalibrationPageControls);
const DialogTemplate kBeamCorrectionPage =
    Dialog(IDD_BEAM_CORRECTION_PAGE, "IDD_BEAM_CORRECTION_PAGE", "Beam Correction", kPageStyle, 184,
           114, "MS Sans Serif", 8, kBeamCorrectionPageControls);

}  // namespace uires::tables
