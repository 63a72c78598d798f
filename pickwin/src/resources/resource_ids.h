#pragma once

// Ids of the file dialogs' resources and of the controls on them (the graph
// page's and the relief-depth dialog's are in graph/graph_ids.h).

namespace pickwin {

// ---- Dialogs and bitmaps ----------------------------------------------------
constexpr int IDD_ADD_FILES = 2329;
constexpr int IDD_SEEK_PATH = 2339;
constexpr int IDB_ADD_FILES = 2122;

// ---- Choose pattern ---------------------------------------------------------
constexpr int IDC_EXTENSION_LIST = 107;
constexpr int IDC_CHOSEN_FILES = 2114;
constexpr int IDC_REPLACE_FILE = 2168;
constexpr int IDC_NAME_FILTER = 2188;
constexpr int IDC_FOUND_FILES = 2378;
constexpr int IDC_FOUND_PATH = 2379;
constexpr int IDC_CHOSEN_PATH = 2380;
constexpr int IDC_SEARCH_PATHS = 2381;
constexpr int IDC_ADD_FILE = 2383;
constexpr int IDC_PREVIEW = 2408;
constexpr int IDC_REMOVE_FILE = 2472;
constexpr int IDC_REMOVE_ALL_FILES = 2473;
constexpr int IDC_GENERATE_OVERVIEW = 2550;

// ---- Pattern path (IDC_PATH_LIST also on Choose pattern) ---------------------
constexpr int IDC_PATH_EDIT = 2384;
constexpr int IDC_PATH_LIST = 2385;
constexpr int IDC_ADD_PATH = 2530;
constexpr int IDC_REMOVE_PATH = 2531;

}  // namespace pickwin
