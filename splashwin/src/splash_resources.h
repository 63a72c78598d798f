#pragma once

// This library's own resources and its module handle.

#include "framework/resource_source.h"
#include "uires/resource_types.h"

namespace splashwin {

constexpr int IDD_STARTUP = 101;
constexpr int IDS_STARTUP_NOTICE = 102;
constexpr int IDB_STARTUP_DEFAULT = 405;

constexpr int IDC_STARTUP_FOOTER = 1001;
constexpr int IDC_STARTUP_PICTURE = 1002;
constexpr int IDC_STARTUP_TITLE = 1003;
constexpr int IDC_STARTUP_INFO1 = 1004;
constexpr int IDC_STARTUP_INFO2 = 1005;
constexpr int IDC_STARTUP_INFO3 = 1006;
constexpr int IDC_STARTUP_VERSION = 1007;
constexpr int IDC_STARTUP_RIGHTS = 1008;
constexpr int IDC_STARTUP_INFO4 = 1009;
constexpr int IDC_STARTUP_INFO5 = 1010;
constexpr int IDC_STARTUP_LINE = 1011;

const uires::DialogTemplate& StartupTemplate();
// The default picture, drawn once.
const uires::BitmapResource& DefaultPicture();

// The module handle, registered with the framework on first use together with
// the source of the resources above.
void* ModuleHandle();

}  // namespace splashwin
