/*
 * Pins the compiled-in dialog resources against hand-written expectation tables: size, font,
 * styles, control order, texts and list entries. The tests reach templates through the Dialog and
 * Control helpers, or walk AllDialogs when a rule must hold for every dialog. Table tests catch a
 * changed value, while the layout tests work on rectangles alone and so also hold for controls
 * that no table names. The tests share no mutable state and can run in any order. SCOPED_TRACE or
 * a streamed message names the dialog and control in most loops, because the failing line is the
 * same for each row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "orv/wintypes.h"
#include "uires/uires.h"

namespace {

using uires::ControlKind;
using uires::ControlTemplate;
using uires::DialogTemplate;
using K = ControlKind;

// Throws instead of returning null, so a missing dialog fails the running test with its id in the
// message and callers can use the reference without a check of their own.
const DialogTemplate& Dialog(int id) {
  const DialogTemplate* dialog = uires::FindDialog(id);
  if (dialog == nullptr) throw std::runtime_error("no dialog " + std::to_string(id));
  return *dialog;
}

// Linear search that returns the first control with this id, or null if there is none. Ids repeat
// between dialogs (795 is in both 480 and 537), so a control can only be looked up together with
// its dialog. Controls that share the id -1 can't be told apart this way and have to be addressed
// by position.
const ControlTemplate* Control(const DialogTemplate& dialog, int id) {
  for (size_t i = 0; i < dialog.controlCount; ++i) {
    if (dialog.controls[i].id == id) return &dialog.controls[i];
  }
  return nullptr;
}

// Compares the header data of each dialog with one row per dialog. The font size has no column
// because it is 8 everywhere.
TEST(uiresDialogTemplates, EveryDialogWithItsSizeFontAndControlCount) {
  struct Expected {
    int id;
    const char* caption;
    int cx, cy;
    const char* font;
    size_t controls;
  };
  const Expected expected[] = {
      {102, "History", 544, 331, "Tahoma", 8},
      {330, "", 164, 308, "MS Sans Serif", 18},
      {333, "", 127, 117, "MS Sans Serif", 1},
      {340, "", 221, 225, "MS Sans Serif", 3},
      {480, "Settings", 319, 201, "MS Sans Serif", 39},
      {537, "", 315, 176, "Arial", 42},
      {591, "Exposing Head Tools", 189, 102, "MS Sans Serif", 12},
      {634, "Calibration", 276, 145, "MS Sans Serif", 13},
      {660, "Beam Correction", 184, 114, "MS Sans Serif", 12},
      {677, "", 236, 298, "MS Sans Serif", 64},
      {678, "Power recovery", 122, 31, "MS Sans Serif", 3},
  };
  // The loop below looks up only the ids listed here, so a dialog added to the resources would go
  // unnoticed without this count. A new dialog needs a new row.
  ASSERT_EQ(uires::AllDialogs().size(), std::size(expected));
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    const DialogTemplate& d = Dialog(e.id);
    EXPECT_STREQ(d.caption, e.caption);
    EXPECT_EQ(d.cx, e.cx);
    EXPECT_EQ(d.cy, e.cy);
    EXPECT_STREQ(d.fontName, e.font);
    EXPECT_EQ(d.fontSize, 8);
    EXPECT_EQ(d.controlCount, e.controls);
  }
  // Ties the named constant to the number used in the table above. The next check covers a failed
  // lookup: 100 is a button inside dialog 480, not a dialog, and must give null.
  EXPECT_EQ(uires::FindDialog(uires::IDD_DATA_FORM)->id, 677);
  EXPECT_EQ(uires::FindDialog(100), nullptr);
}

// Whole masks are compared, not single bits, so an extra flag fails just as a missing one does.
TEST(uiresDialogTemplates, WindowStyles) {
  using namespace uires;
  // A caption needs the title bar; the machine display has one without text.
  EXPECT_EQ(Dialog(IDD_DISPLAY).styles, DS_POPUP | DS_CAPTION | DS_SYSMENU | DS_MODALFRAME);
  EXPECT_EQ(Dialog(IDD_POWER_RECOVERY).styles,
            DS_POPUP | DS_CAPTION | DS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND);
  // These two forms carry DS_CHILD instead of DS_POPUP and have no caption flags, unlike the other
  // dialogs checked here.
  EXPECT_EQ(Dialog(IDD_DATA_FORM).styles, DS_CHILD | DS_DISABLED | DS_BORDER);
  EXPECT_EQ(Dialog(IDD_PREVIEW_FORM).styles, DS_CHILD);
  EXPECT_EQ(Dialog(IDD_HISTORY).styles, DS_POPUP | DS_VISIBLE | DS_CAPTION | DS_SYSMENU);
}

// One expected control. Its position in the vector is part of the expectation, as ExpectControls
// compares index by index.
struct Entry {
  int id;
  ControlKind kind;
};

// Compares ids and kinds position by position. An ASSERT failure leaves only this function, so
// when one dialog has the wrong number of controls, the caller still goes on to the next one.
void ExpectControls(int dialogId, const std::vector<Entry>& expected) {
  SCOPED_TRACE(dialogId);
  const DialogTemplate& d = Dialog(dialogId);
  // Must come before the loop and must be fatal: the loop indexes the template's array by the
  // length of the expected list and would run past its end if the template were shorter.
  ASSERT_EQ(d.controlCount, expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.controls[i].id, expected[i].id);
    EXPECT_EQ(d.controls[i].kind, expected[i].kind);
  }
}

TEST(uiresDialogTemplates, ControlsInTemplateOrderForRepresentativeDialogs) {
  // Order matters here, not just membership: swapping two entries gives two failing positions. A
  // control with id -1 is pinned by its place alone, such as the static text between 501 and 794
  // in this list.
  ExpectControls(480, {{798, K::RadioButton}, {799, K::RadioButton}, {800, K::RadioButton},
                       {784, K::CheckBox},    {775, K::CheckBox},    {789, K::ComboDropList},
                       {364, K::Edit},        {613, K::CheckBox},    {387, K::EtchedFrame},
                       {500, K::StaticText},  {777, K::StaticText},  {526, K::StaticText},
                       {100, K::PushButton},  {102, K::PushButton},  {598, K::PushButton},
                       {107, K::StaticText},  {108, K::StaticText},  {109, K::StaticText},
                       {110, K::StaticText},  {111, K::StaticText},  {112, K::StaticText},
                       {113, K::StaticText},  {115, K::StaticText},  {116, K::StaticText},
                       {117, K::StaticText},  {118, K::StaticText},  {114, K::StaticText},
                       {501, K::StaticText},  {-1, K::StaticText},   {794, K::Progress},
                       {795, K::Progress},    {796, K::Progress},    {797, K::Progress},
                       {812, K::GroupBox},    {813, K::StaticText},  {815, K::StaticText},
                       {801, K::RadioButton}, {802, K::Progress},    {814, K::StaticText}});
  ExpectControls(
      537, {{172, K::PushButton},       {184, K::PushButton},       {564, K::StaticText},
            {565, K::StaticText},       {566, K::StaticText},       {567, K::StaticText},
            {568, K::StaticText},       {569, K::StaticText},       {575, K::StaticText},
            {358, K::OwnerDrawButton},  {354, K::OwnerDrawButton},  {576, K::StaticText},
            {423, K::OwnerDrawButton},  {361, K::OwnerDrawButton},  {428, K::OwnerDrawButton},
            {1, K::DefPushButton},      {366, K::PlainRadioButton}, {369, K::PlainRadioButton},
            {372, K::PlainRadioButton}, {574, K::PlainRadioButton}, {550, K::PlainRadioButton},
            {551, K::PlainRadioButton}, {570, K::StaticText},       {581, K::OwnerDrawButton},
            {-1, K::BlackRectangle},    {370, K::PlainRadioButton}, {-1, K::GroupBox},
            {375, K::PlainRadioButton}, {376, K::PlainRadioButton}, {795, K::Progress},
            {796, K::Progress},         {797, K::Progress},         {812, K::GroupBox},
            {804, K::RadioButton},      {806, K::RadioButton},      {807, K::RadioButton},
            {810, K::GroupBox},         {805, K::RadioButton},      {808, K::RadioButton},
            {809, K::RadioButton},      {811, K::GroupBox},         {822, K::RadioButton}});
  ExpectControls(591, {{591, K::CheckBox}, {592, K::CheckBox}, {188, K::Edit}, {118, K::Edit},
                       {594, K::StaticText}, {1, K::DefPushButton}, {593, K::PushButton},
                       {595, K::PushButton}, {-1, K::StaticText}, {-1, K::StaticText},
                       {-1, K::StaticText}, {-1, K::StaticText}});
  ExpectControls(634, {{636, K::Edit}, {643, K::Spin}, {637, K::Edit}, {791, K::CheckBox},
                       {792, K::CheckBox}, {793, K::CheckBox}, {642, K::Edit},
                       {-1, K::StaticText}, {-1, K::StaticText}, {-1, K::GroupBox},
                       {-1, K::GroupBox}, {-1, K::StaticText}, {676, K::StaticText}});
  // 32867 is a command id as well as a button: the same number appears in the File popup, the
  // toolbar and the accelerator table checked in menu_test.cpp.
  ExpectControls(330, {{460, K::StaticText}, {362, K::ComboDropDown}, {792, K::CheckBox},
                       {106, K::ListBox}, {32867, K::PushButton}, {415, K::PushButton},
                       {413, K::OwnerDrawButton}, {414, K::OwnerDrawButton},
                       {402, K::EtchedFrame}, {588, K::StaticText}, {386, K::EtchedFrame},
                       {391, K::StaticText}, {817, K::StaticText}, {818, K::StaticText},
                       {819, K::StaticText}, {820, K::Edit}, {821, K::Edit}, {822, K::Edit}});
  ExpectControls(678, {{825, K::Edit}, {-1, K::StaticText}, {-1, K::StaticText}});
}

TEST(uiresDialogTemplates, StylesAndTextsAsTabled) {
  using namespace uires;
  // One control with its exact style mask and text. A mask of 0 means that no style flag at all
  // may be set.
  struct Case {
    int dialog, control;
    uint32_t styles;
    const char* text;
  };
  // Texts are compared byte for byte, so leading and trailing blanks count, as in "&Calibrate ", "
  // X " and "Total width ". An ampersand marks the mnemonic letter and belongs to the text.
  const Case cases[] = {
      {IDD_HISTORY, 1004, CS_HIDDEN, "Static"},
      {IDD_SCREEN_FORM, IDC_POWER_LASER1_LABEL, CS_CENTER, "Power Laser 1"},
      {IDD_SCREEN_FORM, IDC_POWER_LASER2_LABEL, 0, "Power Laser 2"},
      {IDD_SCREEN_FORM, IDC_FILE_LIST_FRAME, CS_DISABLED, ""},
      {IDD_PREVIEW_FORM, IDC_PREVIEW_PICTURE, CS_NOWRAP, "Static"},
      {IDD_GRAPH_FORM, IDC_ZOOM, CS_HIDDEN, "&Zoom"},
      {IDD_ENGRAVE_PAGE, IDC_START_POSITION, CS_MULTILINE | CS_RIGHT, ""},
      {IDD_ENGRAVE_PAGE, IDC_REFERENCE_AFTER_ENGRAVE, CS_HIDDEN, "&Reference after engrave"},
      {IDD_ENGRAVE_PAGE, IDC_CURRENT_FILE, CS_SUNKEN, ""},
      {IDD_ENGRAVE_PAGE, IDC_BUFFER_PROGRESS, CS_SMOOTH, "Progress1"},
      {IDD_DISPLAY, IDC_LASERS_GROUP, 0, "Laser Power"},
      {IDD_DISPLAY, IDC_POWER_LASER3_OR_CLAW, 0, "Claw"},
      {IDD_DISPLAY, IDOK, 0, "OK"},
      {IDD_EXPOSING_HEAD_TOOLS, IDC_CALIBRATE, 0, "&Calibrate "},
      {IDD_EXPOSING_HEAD_TOOLS, IDOK, 0, "&OK"},
      {IDD_CALIBRATION_PAGE, IDC_SLEEVE_OR_MIDDLE, 0, "Middle"},
      {IDD_BEAM_CORRECTION_PAGE, IDC_X_LABEL, 0, "   X "},
      {IDD_BEAM_CORRECTION_PAGE, IDC_STEPS_LABEL_OR_CONTOUR_Y, CS_DISABLED, ""},
      {IDD_DATA_FORM, IDC_FILE_WIDTH, CS_MULTILINE | CS_READONLY | CS_RIGHT, ""},
      {IDD_DATA_FORM, IDC_TOTAL_WIDTH_LABEL, 0, "Total width "},
      {IDD_DATA_FORM, IDC_INFO_DROP, CS_RIGHT, ""},
      {IDD_DATA_FORM, IDC_REMARK_LONG, CS_MULTILINE, ""},
      {IDD_POWER_RECOVERY, IDC_RECOVERY_DISTANCE, CS_MULTILINE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dialog) + "/" + std::to_string(c.control));
    const ControlTemplate* control = Control(Dialog(c.dialog), c.control);
    // Fatal, because the following lines dereference the pointer. The remaining rows are then not
    // checked in that run.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->styles, c.styles);
    EXPECT_STREQ(control->text, c.text);
    // Every control in the table is expected to have no class name of its own, so its kind alone
    // has to describe it.
    EXPECT_EQ(control->className, nullptr);
  }
  // The typo is the system's own.
  const ControlTemplate& label = Dialog(IDD_CALIBRATION_PAGE).controls[7];
  // Reached by position because a lookup by id can't single out a control without an id of its
  // own. In the list for dialog 634 above, index 7 is the first entry with -1, right after 642.
  // Inserting a control before it shifts this index.
  EXPECT_STREQ(label.text, "&Repitition");
}

// Lookup by id returns the first match, so a second control with the same id could never be
// reached. The rule holds per dialog only; different dialogs may reuse an id.
TEST(uiresDialogTemplates, IdsAreUniqueWithinEachDialog) {
  for (const DialogTemplate* d : uires::AllDialogs()) {
    SCOPED_TRACE(d->name);
    std::set<int> seen;
    for (size_t i = 0; i < d->controlCount; ++i) {
      const int id = d->controls[i].id;
      // Controls without an id share this one value and may occur many times; dialog 591 alone
      // lists four entries with -1.
      if (id == uires::kNoId) continue;
      // insert() reports false in its second member when the id was already in the set, which is
      // how a duplicate shows up.
      EXPECT_TRUE(seen.insert(id).second) << "id " << id << " twice";
    }
  }
}

// The operator application finds these controls by id in its dialogs.
TEST(uiresDialogTemplates, ControlsTheApplicationUsesExist) {
  using namespace uires;
  // A dialog and the ids that must be found in it. Only existence is tested, not kind or order, so
  // this list can stay the same when a template is rearranged.
  struct Uses {
    int dialog;
    std::vector<int> ids;
  };
  const Uses uses[] = {
      {IDD_SCREEN_FORM, {IDC_CIRCUMFERENCE, IDC_FILE_UP, IDC_FILE_DOWN, IDC_OUTPUT,
                         IDC_SLEEVE_OR_MIDDLE, IDC_FILE_LIST, IDC_FILE_PATH, ID_PATTERN_ADD}},
      {IDD_ENGRAVE_PAGE,
       {100, 102, 598, 775, 364, 784, 789, 613, 387, 500, 501, 526, 794, 795, 796,
        797, 798, 799, 800, 801, 802, 812, 813, 814, 815, 107, 108, 109, 110, 111, 112, 113, 114,
        115, 116, 117, 118}},
      {IDD_DISPLAY, {358, 354, 423, 361, 428, 172, 184, 581, 564, 565, 566, 567, 568, 569, 366,
                     370, 372, 574, 369, 550, 551, 375, 376, 822, 795, 796, 797, 804, 805, 806,
                     807, 808, 809, 810, 811, 812, IDOK}},
      {IDD_DATA_FORM,
       {IDC_FILE_WIDTH, IDC_FILE_HEIGHT, IDC_REPEATS_PER_CIRCUMFERENCE, IDC_ENDLESS,
        IDC_X_RESOLUTION, IDC_Y_RESOLUTION, IDC_ENGRAVE_BEGIN, IDC_ENGRAVE_WIDTH, IDC_SPEED,
        IDC_ENGRAVE_MODE, IDC_SCREEN_INDEX, IDC_POWER, IDC_DISTORTION_OR_FLOOR_Y,
        IDC_GAP_AFTER_FILE, IDC_THICKNESS, IDC_THICKNESS_UNIT, 784, IDC_OFFSET_Y, IDC_REMARK,
        IDC_REMARK_LONG, IDC_INFO_WIDTH, IDC_INFO_HEIGHT, IDC_INFO_X_RESOLUTION,
        IDC_INFO_Y_RESOLUTION, IDC_INFO_DROP, IDC_TOTAL_WIDTH, ID_VIEW_GRAPH}},
      {IDD_HISTORY, {1001, 1002, 1003, 1004, 1005, 1006, 1007, IDCANCEL}},
      {IDD_EXPOSING_HEAD_TOOLS, {188, 118, 591, 592, 593, 594, 595, IDOK}},
      {IDD_CALIBRATION_PAGE, {636, 643, 637, 791, 792, 793, 642}},
      {IDD_BEAM_CORRECTION_PAGE, {666, 656, 667, 668, 675, 676}},
      {IDD_POWER_RECOVERY, {825}},
  };
  for (const Uses& u : uses) {
    const DialogTemplate& d = Dialog(u.dialog);
    // Not fatal, so one run reports all missing ids together.
    for (int id : u.ids) EXPECT_NE(Control(d, id), nullptr) << d.name << " lacks " << id;
  }
}

// ---- Layout -------------------------------------------------------------------

bool IsFrame(ControlKind kind) {
  return kind == K::GroupBox || kind == K::EtchedFrame || kind == K::BlackRectangle;
}
// Rectangles that merely touch do not intersect, since the comparisons are strict. With a at x 0
// and width 10 and b at x 10, the test 10 < 0 + 10 is false, so adjacent controls pass.
bool Intersect(const uires::Rect& a, const uires::Rect& b) {
  return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}
// Shared edges count as inside: an inner span from 5 to 10 fits an outer span from 0 to 10 because
// 10 <= 10 holds.
bool Inside(const uires::Rect& inner, const uires::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
         inner.y + inner.cy <= outer.y + outer.cy;
}

TEST(uiresDialogLayout, EveryControlLiesInsideItsDialog) {
  for (const DialogTemplate* d : uires::AllDialogs()) {
    // Control rectangles are measured from the dialog's own top left corner, so the area starts at
    // 0, 0 whatever the dialog's position.
    const uires::Rect client{0, 0, d->cx, d->cy};
    for (size_t i = 0; i < d->controlCount; ++i) {
      const uires::Rect& r = d->controls[i].rect;
      // Sizes are checked separately because Inside would accept a control of zero or negative
      // size.
      EXPECT_GT(r.cx, 0) << d->name << " #" << i;
      EXPECT_GT(r.cy, 0) << d->name << " #" << i;
      EXPECT_TRUE(Inside(r, client)) << d->name << " #" << i;
    }
  }
}

// Controls never overlap, except that a control drawn over a frame lies wholly
// inside it; frames are nested or apart.
TEST(uiresDialogLayout, NothingOverlapsButControlsOverTheirFrame) {
  for (const DialogTemplate* d : uires::AllDialogs()) {
    for (size_t i = 0; i < d->controlCount; ++i) {
      // Starting at i + 1 visits each pair once and never compares a control with itself.
      for (size_t j = i + 1; j < d->controlCount; ++j) {
        const ControlTemplate& a = d->controls[i];
        const ControlTemplate& b = d->controls[j];
        if (!Intersect(a.rect, b.rect)) continue;
        // Both directions are tried because the frame may come before or after its content in
        // template order. Overlapping is not enough: the other rectangle must lie fully within the
        // frame, so two frames that cross each other fail as well.
        const bool allowed = (IsFrame(a.kind) && Inside(b.rect, a.rect)) ||
                             (IsFrame(b.kind) && Inside(a.rect, b.rect));
        EXPECT_TRUE(allowed) << d->name << ": #" << i << " (" << a.id << ") and #" << j << " ("
                             << b.id << ") overlap";
      }
    }
  }
}

// A label sits on the row of the field it names, to its left.
TEST(uiresDialogLayout, LabelsLeftOfTheirFields) {
  using namespace uires;
  struct Pair {
    int dialog, label, field;
  };
  // The left one of a pair need not be a caption: IDC_FILE_WIDTH appears as the field of its label
  // and, in a later row, as the left neighbour of its unit.
  const Pair pairs[] = {
      {IDD_SCREEN_FORM, IDC_CIRCUMFERENCE_LABEL, IDC_CIRCUMFERENCE},
      {IDD_SCREEN_FORM, IDC_POWER_LASER3_LABEL, IDC_POWER_LASER3_OR_CLAW},
      {IDD_ENGRAVE_PAGE, IDC_START_POSITION_LABEL, IDC_START_POSITION},
      {IDD_ENGRAVE_PAGE, IDC_FILE_NAME_LABEL, IDC_CURRENT_FILE},
      {IDD_ENGRAVE_PAGE, IDC_BUFFER_LABEL, IDC_BUFFER_PROGRESS},
      {IDD_DATA_FORM, IDC_FILE_WIDTH_LABEL, IDC_FILE_WIDTH},
      {IDD_DATA_FORM, IDC_SCREEN_INDEX_LABEL, IDC_SCREEN_INDEX},
      {IDD_DATA_FORM, IDC_FILE_WIDTH, IDC_FILE_WIDTH_UNIT},
      {IDD_DATA_FORM, IDC_REFERENCE_FIRST_OR_THICKNESS_LABEL, IDC_THICKNESS},
      {IDD_DATA_FORM, IDC_INFO_DROP_LABEL, IDC_INFO_DROP},
      {IDD_BEAM_CORRECTION_PAGE, IDC_CONTOUR_LABEL, IDC_CONTOUR_X},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::to_string(p.dialog) + ": " + std::to_string(p.label));
    const DialogTemplate& d = Dialog(p.dialog);
    const Rect& label = Control(d, p.label)->rect;
    const Rect& field = Control(d, p.field)->rect;
    // The label may touch the field but not reach into it.
    EXPECT_LE(label.x + label.cx, field.x);
    // Comparing the middle instead of the top edge allows for different heights. For example, a
    // label at y 20 with height 9 has its middle at 20 + 4 = 24, which is on the row of a field
    // reaching from 18 to 30.
    const int labelMid = label.y + label.cy / 2;
    EXPECT_GE(labelMid, field.y);
    EXPECT_LE(labelMid, field.y + field.cy);
  }
}

TEST(uiresDialogInit, ComboItemsInOrder) {
  using namespace uires;
  // Collects the texts for one control in stored order, and on the way checks that each entry
  // returned for the dialog really carries its id.
  auto texts = [](int dialogId, int controlId) {
    std::vector<std::string> out;
    for (const DialogInitEntry& e : DialogInit(dialogId)) {
      EXPECT_EQ(e.dialogId, dialogId);
      if (e.controlId == controlId) out.emplace_back(e.text);
    }
    return out;
  };
  // One entry with an empty text is expected, which is not the same as having no entries.
  EXPECT_EQ(texts(IDD_SCREEN_FORM, IDC_CIRCUMFERENCE), std::vector<std::string>{""});
  EXPECT_EQ(texts(IDD_ENGRAVE_PAGE, IDC_DRUM_TYPE), (std::vector<std::string>{"Standard", "Air"}));
  EXPECT_EQ(texts(IDD_DATA_FORM, IDC_ENGRAVE_MODE),
            (std::vector<std::string>{"Cylindrical", "Spiral", "Combined", "Cyl. negativ",
                                      "Spiral negativ", "Comb. negativ"}));
  // The combo above already accounts for six entries, so this count shows that no other control of
  // the form has any.
  EXPECT_EQ(DialogInit(IDD_DATA_FORM).size(), 6u);
  EXPECT_TRUE(DialogInit(IDD_DISPLAY).empty());
  // An unknown dialog gives an empty result, just like a known dialog without entries.
  EXPECT_TRUE(DialogInit(12345).empty());
  // Every entry names a control of its dialog.
  for (const DialogTemplate* d : AllDialogs()) {
    for (const DialogInitEntry& e : DialogInit(d->id)) {
      EXPECT_NE(Control(*d, e.controlId), nullptr) << d->name << " " << e.controlId;
    }
  }
}

}  // namespace
