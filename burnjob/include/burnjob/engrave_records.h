#pragma once

// The records that cross the engine's boundary by address. Records without a
// pointer keep their interface layout byte for byte; the init block keeps its
// field order with a native callback pointer.

#include <cstddef>
#include <cstdint>

#include "orv/machine_records.h"
#include "orv/wintypes.h"

// The init block: owned by the operator application, kept by the engine from
// ORVLYXIO_InitLyxioSoftware on, so it must outlive every engine call.
struct SENGRAVEINIT {
  WORD wSize = sizeof(SENGRAVEINIT);
  BYTE abReserved[30] = {};
  BOOL bEmulation = 1;
  DWORD dwPad24 = 0;
  HDWCALLBACK pfnHdwCallback = nullptr;
};
static_assert(sizeof(SENGRAVEINIT) == 48);
static_assert(offsetof(SENGRAVEINIT, bEmulation) == 0x20);
static_assert(offsetof(SENGRAVEINIT, pfnHdwCallback) == 0x28);

// The exposing block of the engraving record.
struct SWEMDATA {
  DWORD SingleBeamMode = 0;
  DWORD bExpose = 0;
  WORD wSpare = 0;
  BYTE abPad0A[6] = {};
  double dbExposeSpeedMS = 0.0;
};
static_assert(sizeof(SWEMDATA) == 24);
static_assert(offsetof(SWEMDATA, bExpose) == 4);
static_assert(offsetof(SWEMDATA, wSpare) == 8);
static_assert(offsetof(SWEMDATA, dbExposeSpeedMS) == 16);

constexpr int ENGRAVESETUP_MAX_FILES = 25;

// The engraving record: built by the operator application, copied by the
// engine. Every byte, padding included, starts at zero; then the defaults.
class CEngraveSetup {
 public:
  // 1 when the circumference is set (logged either way).
  BOOL IsValid() const;

  WORD wSize = sizeof(CEngraveSetup);
  BYTE abPad002[6] = {};
  double dbUmfang = 0.0;
  double dbStartPosX = 0.0;
  BOOL bTestOutput = 0;
  WORD wFileCount = 0;
  BYTE abPad01E[2] = {};
  DWORD ahFiles[ENGRAVESETUP_MAX_FILES] = {};  // HORV, one 32-bit slot each
  int32_t lCalibSteps = 0;
  double dbCalibCircum = 0.0;
  BOOL bLacquerScreen = 0;
  DWORD dwSpare1 = 0;
  SWEMDATA wemdata;
  WORD wDitherRandom = 0;
  BYTE DeviceGraph[256] = {};
  BYTE abPad1B2[6] = {};
  double dbVertZoom = 100.0;
  double dbThickness = 0.0;
  double dbTopMargin = 0.0;
  BOOL bCenter = 1;
  DWORD dwSpare2 = 0;
  DWORD dwSpare3 = 0;
  BOOL bAutoPowerOff = 0;
  char szText[256] = {};
};
static_assert(sizeof(CEngraveSetup) == 736);
static_assert(offsetof(CEngraveSetup, dbUmfang) == 0x008);
static_assert(offsetof(CEngraveSetup, dbStartPosX) == 0x010);
static_assert(offsetof(CEngraveSetup, bTestOutput) == 0x018);
static_assert(offsetof(CEngraveSetup, wFileCount) == 0x01C);
static_assert(offsetof(CEngraveSetup, ahFiles) == 0x020);
static_assert(offsetof(CEngraveSetup, lCalibSteps) == 0x084);
static_assert(offsetof(CEngraveSetup, dbCalibCircum) == 0x088);
static_assert(offsetof(CEngraveSetup, bLacquerScreen) == 0x090);
static_assert(offsetof(CEngraveSetup, dwSpare1) == 0x094);
static_assert(offsetof(CEngraveSetup, wemdata) == 0x098);
static_assert(offsetof(CEngraveSetup, wDitherRandom) == 0x0B0);
static_assert(offsetof(CEngraveSetup, DeviceGraph) == 0x0B2);
static_assert(offsetof(CEngraveSetup, dbVertZoom) == 0x1B8);
static_assert(offsetof(CEngraveSetup, dbThickness) == 0x1C0);
static_assert(offsetof(CEngraveSetup, dbTopMargin) == 0x1C8);
static_assert(offsetof(CEngraveSetup, bCenter) == 0x1D0);
static_assert(offsetof(CEngraveSetup, dwSpare2) == 0x1D4);
static_assert(offsetof(CEngraveSetup, dwSpare3) == 0x1D8);
static_assert(offsetof(CEngraveSetup, bAutoPowerOff) == 0x1DC);
static_assert(offsetof(CEngraveSetup, szText) == 0x1E0);

// One entry of the multibeam resolution list. The last 4 bytes are never
// written.
struct SRESOLUTIONENTRY {
  double dbResolution;  // pixels per mm
  uint32_t nInterlace;
  BYTE abUntouched[4];
};
static_assert(sizeof(SRESOLUTIONENTRY) == 16);
static_assert(offsetof(SRESOLUTIONENTRY, nInterlace) == 8);

// The list never holds more entries than this.
constexpr int RESOLUTION_LIST_MAX = 254;
