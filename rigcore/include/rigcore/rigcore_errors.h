#pragma once

#include "orv/wintypes.h"

// Debug error codes the machine libraries record.
constexpr DWORD ERR_NO_DEVICE = 1061;
constexpr DWORD ERR_WRONG_MACHINE_TYPE = 2008;
constexpr DWORD ERR_INIT_MACHINE_TYPE = 2106;
constexpr DWORD INFO_INIT_MACHINE_TYPE = 3010;
