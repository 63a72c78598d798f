// The forms of the main window's views: the screen (file list), the preview,
// the graph and the data form.

#include <cstdint>

#include "dialog_tables.h"

namespace uires::tables {
namespace {

constexpr int kFormFont = 8;
// The same as kNumEdit plus CS_READONLY: the value is shown in the same way, but the user cannot
// type over it.
constexpr uint32_t kRoEdit = CS_MULTILINE | CS_READONLY | CS_RIGHT;
constexpr uint32_t kNumEdit = CS_MULTILINE | CS_RIGHT;

// The load button carries the command id ID_PATTERN_ADD, the same one used by the File menu and
// the toolbar. IDC_SLEEVE_OR_MIDDLE is the sleeve check box here and the "Middle" one on the
// calibration page. The laser power rows are 16 units apart, each label 2 units below the top of
// its field.
constexpr ControlTemplate kScreenFormControls[] = {
    Ctl(IDC_CIRCUMFERENCE_LABEL, K::StaticText, 0, "&Circumf.", 10, 14, 34, 8),
    Ctl(IDC_CIRCUMFERENCE, K::ComboDropDown, 0, "", 46, 12, 70, 12),
    Ctl(IDC_SLEEVE_OR_MIDDLE, K::CheckBox, 0, "&Sleeve", 10, 28, 60, 10),
    Ctl(IDC_FILE_LIST, K::ListBox, 0, "", 10, 64, 128, 152),
    Ctl(ID_PATTERN_ADD, K::PushButton, 0, "&Load File...", 10, 222, 70, 14),
    Ctl(IDC_OUTPUT, K::PushButton, 0, "&Output...", 84, 222, 70, 14),
    Ctl(IDC_FILE_UP, K::OwnerDrawButton, 0, "", 142, 64, 12, 12),
    Ctl(IDC_FILE_DOWN, K::OwnerDrawButton, 0, "", 142, 80, 12, 12),
    Ctl(IDC_CIRCUMFERENCE_FRAME, K::EtchedFrame, CS_DISABLED, "", 4, 4, 156, 38),
    Ctl(IDC_CIRCUMFERENCE_UNIT, K::StaticText, 0, "mm", 120, 14, 20, 8),
    Ctl(IDC_FILE_LIST_FRAME, K::EtchedFrame, CS_DISABLED, "", 4, 46, 156, 196),
    Ctl(IDC_FILE_PATH, K::StaticText, 0, "", 10, 52, 144, 8),
    Ctl(IDC_POWER_LASER1_LABEL, K::StaticText, CS_CENTER, "Power Laser 1", 10, 252, 60, 8),
    Ctl(IDC_POWER_LASER2_LABEL, K::StaticText, 0, "Power Laser 2", 10, 268, 60, 8),
    Ctl(IDC_POWER_LASER3_LABEL, K::StaticText, 0, "Power Laser 3", 10, 284, 60, 8),
    Ctl(IDC_POWER_LASER1, K::Edit, CS_READONLY, "", 74, 250, 50, 12),
    Ctl(IDC_POWER_LASER2, K::Edit, CS_READONLY, "", 74, 266, 50, 12),
    Ctl(IDC_POWER_LASER3_OR_CLAW, K::Edit, CS_READONLY, "", 74, 282, 50, 12),
};

// The picture leaves a margin of 4 on every side of the 127 x 117 form: 4 + 119 + 4 and 4 + 109 +
// 4. Resize both together.
constexpr ControlTemplate kPreviewFormControls[] = {
    Ctl(IDC_PREVIEW_PICTURE, K::StaticText, CS_NOWRAP, "Static", 4, 4, 119, 109),
};

// All three buttons start hidden, so the form looks empty until code shows them. Each is 50 wide
// with 6 units between: x = 7, 63 and 119.
constexpr ControlTemplate kGraphFormControls[] = {
    Ctl(ID_VIEW_GRAPH, K::PushButton, CS_HIDDEN, "&Graph", 7, 204, 50, 14),
    Ctl(IDC_FULL, K::PushButton, CS_HIDDEN, "&Full", 63, 204, 50, 14),
    Ctl(IDC_ZOOM, K::PushButton, CS_HIDDEN, "&Zoom", 119, 204, 50, 14),
};

// The data form is a grid of rows: label, field, unit and an extra column.
constexpr int kLabelX = 10, kLabelW = 62;
// The columns follow one another without overlap: labels end at 72, fields run from 74 to 144,
// units from 148 to 174, and the extra column starts at 178. Widening one means moving those to
// its right.
constexpr int kFieldX = 74, kFieldW = 70;
constexpr int kUnitX = 148, kUnitW = 26;
constexpr int kExtraX = 178;
// Top of a row counted from 0. A step of 13 with fields 12 high leaves one unit between them. Row
// 14, the last in use, starts at 192 and ends at 204, inside the data frame that ends at 208; a
// further row would need a taller frame.
constexpr int Row(int row) { return 10 + 13 * row; }

// The offset of 2 centres the 8-unit text on the 12-unit field of the same row: (12 - 8) / 2.
constexpr ControlTemplate Label(int id, const char* text, int row) {
  return Ctl(id, K::StaticText, 0, text, kLabelX, Row(row) + 2, kLabelW, 8);
}
// The caller picks the kind, so edits and combo boxes share one column and size. The text starts
// empty.
constexpr ControlTemplate Field(int id, ControlKind kind, uint32_t styles, int row) {
  return Ctl(id, kind, styles, "", kFieldX, Row(row), kFieldW, 12);
}
constexpr ControlTemplate Unit(int id, const char* text, int row) {
  return Ctl(id, K::StaticText, 0, text, kUnitX, Row(row) + 2, kUnitW, 8);
}

// The info block below the rows: two columns of three label/value pairs.
constexpr int InfoY(int row) { return 218 + 11 * row; }
// Column 0 is the left pair and any other value the right one. Labels run from 10 to 50 or from
// 120 to 164, and the values start 2 units further on.
constexpr ControlTemplate InfoLabel(int id, const char* text, int column, int row) {
  return Ctl(id, K::StaticText, 0, text, column == 0 ? 10 : 120, InfoY(row), column == 0 ? 40 : 44,
             8);
}
// Right-aligned, so the values of a column line up at x = 108 on the left or 226 on the right.
constexpr ControlTemplate InfoValue(int id, int column, int row) {
  return Ctl(id, K::StaticText, CS_RIGHT, "", column == 0 ? 52 : 166, InfoY(row),
             column == 0 ? 56 : 60, 8);
}

// Row numbers set the layout, so entries need not be listed from top to bottom. Keep each Label
// directly before its Field, though: Windows passes a label's "&" key to the control that follows
// it. File width and X resolution are read-only. The two "%" units carry kNoId, so they cannot be
// told apart by id. IDC_REMARK and IDC_REMARK_LONG are two separate edits, one above the other in
// the same frame.
constexpr ControlTemplate kDataFormControls[] = {
    Label(IDC_FILE_WIDTH_LABEL, "File &width", 0),
    Field(IDC_FILE_WIDTH, K::Edit, kRoEdit, 0),
    Label(IDC_FILE_HEIGHT_LABEL, "File &height", 1),
    Field(IDC_FILE_HEIGHT, K::Edit, kNumEdit, 1),
    Label(IDC_REPEATS_LABEL, "&Rep. p. Circ.", 2),
    Field(IDC_REPEATS_PER_CIRCUMFERENCE, K::Edit, kNumEdit, 2),
    Ctl(IDC_ENDLESS, K::CheckBox, 0, "E&ndless", kExtraX, Row(2) + 1, 48, 10),
    Label(IDC_X_RESOLUTION_LABEL, "X-Reso&lution", 3),
    Field(IDC_X_RESOLUTION, K::Edit, kRoEdit, 3),
    Ctl(IDC_X_RESOLUTION_MARK, K::OwnerDrawButton, 0, "!", kExtraX, Row(3), 12, 12),
    Label(IDC_Y_RESOLUTION_LABEL, "Y-Res&olution", 4),
    Field(IDC_Y_RESOLUTION, K::Edit, kNumEdit, 4),
    Label(IDC_ENGRAVE_BEGIN_LABEL, "Engrave &begin", 5),
    Field(IDC_ENGRAVE_BEGIN, K::Edit, kNumEdit, 5),
    Label(IDC_ENGRAVE_WIDTH_LABEL, "&Engrave width", 6),
    Field(IDC_ENGRAVE_WIDTH, K::Edit, kNumEdit, 6),
    Label(IDC_SPEED_LABEL, "&Speed", 7),
    Field(IDC_SPEED, K::Edit, kNumEdit, 7),
    Label(IDC_ENGRAVE_MODE_LABEL, "Engrave &mode", 8),
    Field(IDC_ENGRAVE_MODE, K::ComboDropDown, 0, 8),
    Label(IDC_SCREEN_INDEX_LABEL, "S&creen Index", 9),
    Field(IDC_SCREEN_INDEX, K::ComboDropList, 0, 9),
    Label(IDC_POWER_LABEL, "&Power", 10),
    Field(IDC_POWER, K::Edit, 0, 10),
    Label(IDC_DISTORTION_LABEL, "Distortion", 11),
    Field(IDC_DISTORTION_OR_FLOOR_Y, K::Edit, 0, 11),
    Label(IDC_GAP_AFTER_FILE_LABEL, "&Gap after file", 12),
    Field(IDC_GAP_AFTER_FILE, K::Edit, 0, 12),
    Ctl(ID_VIEW_GRAPH, K::PushButton, 0, "Gr&aph...", kExtraX, Row(8) - 1, 48, 14),
    Label(IDC_REFERENCE_FIRST_OR_THICKNESS_LABEL, "Thickness", 13),
    Field(IDC_THICKNESS, K::Edit, 0, 13),
    Label(IDC_OFFSET_Y_LABEL, "Offset Y", 14),
    Field(IDC_OFFSET_Y, K::Edit, 0, 14),
    Ctl(IDC_REMARK_LABEL, K::StaticText, 0, "Remar&k", 10, 262, 30, 8),
    Ctl(IDC_REMARK, K::Edit, 0, "", 44, 260, 182, 12),
    Ctl(IDC_DATA_FRAME, K::EtchedFrame, CS_DISABLED, "", 4, 4, 228, 204),
    Ctl(IDC_GROUP_FRAME, K::EtchedFrame, CS_DISABLED, "", 4, 212, 228, 40),
    Ctl(IDC_REMARK_FRAME, K::EtchedFrame, CS_DISABLED, "", 4, 256, 228, 38),
    Unit(IDC_FILE_WIDTH_UNIT, "mm", 0),
    Unit(IDC_FILE_HEIGHT_UNIT, "mm", 1),
    Unit(IDC_X_RESOLUTION_UNIT, "mm", 3),
    Unit(IDC_Y_RESOLUTION_UNIT, "mm", 4),
    Unit(IDC_TIMES_LABEL, "X", 2),
    Unit(IDC_ENGRAVE_WIDTH_UNIT, "mm", 6),
    Unit(IDC_SPEED_UNIT, "m/sec", 7),
    InfoLabel(IDC_INFO_WIDTH_LABEL, "Width", 0, 0),
    InfoValue(IDC_INFO_WIDTH, 0, 0),
    InfoLabel(IDC_INFO_HEIGHT_LABEL, "Height", 0, 1),
    InfoValue(IDC_INFO_HEIGHT, 0, 1),
    InfoLabel(IDC_INFO_X_RESOLUTION_LABEL, "X-Res.", 0, 2),
    InfoValue(IDC_INFO_X_RESOLUTION, 0, 2),
    InfoLabel(IDC_INFO_Y_RESOLUTION_LABEL, "Y-Res.", 1, 0),
    InfoValue(IDC_INFO_Y_RESOLUTION, 1, 0),
    InfoLabel(IDC_INFO_DROP_LABEL, "Drop", 1, 1),
    InfoValue(IDC_INFO_DROP, 1, 1),
    Ctl(IDC_REMARK_LONG, K::Edit, CS_MULTILINE, "", 10, 275, 216, 15),
    Unit(IDC_ENGRAVE_BEGIN_UNIT, "mm", 5),
    Unit(IDC_THICKNESS_UNIT, "mm", 13),
    Unit(IDC_OFFSET_Y_UNIT, "mm", 14),
    Unit(kNoId, "%", 10),
    Unit(kNoId, "%", 11),
    InfoLabel(IDC_TOTAL_WIDTH_LABEL, "Total width ", 1, 2),
    InfoValue(IDC_TOTAL_WIDTH, 1, 2),
    Unit(IDC_GAP_AFTER_FILE_UNIT, "mm", 12),
};

}  // namespace

// The frames end at x = 160, which leaves a margin of 4 in the width of 164.
const DialogTemplate kScreenForm =
    Dialog(IDD_SCREEN_FORM, "IDD_SCREEN_FORM", "", DS_CHILD | DS_BORDER, 164, 308,
           "MS Sans Serif", kFormFont, kScreenFormControls);
const DialogTemplate kPreviewForm = Dialog(IDD_PREVIEW_FORM, "IDD_PREVIEW_FORM", "", DS_CHILD, 127,
                                           117, "MS Sans Serif", kFormFont, kPreviewFormControls);
const DialogTemplate kGraphForm =
    Dialog(IDD_GRAPH_FORM, "IDD_GRAPH_FORM", "", DS_CHILD | DS_BORDER, 221, 225, "MS Sans Serif",
           kFormFont, kGraphFormControls);
// Starts disabled. On Windows the children of a disabled window get no mouse or keyboard input, so
// the fields cannot be edited until the form is enabled, whatever their own styles say. The outer
// size leaves 4 units past the frames: 232 + 4 and 294 + 4.
const DialogTemplate kDataForm =
    Dialog(IDD_DATA_FORM, "IDD_DATA_FORM", "", DS_CHILD | DS_DISABLED | DS_BORDER, 236, 298,
           "MS Sans Serif", kFormFont, kDataFormControls);

}  // namespace uires::tables
