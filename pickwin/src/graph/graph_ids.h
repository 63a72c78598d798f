/*
 * Gives the page code and the templates one set of numbers to find a control by, so a number
 * changed here must change for both.
 */
#pragma once

// Template and control ids of the graph editor's page and of the relief-depth dialog.

namespace pickwin {

constexpr int IDD_GRAPH_PAGE = 344;
constexpr int IDD_DEEPNESS = 2340;

constexpr int IDC_GRAPH_CURVE = 411;
constexpr int IDC_MASK = 519;
constexpr int IDC_GRAPH_FILE_NAME = 499;
constexpr int IDC_ONLINE = 183;
constexpr int IDC_APPLY = 2553;
constexpr int IDC_OPEN_GRAPH = 2557;
constexpr int IDC_SAVE_GRAPH = 2558;

constexpr int IDC_GRAPH_POINT_0 = 190;
constexpr int IDC_GRAPH_POINT_10 = 193;
constexpr int IDC_GRAPH_POINT_20 = 195;
constexpr int IDC_GRAPH_POINT_30 = 197;
constexpr int IDC_GRAPH_POINT_40 = 199;
constexpr int IDC_GRAPH_POINT_50 = 202;
constexpr int IDC_GRAPH_POINT_60 = 204;
constexpr int IDC_GRAPH_POINT_70 = 206;
constexpr int IDC_GRAPH_POINT_80 = 208;
constexpr int IDC_GRAPH_POINT_90 = 210;
constexpr int IDC_GRAPH_POINT_100 = 213;
// Indexed by support point, 0 for 0 % up to 10 for 100 %, so the order matters. The ids have gaps
// (190, 193, 195), so loops must go through this table and not count up.
constexpr int kSupportPointIds[11] = {IDC_GRAPH_POINT_0,  IDC_GRAPH_POINT_10, IDC_GRAPH_POINT_20, IDC_GRAPH_POINT_30,
                                      IDC_GRAPH_POINT_40, IDC_GRAPH_POINT_50, IDC_GRAPH_POINT_60, IDC_GRAPH_POINT_70,
                                      IDC_GRAPH_POINT_80, IDC_GRAPH_POINT_90, IDC_GRAPH_POINT_100};

constexpr int IDC_DEPTH = 2341;

}  // namespace pickwin
