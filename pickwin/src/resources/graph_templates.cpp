// The graph page and the relief-depth dialog of its .gpm open.

#include <iterator>

#include "graph/graph_ids.h"
#include "orv/wintypes.h"
#include "resources/pickwin_module.h"

namespace pickwin {

namespace {

using uires::ControlKind;
using uires::CS_NONE;
using uires::CS_NOWRAP;
using uires::CS_NUMBER;
using uires::CS_RIGHT;
using uires::CS_SUNKEN;
using uires::CS_TABSTOP;

// The support points stand beside the curve, 100 % at its top, 0 % at its foot.
constexpr int16_t Row(int k) { return static_cast<int16_t>(28 + (10 - k) * 13); }

// Row puts the eleven edits 13 units apart: Row(10) = 28, Row(5) = 93 and Row(0) = 158. An edit is
// 12 high, which leaves one unit between neighbours, and the last ends at 170, next to the curve's
// foot at 28 + 141 = 169. The labels are 8 high and sit 2 lower, which centres them on their
// edits. Changing the pitch in Row moves labels and edits together, but the curve's height has to
// be adjusted by hand. The curve is a Custom control, created through the factory entry for
// IDD_GRAPH_PAGE and IDC_GRAPH_CURVE.
constexpr uires::ControlTemplate kGraphPageControls[] = {
    {IDC_GRAPH_FILE_NAME, ControlKind::StaticText, CS_NOWRAP | CS_SUNKEN, "", {7, 5, 277, 11}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_NONE, "Depth", {7, 18, 40, 8}, nullptr},
    {IDC_GRAPH_CURVE, ControlKind::Custom, CS_TABSTOP, "", {7, 28, 170, 141}, "GraphControl"},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "Power", {127, 172, 50, 8}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "100%", {181, Row(10) + 2, 22, 8}, nullptr},
    {IDC_GRAPH_POINT_100, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {205, Row(10), 24, 12}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "90%", {181, Row(9) + 2, 22, 8}, nullptr},
    {IDC_GRAPH_POINT_90, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {205, Row(9), 24, 12}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "80%", {181, Row(8) + 2, 22, 8}, nullptr},
    {IDC_GRAPH_POINT_80, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {205, Row(8), 24, 12}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "70%", {181, Row(7) + 2, 22, 8}, nullptr},
    {IDC_GRAPH_POINT_70, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {205, Row(7), 24, 12}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "60%", {181, Row(6) + 2, 22, 8}, nullptr},
    {IDC_GRAPH_POINT_60, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {205, Row(6), 24, 12}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "50%", {181, Row(5) + 2, 22, 8}, nullptr},
    {IDC_GRAPH_POINT_50, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {205, Row(5), 24, 12}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "40%", {181, Row(4) + 2, 22, 8}, nullptr},
    {IDC_GRAPH_POINT_40, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {205, Row(4), 24, 12}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "30%", {181, Row(3) + 2, 22, 8}, nullptr},
    {IDC_GRAPH_POINT_30, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {205, Row(3), 24, 12}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "20%", {181, Row(2) + 2, 22, 8}, nullptr},
    {IDC_GRAPH_POINT_20, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {205, Row(2), 24, 12}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "10%", {181, Row(1) + 2, 22, 8}, nullptr},
    {IDC_GRAPH_POINT_10, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {205, Row(1), 24, 12}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_RIGHT, "0%", {181, Row(0) + 2, 22, 8}, nullptr},
    {IDC_GRAPH_POINT_0, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {205, Row(0), 24, 12}, nullptr},
    {IDC_MASK, ControlKind::CheckBox, CS_TABSTOP, "&Mask", {236, 28, 48, 10}, nullptr},
    {IDC_ONLINE, ControlKind::PushButton, CS_TABSTOP, "O&nline", {236, 42, 48, 14}, nullptr},
    {IDC_APPLY, ControlKind::PushButton, CS_TABSTOP, "&Apply", {236, 60, 48, 14}, nullptr},
    {IDC_OPEN_GRAPH, ControlKind::PushButton, CS_TABSTOP, "O&pen...", {236, 94, 48, 14}, nullptr},
    {IDC_SAVE_GRAPH, ControlKind::PushButton, CS_TABSTOP, "&Save...", {236, 112, 48, 14}, nullptr},
    {IDOK, ControlKind::DefPushButton, CS_TABSTOP, "&OK", {236, 137, 48, 14}, nullptr},
    {IDCANCEL, ControlKind::PushButton, CS_TABSTOP, "&Cancel", {236, 155, 48, 14}, nullptr},
};

// This is the one template here with DS_CHILD in place of DS_POPUP: the page is meant to sit
// inside another window. The width is the button column's right edge plus the margin, 236 + 48 + 7
// = 291.
constexpr uires::DialogTemplate kGraphPage = {
    IDD_GRAPH_PAGE, "IDD_GRAPH_PAGE", "Graph", uires::DS_CHILD | uires::DS_CAPTION, 291, 184, "MS Sans Serif", 8,
    kGraphPageControls, std::size(kGraphPageControls)};

// The unit label is UTF-8: C2 B5 is the micro sign, so the depth is entered in micrometres. The
// hex escape ends at the m because m is no hex digit; a following letter from a to f would be
// swallowed by it. The edit, label and buttons differ in height but share the centre line y = 18,
// for example 12 + 12 / 2 and 11 + 14 / 2.
constexpr uires::ControlTemplate kDeepnessControls[] = {
    {IDC_DEPTH, ControlKind::Edit, CS_NUMBER | CS_TABSTOP, "", {10, 12, 60, 12}, nullptr},
    {uires::kNoId, ControlKind::StaticText, CS_NONE, "\xC2\xB5m", {74, 14, 20, 8}, nullptr},
    {IDOK, ControlKind::DefPushButton, CS_TABSTOP, "OK", {118, 11, 46, 14}, nullptr},
    {IDCANCEL, ControlKind::PushButton, CS_TABSTOP, "Cancel", {170, 11, 46, 14}, nullptr},
};

// The caption carries the question, so the edit has no label of its own. The buttons end at 170 +
// 46 = 216, and a margin of 10 gives the width of 226.
constexpr uires::DialogTemplate kDeepness = {
    IDD_DEEPNESS, "IDD_DEEPNESS", "Which deepness do you have selected for reliefing?",
    uires::DS_POPUP | uires::DS_CAPTION | uires::DS_MODALFRAME | uires::DS_SYSMENU, 226, 36, "MS Sans Serif", 8,
    kDeepnessControls, std::size(kDeepnessControls)};

}  // namespace

// As with the file dialogs' templates, the references stay valid for the whole run.
const uires::DialogTemplate& GraphPageTemplate() { return kGraphPage; }
const uires::DialogTemplate& DeepnessTemplate() { return kDeepness; }

}  // namespace pickwin
